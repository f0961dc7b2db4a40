// The country file of Debian's hamradio-files: loaded from disk whole
// (cty.dat read and parsed, and the cty.csv beside it), against the goal of
// 10 ms; parsed alone from memory; and calls looked up, in the mix of
// bench/call_mix.h.  Without the file each reports an error saying so.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/call_mix.h"
#include "cty/call_lookup.h"
#include "cty/load.h"

namespace {

constexpr char CountryFilePath[] = "/usr/share/hamradio-files/cty.dat";
constexpr char Missing[] = "needs /usr/share/hamradio-files/cty.dat (Debian's package hamradio-files)";

void BM_CountryFileLoad(benchmark::State& state) {
  CountryFile file;
  std::string message;
  for (auto _ : state) {
    if (LoadCountryFile(CountryFilePath, file, message) != CtyLoad::Loaded) {
      state.SkipWithError(Missing);
      return;
    }
    benchmark::DoNotOptimize(file.entities.data());
  }
  state.counters["entities"] = static_cast<double>(file.entities.size());
  state.counters["prefixes"] = static_cast<double>(file.prefixes.count);
  state.counters["calls"] = static_cast<double>(file.calls.count);
}
BENCHMARK(BM_CountryFileLoad)->Unit(benchmark::kMillisecond);

void BM_CountryFileParse(benchmark::State& state) {
  std::ifstream in(CountryFilePath, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CountryFile file;
  CtyFault fault;
  for (auto _ : state) {
    if (!ParseCountryFile(text, file, fault)) {
      state.SkipWithError(Missing);
      return;
    }
    benchmark::DoNotOptimize(file.entities.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}
BENCHMARK(BM_CountryFileParse)->Unit(benchmark::kMillisecond);

void BM_CallLookup(benchmark::State& state) {
  CountryFile file;
  std::string message;
  if (LoadCountryFile(CountryFilePath, file, message) != CtyLoad::Loaded) {
    state.SkipWithError(Missing);
    return;
  }
  const std::vector<std::string> calls = MakeCallMix(file, 1 << 16, 2026);
  std::size_t i = 0;
  long found = 0;
  for (auto _ : state) {
    CallEntity entity;
    found += LookupCall(file, calls[i++ & 0xffff], entity) == CallOutcome::Found;
    benchmark::DoNotOptimize(entity);
  }
  state.counters["lookups_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["found_share"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CallLookup);

}  // namespace
