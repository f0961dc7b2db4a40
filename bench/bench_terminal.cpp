// tavo on a terminal: start-up time and bytes to the drawn menu against a
// minimal ncurses program showing the same text, CPU used while idle at
// the menu, how soon Esc ends the program, and the bytes a key costs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "tests/e2e/pty_session.h"

namespace {

using Clock = std::chrono::steady_clock;

struct StartRun {
  double seconds = 0;
  double bytes = 0;
  bool ok = false;
};

StartRun StartToMenu(const char* program, int rows = 25) {
  StartRun run;
  auto start = Clock::now();
  PtyOptions options;
  options.rows = rows;
  PtySession session{program, WithStation(options)};
  if (!WaitForMenu(session)) return run;
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.bytes = static_cast<double>(session.BytesReceived());
  session.SendKeys("\x1b");
  run.ok = session.WaitExit().ended;
  return run;
}

// CPU time of a process so far, in nanoseconds (the scheduler's count), and
// in clock ticks (user + system).
bool ProcessCpu(pid_t pid, double& nanoseconds, double& ticks) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/schedstat", static_cast<int>(pid));
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) return false;
  unsigned long long runNs = 0;
  bool ok = std::fscanf(f, "%llu", &runNs) == 1;
  std::fclose(f);
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  f = std::fopen(path, "r");
  if (f == nullptr) return false;
  char line[1024];
  ok = ok && std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  if (!ok) return false;
  // Fields 14 and 15 (utime, stime) come after the parenthesised name.
  const char* p = std::strrchr(line, ')');
  unsigned long long utime = 0, stime = 0;
  if (p == nullptr ||
      std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) {
    return false;
  }
  nanoseconds = static_cast<double>(runNs);
  ticks = static_cast<double>(utime + stime);
  return true;
}

}  // namespace

// Two starts to the menu, alternately, one pair per iteration: the mean
// time and bytes of each.  False (the benchmark skipped) when one failed.
struct PairMeans {
  double seconds[2] = {0, 0};
  double bytes[2] = {0, 0};
};

bool RunPairs(benchmark::State& state, const std::function<StartRun()>& first,
              const std::function<StartRun()>& second, PairMeans& means) {
  int pairs = 0;
  for (auto _ : state) {
    StartRun runs[2] = {first(), second()};
    for (int i = 0; i < 2; ++i) {
      if (!runs[i].ok) {
        state.SkipWithError("a program did not reach its menu");
        return false;
      }
      means.seconds[i] += runs[i].seconds;
      means.bytes[i] += runs[i].bytes;
    }
    ++pairs;
  }
  for (int i = 0; i < 2; ++i) {
    means.seconds[i] /= pairs;
    means.bytes[i] /= pairs;
  }
  return true;
}

// tavo and the minimal program.
void BM_StartUpAndBytesVersusMinimal(benchmark::State& state) {
  PairMeans m;
  if (!RunPairs(
          state, [] { return StartToMenu(TavoPath); }, [] { return StartToMenu(MinimalMenuPath); }, m)) {
    return;
  }
  state.counters["tavo_ms"] = 1000 * m.seconds[0];
  state.counters["minimal_ms"] = 1000 * m.seconds[1];
  state.counters["time_ratio"] = m.seconds[0] / m.seconds[1];
  state.counters["tavo_bytes"] = m.bytes[0];
  state.counters["minimal_bytes"] = m.bytes[1];
  state.counters["bytes_ratio"] = m.bytes[0] / m.bytes[1];
}
BENCHMARK(BM_StartUpAndBytesVersusMinimal)->Iterations(40)->Unit(benchmark::kMillisecond);

