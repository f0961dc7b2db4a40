// Fixed-point and integer texts, as the screens, the station file and
// tavo-calc show numbers.
#pragma once

#include <string>

// value with decimals digits after the point (0 to 18; outside that range
// the nearest of the two), rounded to nearest with ties to even from its 18
// significant digits, padded on the left with blanks to width.  A negative
// value keeps its minus sign also when it rounds to zero ("-0.000"); a NaN
// is "NAN", the infinities "INF" and "-INF".
//
// The 18 digits are those of the exact binary value, rounded once (as a
// correctly rounded printf("%.17Le") gives them), then cut at the last
// decimal, the first dropped digit deciding: 0.125 with 2 decimals is
// 0.13, and 2.67499999999999999996 (a long double near 2.675) is 2.68,
// since its 18 digits are 2.67500000000000000.
std::string FormatFixed(long double value, int width, int decimals);

// FormatFixed's text appended to out: no allocation once out has room.
void AppendFixed(std::string& out, long double value, int width, int decimals);

// The decimal digits of value, padded on the left with blanks to width.
std::string FormatInteger(long long value, int width);

// A count with its noun, one for 1 and many for any other count: "1
// record", "0 records", "12 records".
std::string FormatCount(long count, const char* one, const char* many);
