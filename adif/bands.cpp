/*
 * Maps band names to indexes and back through one table, with two indexes past its end for unknown
 * and empty names.
 */
#include "adif/bands.h"

#include <array>

namespace {

// A name's position is its index, so order matters; names stay lower case because the search
// lowers only the caller's text.
constexpr std::array<std::string_view, AdifBands> Bands = {
    "2190m", "630m", "560m", "160m", "80m",    "60m", "40m", "30m",   "20m",  "17m",  "15m",
    "12m",   "10m",  "8m",   "6m",   "5m",     "4m",  "2m",  "1.25m", "70cm", "33cm", "23cm",
    "13cm",  "9cm",  "6cm",  "3cm",  "1.25cm", "6mm", "4mm", "2.5mm", "2mm",  "1mm",  "submm",
};

}  // namespace

std::size_t AdifBandIndex(std::string_view band) {
  if (band.empty()) return AdifNoBand;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < Bands.size(); ++i) {
    const std::string_view name = Bands[i];
    // Equal sizes keep band[k] in range below.
    if (name.size() != band.size()) continue;
    std::size_t k = 0;
    while (k < name.size() && lower(band[k]) == name[k]) ++k;
    if (k == name.size()) return i;
  }
  return AdifOtherBand;
}

std::string_view AdifBandName(std::size_t index) {
  if (index < Bands.size()) return Bands[index];
  return index == AdifOtherBand ? "other" : "none";
}
