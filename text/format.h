// Fixed-point and integer texts, as the screens, the station file and
// tavo-calc show numbers.
#pragma once

#include <string>

// value with decimals digits after the point (0 to 18; outside that range
// the nearest of the two), rounded to nearest with ties to even from its 18
// significant digits, padded on the left with blanks to width.  A negative
// value keeps its minus sign also when it rounds to zero ("-0.000"); a NaN
// is "NAN", the infinities "INF" and "-INF".
std::string FormatFixed(long double value, int width, int decimals);

// The decimal digits of value, padded on the left with blanks to width.
std::string FormatInteger(long long value, int width);
