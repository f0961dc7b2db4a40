// The inverse geodesic against GeographicLib's exact inverse on the same
// random pairs of points, Clarke 1866.
#include <benchmark/benchmark.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <random>
#include <vector>

#include "geodesy/inverse.h"
#include "tests/support/clarke_reference.h"

namespace {

struct Pair {
  double lat1, lon1, lat2, lon2;
};

// Built once, on the first call, from a fixed seed, so both benchmarks time the same pairs in the
// same order.
const std::vector<Pair>& Pairs() {
  static const std::vector<Pair> pairs = [] {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<Pair> p(4096);
    for (Pair& q : p) {
      // The arcsine of a uniform value spreads points evenly over a sphere's area instead of
      // crowding the poles; the factor turns radians into degrees, so 0.5 gives 30.
      q.lat1 = std::asin(unit(random)) * 57.29577951308232;
      q.lon1 = 180 * unit(random);
      q.lat2 = std::asin(unit(random)) * 57.29577951308232;
      q.lon2 = 180 * unit(random);
    }
    return p;
  }();
  return pairs;
}

void BM_InverseGeodesic(benchmark::State& state) {
  const std::vector<Pair>& pairs = Pairs();
  size_t i = 0;
  for (auto _ : state) {
    // The mask works as a cheap modulo because the table holds 4096 pairs, a power of two: index
    // 4096 wraps to 0. Change both together.
    const Pair& p = pairs[i++ & 4095];
    long double forward, reverse, km;
    InverseGeodesic(p.lat1, p.lon1, p.lat2, p.lon2, forward, reverse, km);
    // Keeps the compiler from discarding results that nothing else reads.
    benchmark::DoNotOptimize(forward);
    benchmark::DoNotOptimize(reverse);
    benchmark::DoNotOptimize(km);
  }
}
BENCHMARK(BM_InverseGeodesic);

void BM_GeographicLibInverse(benchmark::State& state) {
  // Fetched before the loop so that obtaining the reference is not timed.
  const GeographicLib::Geodesic& clarke = ReferenceClarke();
  const std::vector<Pair>& pairs = Pairs();
  size_t i = 0;
  for (auto _ : state) {
    const Pair& p = pairs[i++ & 4095];
    double s12, azi1, azi2;
    clarke.Inverse(p.lat1, p.lon1, p.lat2, p.lon2, s12, azi1, azi2);
    benchmark::DoNotOptimize(s12);
    benchmark::DoNotOptimize(azi1);
    benchmark::DoNotOptimize(azi2);
  }
}
BENCHMARK(BM_GeographicLibInverse);

}  // namespace
