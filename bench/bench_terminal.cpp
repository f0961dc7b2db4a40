// tavo on a terminal: start-up time and bytes to the drawn menu against a
// minimal ncurses program showing the same text, CPU used while idle at
// the menu, and how soon Esc ends the program.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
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

StartRun StartToMenu(const char* program) {
  StartRun run;
  auto start = Clock::now();
  PtySession session{program, WithStation()};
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
      std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                  &stime) != 2) {
    return false;
  }
  nanoseconds = static_cast<double>(runNs);
  ticks = static_cast<double>(utime + stime);
  return true;
}

}  // namespace

// tavo and the minimal program, alternately, a pair per iteration.
void BM_StartUpAndBytesVersusMinimal(benchmark::State& state) {
  double tavoSeconds = 0, minimalSeconds = 0, tavoBytes = 0, minimalBytes = 0;
  int pairs = 0;
  for (auto _ : state) {
    StartRun tavo = StartToMenu(TavoPath);
    StartRun minimal = StartToMenu(MinimalMenuPath);
    if (!tavo.ok || !minimal.ok) {
      state.SkipWithError("a program did not reach its menu");
      return;
    }
    tavoSeconds += tavo.seconds;
    minimalSeconds += minimal.seconds;
    tavoBytes += tavo.bytes;
    minimalBytes += minimal.bytes;
    ++pairs;
  }
  state.counters["tavo_ms"] = 1000 * tavoSeconds / pairs;
  state.counters["minimal_ms"] = 1000 * minimalSeconds / pairs;
  state.counters["time_ratio"] = tavoSeconds / minimalSeconds;
  state.counters["tavo_bytes"] = tavoBytes / pairs;
  state.counters["minimal_bytes"] = minimalBytes / pairs;
  state.counters["bytes_ratio"] = tavoBytes / minimalBytes;
}
BENCHMARK(BM_StartUpAndBytesVersusMinimal)->Iterations(40)->Unit(benchmark::kMillisecond);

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