// tavo in an 80x24 and in an 80x25 window: the 24-row view costs nothing
// at the menu.
void BM_MenuAt80x24VersusAt80x25(benchmark::State& state) {
  PairMeans m;
  if (!RunPairs(
          state, [] { return StartToMenu(TavoPath, 24); }, [] { return StartToMenu(TavoPath, 25); }, m)) {
    return;
  }
  state.counters["80x24_ms"] = 1000 * m.seconds[0];
  state.counters["80x25_ms"] = 1000 * m.seconds[1];
  state.counters["time_ratio"] = m.seconds[0] / m.seconds[1];
  state.counters["80x24_bytes"] = m.bytes[0];
  state.counters["80x25_bytes"] = m.bytes[1];
}
BENCHMARK(BM_MenuAt80x24VersusAt80x25)->Iterations(40)->Unit(benchmark::kMillisecond);

// CPU used by tavo during 2 seconds of waiting at the menu.
void BM_IdleCpuAtMenu(benchmark::State& state) {
  double ns = 0, ticks = 0;
  for (auto _ : state) {
    PtySession tavo{TavoPath, WithStation()};
    if (!WaitForMenu(tavo)) {
      state.SkipWithError("tavo did not reach its menu");
      return;
    }
    double ns0 = 0, ticks0 = 0, ns1 = 0, ticks1 = 0;
    if (!ProcessCpu(tavo.Pid(), ns0, ticks0)) {
      state.SkipWithError("no CPU figures in /proc");
      return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ProcessCpu(tavo.Pid(), ns1, ticks1);
    ns += ns1 - ns0;
    ticks += ticks1 - ticks0;
    tavo.SendKeys("\x1b");
    tavo.WaitExit();
  }
  state.counters["idle_cpu_us_per_2s"] = ns / 1000 / static_cast<double>(state.iterations());
  state.counters["idle_cpu_ticks_per_2s"] = ticks / static_cast<double>(state.iterations());
  state.counters["tick_ms"] = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}
BENCHMARK(BM_IdleCpuAtMenu)->Iterations(2)->Unit(benchmark::kMillisecond);

// From sending Esc at the menu to the end of the process.
void BM_EscToExit(benchmark::State& state) {
  double seconds = 0;
  for (auto _ : state) {
    PtySession tavo{TavoPath, WithStation()};
    if (!WaitForMenu(tavo)) {
      state.SkipWithError("tavo did not reach its menu");
      return;
    }
    auto start = Clock::now();
    tavo.SendKeys("\x1b");
    ExitResult result = tavo.WaitExit();
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (!result.ended) {
      state.SkipWithError("tavo did not end");
      return;
    }
  }
  state.counters["esc_to_exit_ms"] = 1000 * seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EscToExit)->Iterations(20)->Unit(benchmark::kMillisecond);

// What the terminal gets for one key: a key that is no choice at the menu
// (the menu drawn again, unchanged; counted as the bytes to key 1's form
// after it less those without it), and a character typed at a prompt (its
// echo).
void BM_BytesPerKey(benchmark::State& state) {
  double noChoice = 0, typed = 0;
  for (auto _ : state) {
    const double with = static_cast<double>(BytesUntilTheGridForm("x"));
    const double without = static_cast<double>(BytesUntilTheGridForm(""));
    PtySession tavo{TavoPath, WithStation()};
    if (with < 0 || without < 0 || !WaitForMenu(tavo)) {
      state.SkipWithError("tavo did not reach its menu or key 1's form");
      return;
    }
    tavo.SendKeys("1");
    if (!WaitForGridForm(tavo)) {
      state.SkipWithError("tavo did not reach key 1's form");
      return;
    }
    const std::size_t before = tavo.BytesReceived();
    tavo.SendKeys("f");
    if (!tavo.WaitUntil([&] { return tavo.RowText(10) == std::string(GridPrompt) + "  f"; })) {
      state.SkipWithError("the typed character was not shown");
      return;
    }
    noChoice += with - without;
    typed += static_cast<double>(tavo.BytesReceived() - before);
  }
  state.counters["no_choice_key_bytes"] = noChoice / static_cast<double>(state.iterations());
  state.counters["typed_character_bytes"] = typed / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BytesPerKey)->Iterations(10)->Unit(benchmark::kMillisecond);
