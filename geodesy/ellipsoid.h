// The figure of the earth that every result of tavo and tavo-calc is
// computed on, and the statute mile the results are also shown in.
//
// The Clarke 1866 ellipsoid: equatorial radius a = 6378206.4 m and polar
// radius b = 6356583.8 m, the figure of the North American Datum of 1927.
// The constants are the extended-precision values nearest to the decimals.
#pragma once

// a, metres.
inline constexpr long double ClarkeSemiMajorAxisM = 6378206.4L;
// b/a = 6356583.8 / 6378206.4; the inverse geodesic derives the flattening
// from it on every call.
inline constexpr long double ClarkeAxisRatio = 0.99660992469607129684L;
// f = (a - b)/a = 1 - b/a, for GeographicLib's exact geodesic
// (geodesy/exact.h), which takes doubles: the double nearest to
// 21622.6 / 6378206.4, 0.0033900753039287031577.
inline constexpr double ClarkeFlattening = static_cast<double>(1 - ClarkeAxisRatio);

// Kilometres in a statute mile, exact by definition (1 mile = 1609.344 m).
inline constexpr long double KilometresPerMile = 1.609344L;
