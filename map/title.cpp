#include "map/title.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string DegreesText(double value, char positive, char negative) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f%s%c", std::fabs(value), DegreeSignUtf8,
                value < 0 ? negative : positive);
  return text;
}

// The centre as the default title shows it: "FN31pr   41.7292°N  72.7083°W".
std::string CentreText(const MapRequest& request) {
  std::string title = request.centreGrid;
  if (!title.empty()) title += "   ";
  return title + DegreesText(request.centreLat, 'N', 'S') + "  " + DegreesText(request.centreLon, 'E', 'W');
}

// The title's lines: each paragraph (the title's newlines part them) broken
// at blanks, a word wider than room at characters, into lines of at most
// room at the typesetter's size; beyond TitleLines lines, the last one kept
// ends in an ellipsis.
std::vector<std::string> BrokenTitle(Typesetter& type, const std::string& title, double size, double room) {
  auto width = [&](const std::string& text) {
    type.Set(text, size, true);
    return type.Width();
  };
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= title.size()) {
    std::size_t end = title.find('\n', start);
    if (end == std::string::npos) end = title.size();
    const std::string paragraph = title.substr(start, end - start);
    start = end + 1;
    std::string line;
    std::size_t at = 0;
    while (at < paragraph.size()) {
      std::size_t next = paragraph.find(' ', at);
      if (next == std::string::npos) next = paragraph.size();
      const std::string word = paragraph.substr(at, next - at);
      at = next + 1;
      if (word.empty() && line.empty()) continue;
      const std::string longer = line.empty() ? word : line + " " + word;
      if (width(longer) <= room) {
        line = longer;
        continue;
      }
      if (!line.empty()) lines.push_back(line);
      line.clear();
      // A word wider than the line: as many characters as fit on each.
      for (std::size_t i = 0; i < word.size();) {
        std::size_t n = i + 1;
        while (n < word.size() && (static_cast<unsigned char>(word[n]) & 0xC0) == 0x80) ++n;
        const std::string piece = line + word.substr(i, n - i);
        if (!line.empty() && width(piece) > room) {
          lines.push_back(line);
          line = word.substr(i, n - i);
        } else {
          line = piece;
        }
        i = n;
      }
    }
    lines.push_back(line);
  }
  if (lines.size() > TitleLines) {
    lines.resize(TitleLines);
    std::string& last = lines.back();
    while (!last.empty() && width(last + TitleEllipsis) > room) {
      std::size_t n = last.size() - 1;
      while (n > 0 && (static_cast<unsigned char>(last[n]) & 0xC0) == 0x80) --n;
      last.erase(n);
    }
    while (!last.empty() && last.back() == ' ') last.pop_back();
    last += TitleEllipsis;
  }
  return lines;
}

}  // namespace

// The title as drawn, and as the PDF's metadata gives it.
std::string MapTitle(const MapRequest& request) {
  return DrawableText(request.title.empty() ? CentreText(request) : request.title);
}

double DrawTitle(MapWriter& writer, const Layout& layout, const MapRequest& request) {
  const std::string title = MapTitle(request);
  Typesetter& type = writer.Type();
  const double top = (layout.paper ? PaperMargin : TitleTop) * layout.unit;
  // The title at its size, or smaller to fit the width (with a margin) and
  // the title's band, but never below TitleSmallest: a title still too
  // long is broken into lines, at most TitleLines of them.
  const double room = layout.unit * TitleWidth, band = layout.unit * TitleBand;
  const double smallest = layout.unit * TitleSmallest;
  double size = layout.unit * TitleFont;
  type.Set(title, size, true);
  const double shrink =
      std::min({1.0, room / std::max(type.Width(), 1e-9), band / std::max(type.Height(), 1e-9)});
  size = std::max(smallest, size * shrink);
  const std::vector<std::string> lines = BrokenTitle(type, title, size, room);
  type.Set("X", size, true);
  const double lineHeight = type.Height();
  const double height = lineHeight * static_cast<double>(lines.size());
  double y = top + std::max(0.0, band - height) / 2;
  for (const std::string& line : lines) {
    type.Set(line, size, true);
    writer.Put(MapTextKind::Title, line, (layout.width - type.Width()) / 2, y, size, DarkInk);
    y += lineHeight;
  }
  y = std::max(y, top + band);
  std::string subtitle = "azimuthal equidistant, Clarke 1866";
  if (request.greyline) subtitle = "greyline " + UtcTimeText(request.greylineTime) + "   " + subtitle;
  if (!request.title.empty()) subtitle = DrawableText(CentreText(request)) + "   " + subtitle;
  const double subtitleSize = layout.unit * SubtitleFont;
  type.Set(subtitle, subtitleSize, false);
  writer.Put(MapTextKind::Subtitle, subtitle, (layout.width - type.Width()) / 2, y, subtitleSize, DarkInk);
  return y + type.Height();
}
