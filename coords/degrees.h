// Angles in decimal degrees, and the normalisation of points that lie
// beyond a pole or beyond the 180th meridian.
#pragma once

#include "coords/precision.h"

// An angle in decimal degrees, in extended precision.  Latitudes are
// north-positive everywhere.  The sense of a longitude is the one of the
// code that holds it, and each declaration says which:
//   * west-positive: tavo's screens and entry forms, TAVO.DAT
//     (station/station_file.h) and the grid codec (grid/codec.h);
//   * east-positive (ISO 6709): both geodesics (geodesy/inverse.h,
//     geodesy/exact.h), tavo-calc's points and the lat,lon grammar
//     (calc/point.h, coords/text.h) and the map (map/request.h).
// The screens negate their longitudes as they call a geodesic.
using Degrees = long double;

// The angle constants of both programs and the map, each the long double
// nearest its value.  The map, which works in double, takes them rounded
// to double (which gives the double nearest each value).
inline constexpr long double Pi = 3.14159265358979323851L;
inline constexpr long double TwoPi = 6.28318530717958647703L;               // exactly 2 Pi
inline constexpr long double RadiansPerDegree = 0.0174532925199432957692L;  // pi/180
inline constexpr long double DegreesPerRadian = 57.2957795130823208768L;    // 180/pi
// A right angle as the product 90 RadiansPerDegree, so that a latitude of
// 90 degrees converted to radians is exactly this value, the pole (with
// a 64-bit significand it equals Pi / 2).
inline constexpr long double HalfPi = 90 * RadiansPerDegree;
inline constexpr long double FullTurnDegrees = 360;
inline constexpr long double HalfTurnDegrees = 180;
inline constexpr long double MinutesPerDegree = 60;
inline constexpr long double SecondsPerDegree = 3600;

// The degree sign in the two character sets the programs write: character
// 248 of code page 437 on tavo's screen, and U+00B0 in UTF-8 in tavo-calc's
// output and on the map.
inline constexpr char DegreeSign[] = "\xF8";
inline constexpr char DegreeSignUtf8[] = "\xC2\xB0";

// Bring a point that the entry form can produce (latitudes out to about
// +-91.02, longitudes out to about +-181.02) onto the globe:
//   * a latitude beyond a pole continues over it: 90.5 at longitude L is
//     89.5 at L + 180 (and -90.5 is -89.5 at L + 180);
//   * then a longitude beyond +-180 is taken once round the globe, into
//     [-180, 180].
// Points already on the globe are returned unchanged, bit for bit: a
// latitude of exactly +-90 and a longitude of exactly +-180 stay as they are.
// The sense of the longitude (west- or east-positive) does not matter.
// The fold of the latitude is exact (Sterbenz); the shifts of the longitude
// round like any sum, which keeps whole and fractional degrees of few bits
// (72, 72.5, 10.25, ...) exact.
void NormalizePoint(Degrees& lat, Degrees& lon);

// A direction in degrees as a bearing, 0 <= b < 360: the one place where
// every azimuth (the geodesics', a rotator's) becomes one.  The remainder
// by 360 is exact; a negative one is taken once round, and a sum that
// rounds up to 360 (-1e-17 + 360) is 0.  Values already in [0, 360) are
// returned unchanged, bit for bit.  A value that is not finite stays so.
long double NormalizeBearing(long double degrees);
