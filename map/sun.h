// The sun's place for the greyline: its declination, the equation of time
// and the subsolar point at a moment, and the sun's altitude anywhere.
//
// The solar coordinates are the low-precision ones of Jean Meeus,
// "Astronomical Algorithms", 2nd ed. (Willmann-Bell, 1998), chapter 25
// ("Solar Coordinates", the geometric mean longitude L0, mean anomaly M,
// equation of the centre C, the apparent longitude corrected for nutation
// and aberration with the longitude of the Moon's node, and the obliquity
// of chapter 22 corrected the same way), and the equation of time of
// chapter 28, formula 28.3 (Smart's series) - the equations NOAA's solar
// calculator uses.  Meeus gives them as good to 0.01 degree.
//
// SunAt(unixSeconds): for a moment in UTC.  Universal Time is taken for
//   Terrestrial Time: their difference, about 69 s in 2024, moves the sun
//   by 0.0008 degree, far below what a map shows.
//   * declination: degrees, north positive;
//   * equationMinutes: apparent minus mean solar time, minutes (about -14.2
//     in mid-February, +16.4 early in November);
//   * the subsolar point: latitude = declination, longitude (EAST positive,
//     in (-180, 180]) where the apparent sun is on the meridian:
//     -15 degrees an hour from noon, UTC, less the equation of time.
// SunAltitude(sun, point): the sun's geometric altitude at point, degrees,
//   on the sphere of geodetic latitude and longitude (no refraction, the
//   sun's centre): 90 at the subsolar point, -90 at its antipode.
#pragma once

#include "map/projection.h"

struct SunPlace {
  double declination = 0;
  double equationMinutes = 0;
  GeoPoint subsolar;
};

SunPlace SunAt(long long unixSeconds);
double SunAltitude(const SunPlace& sun, GeoPoint point);

// Civil twilight ends where the sun's centre is 6 degrees below the
// horizon (the almanacs' definition).
inline constexpr double CivilTwilightDepth = 6;
