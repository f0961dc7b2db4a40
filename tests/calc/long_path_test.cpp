// The long path against a search of its own: for each pair the azimuth and
// the length that reach TO the other way round are found by a scan of the
// azimuths, bisection and golden-section searches on GeographicLib's
// direct problem (no Newton step, no reduced length), and ExactLongPath
// must agree with them.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <functional>

#include "calc/output.h"
#include "geodesy/ellipsoid.h"

namespace {

const GeographicLib::Geodesic& Clarke() {
  static const GeographicLib::Geodesic g(static_cast<double>(ClarkeSemiMajorAxisM), ClarkeFlattening);
  return g;
}

// The x in [lo, hi] where the unimodal f is least.
double GoldenMinimum(double lo, double hi, const std::function<double(double)>& f) {
  const double r = (std::sqrt(5.0) - 1) / 2;
  double a = lo, b = hi;
  double c = b - r * (b - a), d = a + r * (b - a);
  double fc = f(c), fd = f(d);
  for (int i = 0; i < 120 && b - a > 1e-15 * (std::fabs(a) + std::fabs(b)); ++i) {
    if (fc < fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - r * (b - a);
      fc = f(c);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + r * (b - a);
      fd = f(d);
    }
  }
  return (a + b) / 2;
}

double Miss(double lat1, double lon1, double azimuth, double length, double lat2, double lon2) {
  double lat = 0, lon = 0, miss = 0;
  Clarke().Direct(lat1, lon1, azimuth, length, lat, lon);
  Clarke().Inverse(lat, lon, lat2, lon2, miss);
  return miss;
}

struct Found {
  double azimuth, length, arrival;
};

// Searched: every azimuth round the circle in steps of 0.5 degree, the line
// at each followed to its point nearest TO (a golden-section search of the
// length within 300 km of 40,000 km less the short path); where TO changes
// sides of the line, bisection on the azimuth.  Of the lines that reach TO
// the one leaving nearest the short path's reverse direction.
Found Search(double lat1, double lon1, double lat2, double lon2) {
  double s12 = 0, azi1 = 0, azi2 = 0;
  Clarke().Inverse(lat1, lon1, lat2, lon2, s12, azi1, azi2);
  const double reverse = azi1 + 180, s0 = 40'000'000 - s12;
  auto nearest = [&](double azimuth) {
    return GoldenMinimum(s0 - 300'000, s0 + 300'000,
                         [&](double s) { return Miss(lat1, lon1, azimuth, s, lat2, lon2); });
  };
  // TO's side of the line: positive on the right.
  auto side = [&](double azimuth) {
    const double s = nearest(azimuth);
    double lat = 0, lon = 0, arrival = 0, miss = 0, towards = 0, unused = 0;
    Clarke().Direct(lat1, lon1, azimuth, s, lat, lon, arrival);
    Clarke().Inverse(lat, lon, lat2, lon2, miss, towards, unused);
    return std::sin((towards - arrival) * M_PI / 180);
  };
  Found best{};
  bool found = false;
  double previous = side(reverse - 180);
  for (double a = reverse - 179.5; a <= reverse + 180; a += 0.5) {
    const double now = side(a);
    if ((now > 0) != (previous > 0)) {
      double lo = a - 0.5, hi = a;
      const bool loPositive = previous > 0;
      for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        ((side(mid) > 0) == loPositive ? lo : hi) = mid;
      }
      const double azimuth = (lo + hi) / 2, length = nearest(azimuth);
      if (Miss(lat1, lon1, azimuth, length, lat2, lon2) < 1e-3 &&
          (!found || std::fabs(std::remainder(azimuth - reverse, 360.0)) <
                         std::fabs(std::remainder(best.azimuth - reverse, 360.0)))) {
        best.azimuth = azimuth;
        best.length = length;
        found = true;
      }
    }
    previous = now;
  }
  EXPECT_TRUE(found);
  double lat = 0, lon = 0;
  Clarke().Direct(lat1, lon1, best.azimuth, best.length, lat, lon, best.arrival);
  return best;
}

double AngleBetween(long double a, double b) {
  double d = std::fmod(static_cast<double>(a) - b + 720, 360);
  if (d > 180) d -= 360;
  return std::fabs(d);
}

