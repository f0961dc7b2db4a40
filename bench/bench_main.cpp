// The benchmark program's entry: runs the benchmarks as usual, then prints
// the ratios that matter, each from figures measured side by side in this
// one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// What one benchmark leaves for the ratio table: the reporter fills it while the benchmarks run,
// and main reads it once they are done.
struct Figures {
  // Nanoseconds whatever unit the benchmark reports in, so times of different benchmarks divide
  // directly. An iteration may hold many calls: for BM_ParseDecimal it is a pass over 10,000
  // texts.
  double nsPerCall = 0;  // real time per iteration
  // Keyed by the names the benchmarks give in state.counters; rates arrive already divided by the
  // time.
  std::map<std::string, double> counters;
};

// Keeps the figures of every run while the console reporter prints them.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Failed runs and aggregates (mean, median) are left out, so a benchmark that only failed
      // has no entry and its row is not printed.
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      // Repetitions share a name, so the last one's figures stand.
      Figures& figures = results[run.benchmark_name()];
      // The adjusted time is per iteration in the run's own unit: 2.5 with kMillisecond becomes
      // 2.5e6 ns.
      figures.nsPerCall = run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMillisecond   ? 1e6
                                                       : run.time_unit == benchmark::kMicrosecond ? 1e3
                                                                                                  : 1.0);
      for (const auto& [name, counter] : run.counters) figures.counters[name] = counter.value;
    }
    // The base class does the usual printing; without this call the console would show no results.
    ConsoleReporter::ReportRuns(runs);
  }

  std::map<std::string, Figures> results;
};

// Null when the benchmark was filtered out or failed. The pointer is into the reporter's map, so
// it must not outlive the reporter.
const Figures* Find(const RatioReporter& reporter, const std::string& name) {
  auto it = reporter.results.find(name);
  return it == reporter.results.end() ? nullptr : &it->second;
}

// Prints nothing unless both benchmarks ran, so a filtered run gives a shorter table. 50 ns
// against 100 ns prints 0.500: below 1, ours is the faster.
void TimeRatio(const RatioReporter& reporter, const char* label, const char* ours, const char* theirs) {
  const Figures* a = Find(reporter, ours);
  const Figures* b = Find(reporter, theirs);
  if (a == nullptr || b == nullptr) return;
  std::printf("%-44s %10.1f ns %10.1f ns %8.3f\n", label, a->nsPerCall, b->nsPerCall,
              a->nsPerCall / b->nsPerCall);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has taken the library's own flags out of argv; whatever is left is unknown.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n%-44s %13s %13s %8s\n", "ratio (lower is better)", "tavo", "reference", "ratio");
  TimeRatio(reporter, "InverseGeodesic / GeographicLib Inverse", "BM_InverseGeodesic",
            "BM_GeographicLibInverse");
  TimeRatio(reporter, "LatLonToGrid / Hamlib longlat2locator", "BM_LatLonToGrid", "BM_HamlibLongLat2Locator");
  TimeRatio(reporter, "GridToLatLon / Hamlib locator2longlat", "BM_GridToLatLon", "BM_HamlibLocator2LongLat");
  TimeRatio(reporter, "ParseDecimal / std::from_chars, 10^4 numbers", "BM_ParseDecimal",
            "BM_FromCharsLongDouble");
  TimeRatio(reporter, "ParseDecimal / strtold, 10^4 numbers", "BM_ParseDecimal", "BM_StrtoldLongDouble");
  // at() throws if the counter is absent, so the names here must match those the benchmarks set.
  if (const Figures* parse = Find(reporter, "BM_ParseDecimal")) {
    std::printf("%-44s %10.0f\n", "ParseDecimal values unlike from_chars's",
                parse->counters.at("differ_from_from_chars"));
  }
  // The goal of 10 ms is 1e7 ns: a load of 8e6 ns prints 8.00 ms and 0.800.
  if (const Figures* load = Find(reporter, "BM_CountryFileLoad")) {
    std::printf("%-44s %10.2f ms %10.2f ms %8.3f\n", "country file loaded (cty.dat, cty.csv) / goal",
                load->nsPerCall / 1e6, 10.0, load->nsPerCall / 1e7);
  }
  if (const Figures* parse = Find(reporter, "BM_CountryFileParse")) {
    std::printf("%-44s %10.2f ms\n", "cty.dat parsed from memory", parse->nsPerCall / 1e6);
  }
  if (const Figures* lookup = Find(reporter, "BM_CallLookup")) {
    std::printf("%-44s %10.1f ns %10.2f M/s (%.0f%% found)\n", "call lookup, the mix of call_mix.h",
                lookup->nsPerCall, lookup->counters.at("lookups_per_s") / 1e6,
                100 * lookup->counters.at("found_share"));
  }
  // The library adds "/iterations:40" to the name when the count is fixed at registration; with
  // another count there, this lookup finds nothing and both rows vanish silently.
  if (const Figures* start = Find(reporter, "BM_StartUpAndBytesVersusMinimal/iterations:40")) {
    const auto& c = start->counters;
    std::printf("%-44s %10.2f ms %10.2f ms %8.3f\n", "start-up to the drawn menu / minimal ncurses",
                c.at("tavo_ms"), c.at("minimal_ms"), c.at("time_ratio"));
    std::printf("%-44s %10.0f B  %10.0f B  %8.3f\n", "bytes sent for the menu / minimal ncurses",
                c.at("tavo_bytes"), c.at("minimal_bytes"), c.at("bytes_ratio"));
  }
  if (const Figures* small = Find(reporter, "BM_MenuAt80x24VersusAt80x25/iterations:40")) {
    const auto& c = small->counters;
    std::printf("%-44s %10.2f ms %10.2f ms %8.3f\n", "start-up to the menu, 80x24 / 80x25", c.at("80x24_ms"),
                c.at("80x25_ms"), c.at("time_ratio"));
    std::printf("%-44s %10.0f B  %10.0f B  %8.3f\n", "bytes sent for the menu, 80x24 / 80x25",
                c.at("80x24_bytes"), c.at("80x25_bytes"), c.at("80x24_bytes") / c.at("80x25_bytes"));
  }
  if (const Figures* idle = Find(reporter, "BM_IdleCpuAtMenu/iterations:2")) {
    std::printf("%-44s %10.0f us (%.0f ticks of %.0f ms)\n", "CPU used in 2 s idle at the menu",
                idle->counters.at("idle_cpu_us_per_2s"), idle->counters.at("idle_cpu_ticks_per_2s"),
                idle->counters.at("tick_ms"));
  }
  if (const Figures* keys = Find(reporter, "BM_BytesPerKey/iterations:10")) {
    std::printf("%-44s %10.0f B\n", "bytes sent for a key that is no choice",
                keys->counters.at("no_choice_key_bytes"));
    std::printf("%-44s %10.0f B\n", "bytes sent for a character typed at a prompt",
                keys->counters.at("typed_character_bytes"));
  }
  // Zero even if benchmarks reported errors; those show in the console output and as absent rows.
  return 0;
}
