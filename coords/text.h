// The texts of a coordinate, without a screen: those that show one, and
// the latitude,longitude grammar that reads one (tavo-calc's points).
#pragma once

#include <string>
#include <string_view>

#include "coords/degrees.h"

// Degrees, minutes and seconds of a magnitude: " 7\xF8 15'  0\"".
std::string FormatDMS(Degrees x);

// " North"/" South" for kind "Lat", else " West"/" East".
std::string HemisphereName(Degrees x, std::string_view kind);

// A latitude and a longitude joined by a comma, in decimal degrees or
// degrees, minutes and seconds; the longitude EAST-positive (ISO 6709):
//   42.5,-71.25   42:30:00N,71:15:00W   42d30m0sN,71d15mW   42°30′N,71°15′W
//   42.5, -71.25   42°30’N,71°15’W   42°30′15″N,71°15ʹ30ʺW
//   (' and " stand for ′ and ″, as do ’ and ” (what phones and word
//   processors make of them) and the modifier letters ʹ and ʺ; ° ′ ″ ’ ” ʹ
//   ʺ in UTF-8; blanks may follow the comma; a number without a unit after
//   degrees or minutes is the next unit: 42d30 is 42°30′).
// A hemisphere letter (N, S for the latitude, E, W for the longitude, any
// case) after a value gives its side; without one the sign counts, north
// and east positive.  In the seconds place "s" is the unit, so 15 seconds
// south is 15sS.  |lat| <= 90, |lon| <= 180, minutes and seconds below
// 60; a fraction only in the last number of a value; a sign and a letter
// together are refused, as are a letter of the wrong axis, units out of
// order, no comma and more than one.  Degrees, minutes and seconds are
// summed with the grouping of tavo's entry form, (m / 60 + d) + s / 3600,
// so that the same typed values give the same point; each number is
// scanned as ParseDecimal scans it.
// On success lat and lon are set and true returned.  On failure why names
// the word and what is wrong with it ("\"42,7x1\": unexpected 'x' in the
// longitude", no line end), and lat and lon are unchanged.
bool ParseLatLon(std::string_view word, Degrees& lat, Degrees& lon, std::string& why);

// A decimal number: digits with at most one point, at least one digit, no
// sign and no exponent.  Converted to the nearest long double, as tavo's
// own number reading does: exactly by one division when the digits fit 64
// bits and the power of ten is exact, by strtold otherwise.
bool ParseDecimal(std::string_view text, long double& value);
