// A fixed workload for instruction counts under valgrind --tool=callgrind:
//   tavo_callgrind inverse N   runs InverseGeodesic N times
//   tavo_callgrind grid N      runs LatLonToGrid N times
// over a fixed table of points.  Counting two values of N and taking the
// difference removes the start-up cost, which leaves instructions per call.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "geodesy/inverse.h"
#include "grid/codec.h"

namespace {

// Points of every kind that users meet: short and long lines, both
// hemispheres, across the 180th meridian.
constexpr long double Points[][4] = {
    {41.7291666666666667L, -72.7083333333333333L, 51.0208333333333333L, 0.0416666666666666667L},
    {40, -75, 41, -75},
    {40, 170, 41, -170},
    {-33.925L, 18.425L, -34.6L, -58.375L},
    {0.01L, 1, 0.01L, 11},
    {35.68L, 139.77L, -12.05L, -77.04L},
    {64.13L, -21.9L, -41.29L, 174.78L},
    {51.51L, -0.13L, 40.71L, -74.01L},
};
constexpr int PointCount = sizeof Points / sizeof Points[0];

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "inverse") != 0 && std::strcmp(argv[1], "grid") != 0)) {
    std::fprintf(stderr, "usage: %s inverse|grid N\n", argv[0]);
    return 2;
  }
  const bool inverse = std::strcmp(argv[1], "inverse") == 0;
  const long n = std::strtol(argv[2], nullptr, 10);
  long double sum = 0;
  GridSquare grid;
  for (long i = 0; i < n; ++i) {
    const long double* p = Points[i % PointCount];
    if (inverse) {
      long double forward, reverse, km;
      InverseGeodesic(p[0], p[1], p[2], p[3], forward, reverse, km);
      sum += km;
    } else {
      LatLonToGrid(p[0], p[1], grid);
      sum += grid.text[4];
    }
  }
  // Use the results, so that nothing is optimised away.
  std::printf("%.3Lf\n", sum);
  return 0;
}
