// ADIF's bands, in the order of the spectrum: 2190m (index 0) up to submm
// (index 32), by the names of ADIF's BAND enumeration.
//
// AdifBandIndex(band): the index of a BAND as a record gives it (any case:
//   20M is 20m); AdifOtherBand for a name not among them, AdifNoBand for an
//   empty one.
// AdifBandName(index): the name of an index, "other" for AdifOtherBand and
//   "none" for AdifNoBand (and for any index past them).
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr std::size_t AdifBands = 33;
inline constexpr std::size_t AdifOtherBand = AdifBands, AdifNoBand = AdifBands + 1;

std::size_t AdifBandIndex(std::string_view band);
std::string_view AdifBandName(std::size_t index);
