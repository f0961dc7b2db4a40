// The long path against a search of its own (tests/calc/long_path_search.h)
// and its odd cases.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <functional>

#include "calc/output.h"
#include "geodesy/exact.h"
#include "tests/calc/long_path_search.h"

namespace {

using long_path_search::Clarke;
using long_path_search::Found;
using long_path_search::Miss;
using long_path_search::Search;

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
