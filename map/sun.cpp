#include "map/sun.h"

#include <cmath>

#include "coords/degrees.h"

namespace {

constexpr double DegToRad = static_cast<double>(RadiansPerDegree);
constexpr double RadToDeg = static_cast<double>(DegreesPerRadian);
// Julian Day of the Unix epoch, and of J2000.0; days of a Julian century.
constexpr double UnixEpochJd = 2440587.5;
constexpr double J2000Jd = 2451545.0;
constexpr double JulianCentury = 36525;

double Reduced(double degrees) {
  degrees = std::fmod(degrees, 360);
  return degrees < 0 ? degrees + 360 : degrees;
}

}  // namespace

SunPlace SunAt(long long unixSeconds) {
  // Whole days and the rest apart, so that the fraction of the day keeps
  // its precision.
  const long long days = unixSeconds >= 0 ? unixSeconds / 86400 : -((-unixSeconds + 86399) / 86400);
  const double secondOfDay = static_cast<double>(unixSeconds - days * 86400);
  const double jd = UnixEpochJd + static_cast<double>(days) + secondOfDay / 86400;
  const double t = (jd - J2000Jd) / JulianCentury;
  // Meeus 25.2, 25.3, 25.4: the mean longitude, the mean anomaly, the
  // eccentricity of the earth's orbit.
  const double l0 = Reduced(280.46646 + t * (36000.76983 + t * 0.0003032));
  const double m = Reduced(357.52911 + t * (35999.05029 - t * 0.0001537));
  const double e = 0.016708634 - t * (0.000042037 + t * 0.0000001267);
  const double mr = m * DegToRad;
  // The equation of the centre, the true longitude, then the apparent one
  // (nutation and aberration, with the Moon's ascending node omega).
  const double c = std::sin(mr) * (1.914602 - t * (0.004817 + t * 0.000014)) +
                   std::sin(2 * mr) * (0.019993 - t * 0.000101) + std::sin(3 * mr) * 0.000289;
  const double omega = (125.04 - 1934.136 * t) * DegToRad;
  const double lambda = (l0 + c - 0.00569 - 0.00478 * std::sin(omega)) * DegToRad;
  // Meeus 22.2: the mean obliquity of the ecliptic, arcseconds past
  // 23 deg 26 min; 25.8: corrected for the apparent place.
  const double seconds = 21.448 - t * (46.8150 + t * (0.00059 - t * 0.001813));
  const double obliquity = (23 + (26 + seconds / 60) / 60 + 0.00256 * std::cos(omega)) * DegToRad;
  SunPlace sun;
  sun.declination = std::asin(std::sin(obliquity) * std::sin(lambda)) * RadToDeg;
  // Meeus 28.3, with y = tan^2(obliquity / 2); in radians, then minutes of
  // time (4 minutes a degree).
  const double y = std::pow(std::tan(obliquity / 2), 2);
  const double l0r = l0 * DegToRad;
  const double eq = y * std::sin(2 * l0r) - 2 * e * std::sin(mr) +
                    4 * e * y * std::sin(mr) * std::cos(2 * l0r) - 0.5 * y * y * std::sin(4 * l0r) -
                    1.25 * e * e * std::sin(2 * mr);
  sun.equationMinutes = 4 * eq * RadToDeg;
  // The sun crosses the meridian of longitude L (east) when the apparent
  // solar time there, UTC + L / 15 hours + the equation of time, is noon.
  double lon = -15 * (secondOfDay / 3600 - 12 + sun.equationMinutes / 60);
  lon = std::fmod(lon, 360);
  if (lon > 180) lon -= 360;
  if (lon <= -180) lon += 360;
  sun.subsolar = GeoPoint{sun.declination, lon};
  return sun;
}

double SunAltitude(const SunPlace& sun, GeoPoint point) {
  const double phi = point.lat * DegToRad, delta = sun.subsolar.lat * DegToRad;
  const double hourAngle = (point.lon - sun.subsolar.lon) * DegToRad;
  const double s = std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(hourAngle);
  return std::asin(std::fmax(-1.0, std::fmin(1.0, s))) * RadToDeg;
}
