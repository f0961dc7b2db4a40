// How far the simple rules for the long path's length are from the long
// geodesic (ExactLongPath) on Clarke 1866: the great ellipse's perimeter
// less the short path, and 2 pi R less the short path (R the mean radius
// (2a + b) / 3), over random pairs of points (a fixed seed), by the short
// path's length.  Prints, for each band, the pairs, and the largest and the
// median difference of each rule in km; also how far the long path's
// azimuth at FROM is from the short path's reverse.
//   tavo_long_path_rules [PAIRS]      (default 100000)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "geodesy/ellipsoid.h"
#include "geodesy/exact.h"

namespace {

// Pi is the project's one (coords/degrees.h), in double here.
constexpr double PiD = static_cast<double>(Pi);
constexpr double A = static_cast<double>(ClarkeSemiMajorAxisM) / 1000;  // km
constexpr double B = A * (1 - ClarkeFlattening);
constexpr double MeanRadius = (2 * A + B) / 3;

// The perimeter of the ellipse cut from the ellipsoid by the plane through
// the centre and both points: semi-axes a and b', where b' is the radius
// along the plane's steepest direction, inclined i to the equator:
// 1 / b'^2 = cos^2 i / a^2 + sin^2 i / b^2.  Points are put on the ellipsoid
// by their geodetic latitudes.
double GreatEllipsePerimeter(double lat1, double lon1, double lat2, double lon2) {
  auto point = [](double lat, double lon, double p[3]) {
    const double phi = lat * PiD / 180, lambda = lon * PiD / 180;
    const double e2 = 1 - (B * B) / (A * A);
    const double n = A / std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
    p[0] = n * std::cos(phi) * std::cos(lambda);
    p[1] = n * std::cos(phi) * std::sin(lambda);
    p[2] = n * (1 - e2) * std::sin(phi);
  };
  double p[3], q[3];
  point(lat1, lon1, p);
  point(lat2, lon2, q);
  const double nx = p[1] * q[2] - p[2] * q[1], ny = p[2] * q[0] - p[0] * q[2], nz = p[0] * q[1] - p[1] * q[0];
  const double norm = std::sqrt(nx * nx + ny * ny + nz * nz);
  const double cosI = std::fabs(nz) / norm;  // the normal's angle from the pole is the plane's inclination
  const double sinI = std::sqrt(std::max(0.0, 1 - cosI * cosI));
  const double bPrime = 1 / std::sqrt(cosI * cosI / (A * A) + sinI * sinI / (B * B));
  const double k = std::sqrt(1 - (bPrime * bPrime) / (A * A));
  return 4 * A * std::comp_ellint_2(k);
}

struct Band {
  double from, to;  // km of the short path
  std::vector<double> ellipse, circle, turn;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

double Largest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
  const long pairs = argc > 1 ? std::atol(argv[1]) : 100000;
  std::vector<Band> bands = {{0, 100, {}, {}, {}},       {100, 1000, {}, {}, {}},
                             {1000, 5000, {}, {}, {}},   {5000, 10000, {}, {}, {}},
                             {10000, 15000, {}, {}, {}}, {15000, 19000, {}, {}, {}},
                             {19000, 20010, {}, {}, {}}};
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<double> unit(0, 1);
  for (long i = 0; i < pairs; ++i) {
    const double lat1 = std::asin(2 * unit(random) - 1) * 180 / PiD, lon1 = 360 * unit(random) - 180;
    // Half the pairs within 1000 km, so that short lines are measured too.
    double lat2 = 0, lon2 = 0;
    if (i % 2 == 0) {
      lat2 = std::asin(2 * unit(random) - 1) * 180 / PiD;
      lon2 = 360 * unit(random) - 180;
    } else {
      double azi2 = 0;
      ClarkeGeodesic().Direct(lat1, lon1, 360 * unit(random), 1e6 * unit(random) + 1, lat2, lon2, azi2);
    }
    long double f = 0, r = 0, shortKm = 0, lf = 0, lr = 0, longKm = 0;
    ExactGeodesic(lat1, lon1, lat2, lon2, f, r, shortKm);
    ExactLongPath(lat1, lon1, lat2, lon2, lf, lr, longKm);
    const double s = static_cast<double>(shortKm), l = static_cast<double>(longKm);
    for (Band& band : bands) {
      if (s < band.from || s >= band.to) continue;
      band.ellipse.push_back(std::fabs(GreatEllipsePerimeter(lat1, lon1, lat2, lon2) - s - l));
      band.circle.push_back(std::fabs(2 * PiD * MeanRadius - s - l));
      double turn = std::fmod(static_cast<double>(lf - f) - 180 + 720, 360);
      if (turn > 180) turn -= 360;
      band.turn.push_back(std::fabs(turn));
    }
  }
  std::printf("The long path's length against two simple rules, %ld random pairs (km; degrees)\n", pairs);
  std::printf(
      "| short path, km | pairs | ellipse - short: largest | median | 2 pi R - short: largest | median |"
      " azimuth off the reverse: largest | median |\n");
  for (const Band& b : bands) {
    std::printf("| %.0f to %.0f | %zu | %.3f | %.3f | %.3f | %.3f | %.4f | %.4f |\n", b.from, b.to,
                b.ellipse.size(), Largest(b.ellipse), Median(b.ellipse), Largest(b.circle), Median(b.circle),
                Largest(b.turn), Median(b.turn));
  }
  return 0;
}