TEST(CalcLongPath, AgreesWithAnIndependentSearch) {
  // Ordinary lines in every direction and hemisphere, short and up to
  // 18,000 km (the long path 22,000 to 40,000 km), along a meridian and the
  // equator, and from near a pole.
  const double pairs[][4] = {
      {41.729167, -72.708333, 51.020833, 0.041667},  // FN31pr to JO01aa
      {41.5, -73, 35.5, 139},                        // FN31 to PM95
      {-33.854167, 151.208333, 51.5, -0.1},          // Sydney to London
      {53.5, -7, 53.7, -6.5},                        // within Ireland, 30 km
      {0, 0, 0, 60},                                 // along the equator
      {10, 20, 60, 20},                              // along a meridian
      {-45, 170, 40, -120},                          // across the 180th meridian
      {88, 10, 30, -100},                            // from near the North Pole
      {-60, -60, 20, 100},                           // far, 15,000 km and more
      {5, 5, 5.001, 5.001},                          // 150 m
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(std::to_string(p[0]) + "," + std::to_string(p[1]) + " -> " + std::to_string(p[2]) + "," +
                 std::to_string(p[3]));
    long double forward = 0, reverse = 0, km = 0;
    ExactLongPath(p[0], p[1], p[2], p[3], forward, reverse, km);
    const Found f = Search(p[0], p[1], p[2], p[3]);
    // The search ends within about 1e-6 m of TO; 1 mm and 1e-7 degree are
    // far above both methods' noise and far below any other line.
    EXPECT_NEAR(static_cast<double>(km), f.length / 1000, 1e-6);
    EXPECT_LT(AngleBetween(forward, f.azimuth), 1e-7);
    EXPECT_LT(AngleBetween(reverse, f.arrival + 180), 1e-7);
    // It reaches TO, the long way: longer than the short path.
    EXPECT_LT(Miss(p[0], p[1], static_cast<double>(forward), static_cast<double>(km) * 1000, p[2], p[3]),
              1e-6);
    double s12 = 0;
    Clarke().Inverse(p[0], p[1], p[2], p[3], s12);
    EXPECT_GT(static_cast<double>(km) * 1000, s12);
  }
}

TEST(CalcLongPath, CoincidentAndAntipodalPoints) {
  long double forward = 0, reverse = 0, km = 0;
  // The same point: once round the meridian.
  ExactLongPath(42.5L, -71.25L, 42.5L, -71.25L, forward, reverse, km);
  double quarter = 0;
  Clarke().Inverse(0, 0, 90, 0, quarter);
  EXPECT_NEAR(static_cast<double>(km), 4 * quarter / 1000, 1e-9);
  EXPECT_EQ(forward, 0);
  EXPECT_EQ(reverse, 180);
  // Exact antipodes: as long as the short path, the other half of the
  // meridian.
  ExactLongPath(40, -75, -40, 105, forward, reverse, km);
  long double sf = 0, sr = 0, skm = 0;
  ExactGeodesic(40, -75, -40, 105, sf, sr, skm);
  EXPECT_NEAR(static_cast<double>(km), static_cast<double>(skm), 1e-6);
  EXPECT_LT(AngleBetween(forward, static_cast<double>(sf) + 180), 1e-6);
}

TEST(CalcLongPath, ComputeLineAndTheReport) {
  CalcPoint from, to;
  std::string why;
  ASSERT_TRUE(ParsePoint("FN31pr", from, why));
  ASSERT_TRUE(ParsePoint("JO01aa", to, why));
  CalcLine shortLine, longLine;
  ComputeLine(from, to, false, shortLine);
  ComputeLine(from, to, false, longLine, true);
  EXPECT_FALSE(shortLine.longPath);
  EXPECT_TRUE(longLine.longPath);
  long double forward = 0, reverse = 0, km = 0;
  ExactLongPath(from.lat, from.lon, to.lat, to.lon, forward, reverse, km);
  EXPECT_EQ(longLine.km, km);
  EXPECT_EQ(longLine.forward, forward);
  EXPECT_EQ(longLine.miles, km / 1.609344L);
  std::string report;
  AppendPairReport(report, from, to, longLine);
  EXPECT_EQ(report.substr(0, report.find('\n')), "From FN31pr to JO01aa, the long path");
}

}  // namespace
