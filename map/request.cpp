#include "map/request.h"

MapFormat MapFormatOfPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return MapFormat::None;
  const std::string_view extension = name.substr(dot + 1);
  auto is = [extension](std::string_view lower) {
    if (extension.size() != lower.size()) return false;
    for (std::size_t i = 0; i < lower.size(); ++i) {
      const char c = extension[i];
      if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lower[i]) return false;
    }
    return true;
  };
  if (is("png")) return MapFormat::Png;
  if (is("svg")) return MapFormat::Svg;
  if (is("pdf")) return MapFormat::Pdf;
  return MapFormat::None;
}
