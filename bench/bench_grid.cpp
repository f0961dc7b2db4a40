// The grid square codec beside an independent implementation of the locator
// system, on the same points.
#include <hamlib/rig.h>

#include <array>
#include <cstddef>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "grid/codec.h"

namespace {

// Times the conversion of coordinates to six-character squares and back, through the program's
// codec and through Hamlib, over one shared set of random points. SamplePoints builds the set on
// first use, and each benchmark fetches it before its timed loop, so building it is not measured.
// The reverse pair reads the squares LatLonToGrid made from the points of the forward pair, so
// both directions cover the same places.
constexpr std::size_t kPointCount = 4096;

struct Points {
  std::vector<double> latitude, eastLongitude;  // as the other library takes them
  std::vector<Degrees> lat, westLon;            // the same points, as ours takes them
  std::vector<GridSquare> squares;              // the squares of the points
  std::vector<std::array<char, 8>> locators;    // the same, as text for the other library
};

const Points& SamplePoints() {
  static const Points points = [] {
    // Hamlib's debug output is turned off before the timed calls, so that logging does not enter
    // the figures.
    rig_set_debug(RIG_DEBUG_NONE);
    Points p;
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> lonDist(-180.0, 180.0), latDist(-90.0, 90.0);
    for (std::size_t i = 0; i < kPointCount; ++i) {
      const double lon = lonDist(random), lat = latDist(random);
      p.eastLongitude.push_back(lon);
      p.latitude.push_back(lat);
      // The codec counts west as positive, so the sign flips: 72.7 degrees west is -72.7 in
      // eastLongitude and +72.7 here.
      p.westLon.push_back(-static_cast<Degrees>(lon));
      p.lat.push_back(lat);
      GridSquare grid;
      LatLonToGrid(p.lat.back(), p.westLon.back(), grid);
      p.squares.push_back(grid);
      // Zero-filled, so a terminator follows the six copied characters when Hamlib reads them as a
      // C string.
      std::array<char, 8> text{};
      for (std::size_t k = 0; k < 6; ++k) text[k] = grid.text[k];
      p.locators.push_back(text);
    }
    return p;
  }();
  return points;
}

void BM_LatLonToGrid(benchmark::State& state) {
  const Points& p = SamplePoints();
  std::size_t i = 0;
  for (auto _ : state) {
    GridSquare grid;
    LatLonToGrid(p.lat[i], p.westLon[i], grid);
    benchmark::DoNotOptimize(grid);
    i = (i + 1) % kPointCount;
  }
}
BENCHMARK(BM_LatLonToGrid);

void BM_HamlibLongLat2Locator(benchmark::State& state) {
  const Points& p = SamplePoints();
  std::size_t i = 0;
  for (auto _ : state) {
    char locator[16];
    // The 3 asks for three pairs, six characters in all, the same length as the text kept in
    // locators.
    benchmark::DoNotOptimize(longlat2locator(p.eastLongitude[i], p.latitude[i], locator, 3));
    benchmark::DoNotOptimize(locator);
    i = (i + 1) % kPointCount;
  }
}
BENCHMARK(BM_HamlibLongLat2Locator);

void BM_GridToLatLon(benchmark::State& state) {
  const Points& p = SamplePoints();
  std::size_t i = 0;
  for (auto _ : state) {
    Degrees lon, lat;
    GridToLatLon(p.squares[i], lon, lat);
    benchmark::DoNotOptimize(lon);
    benchmark::DoNotOptimize(lat);
    i = (i + 1) % kPointCount;
  }
}
BENCHMARK(BM_GridToLatLon);

void BM_HamlibLocator2LongLat(benchmark::State& state) {
  const Points& p = SamplePoints();
  std::size_t i = 0;
  for (auto _ : state) {
    double lon, lat;
    benchmark::DoNotOptimize(locator2longlat(&lon, &lat, p.locators[i].data()));
    benchmark::DoNotOptimize(lon);
    benchmark::DoNotOptimize(lat);
    i = (i + 1) % kPointCount;
  }
}
BENCHMARK(BM_HamlibLocator2LongLat);

}  // namespace
