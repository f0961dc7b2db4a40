// The long path found by a search of its own, for the tests: the azimuth
// and the length that reach TO the other way round are found by a scan of
// the azimuths, bisection and golden-section searches on GeographicLib's
// direct problem (no Newton step, no reduced length), independent of
// ExactLongPath.
#pragma once

#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <functional>

#include "geodesy/ellipsoid.h"

namespace long_path_search {

inline const GeographicLib::Geodesic& Clarke() {
  static const GeographicLib::Geodesic g(static_cast<double>(ClarkeSemiMajorAxisM), ClarkeFlattening);
  return g;
}

// The x in [lo, hi] where the unimodal f is least.
inline double GoldenMinimum(double lo, double hi, const std::function<double(double)>& f) {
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

inline double Miss(double lat1, double lon1, double azimuth, double length, double lat2, double lon2) {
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
inline Found Search(double lat1, double lon1, double lat2, double lon2) {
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

}  // namespace long_path_search
