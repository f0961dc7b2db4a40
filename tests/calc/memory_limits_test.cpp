// tavo-calc under the limits of setrlimit(2), as ulimit sets them: the
// address space (ulimit -v, RLIMIT_AS), the data (ulimit -d, RLIMIT_DATA)
// and the processes of a user (ulimit -u, RLIMIT_NPROC).  A batch on
// threads and a map end with every answer, or with "tavo-calc: out of
// memory" and status 3, never by a signal; a batch's output is whole lines
// in input order.  Each run is a child of its own with the limit set, its
// thread stacks of 8 MiB (RLIMIT_STACK, ulimit -s), as on most systems.
//
// AddressSanitizer reserves terabytes of address space for its shadow
// memory, so its builds cannot run under such a limit; under a cross
// build's emulator the limit would apply to the emulator itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "calc/batch.h"
#include "calc/memory_left.h"
#include "tests/support/emulation.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr const char* NoLimitsHere =
    "AddressSanitizer's shadow memory takes more address space than any limit";
#elif TAVO_TEST_EMULATED
constexpr const char* NoLimitsHere =
    "under the emulator the limit would apply to the emulator, not to tavo-calc";
#else
constexpr const char* NoLimitsHere = nullptr;
#endif

struct Limit {
  int resource;
  rlim_t value;  // bytes, or processes for RLIMIT_NPROC
};

struct LimitedRun {
  int status;  // the exit status; 128 + N when signal N ended it
  std::string out, err;
};

// A user id of no account, whose processes are only the test's.
constexpr uid_t OtherUser = 54321;
// The child's exit when it cannot run tavo-calc as OtherUser.
constexpr int CannotRunAsOtherUser = 124;

// tavo-calc started in dir with these arguments and input on standard
// input, under the limits, and waited for.  With asOther, it runs as
// OtherUser (RLIMIT_NPROC binds no root process), which can read its input
// and write its outputs, opened before, but not dir.
LimitedRun RunLimited(const fs::path& dir, const std::vector<Limit>& limits,
                      const std::vector<std::string>& arguments, const std::string& input = "",
                      bool asOther = false) {
  TempDir io("tavo-calc-limits-io");
  if (!io.Made()) return {-1, "", "no directory for the input and outputs"};
  const fs::path in = io.Path() / "in", out = io.Path() / "out", err = io.Path() / "err";
  WriteFile(in, input);
  std::vector<char*> argv{const_cast<char*>(TAVO_CALC_EXECUTABLE)};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // LeakSanitizer checks at exit from a thread of its own, which a process
  // limit refuses: under it, AddressSanitizer checks without it.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string noLeakCheck = std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0";
  const bool processLimit =
      std::any_of(limits.begin(), limits.end(), [](const Limit& l) { return l.resource == RLIMIT_NPROC; });
  const pid_t child = fork();
  if (child < 0) return {-1, "", "fork failed"};
  if (child == 0) {
    const int inFd = open(in.c_str(), O_RDONLY);
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (inFd < 0 || outFd < 0 || errFd < 0 || chdir(dir.c_str()) != 0) _exit(120);
    dup2(inFd, STDIN_FILENO);
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    rlimit stack{};
    getrlimit(RLIMIT_STACK, &stack);
    stack.rlim_cur = std::min<rlim_t>(8 << 20, stack.rlim_max);
    if (setrlimit(RLIMIT_STACK, &stack) != 0) _exit(121);
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (processLimit) setenv("ASAN_OPTIONS", noLeakCheck.c_str(), 1);
    if (asOther && (setgroups(0, nullptr) != 0 || setgid(OtherUser) != 0 || setuid(OtherUser) != 0 ||
                    access(TAVO_CALC_EXECUTABLE, X_OK) != 0)) {
      _exit(CannotRunAsOtherUser);
    }
    for (const Limit& limit : limits) {
      const rlimit value{limit.value, limit.value};
      if (setrlimit(limit.resource, &value) != 0) _exit(122);
    }
    execv(argv[0], argv.data());
    _exit(123);
  }
  int raw = 0;
  if (waitpid(child, &raw, 0) != child) return {-1, "", "waitpid failed"};
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), ReadFile(out), ReadFile(err)};
}

const char* LimitName(int resource) {
  return resource == RLIMIT_AS ? "RLIMIT_AS" : resource == RLIMIT_DATA ? "RLIMIT_DATA" : "RLIMIT_NPROC";
}

// Lines of two points each, spread over the globe, and their answers as
// one thread gives them.
void BatchInput(int lines, std::string& input, std::string& answers) {
  std::uint64_t state = 20270103;
  auto next = [&state](int range) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(range));
  };
  char line[96];
  for (int i = 0; i < lines; ++i) {
    std::snprintf(line, sizeof line, "%d.%04d,%d.%04d %d.%04d,%d.%04d", next(179) - 89, next(10000),
                  next(359) - 179, next(10000), next(179) - 89, next(10000), next(359) - 179, next(10000));
    input += line;
    input += '\n';
    BatchLine(line, BatchSettings{}, answers);
  }
}

// What a batch run wrote is whole lines in input order: the answers up to
// some line end.  Its status is 0 with every answer, or 3 with the message.
void ExpectWholeLinesInOrder(const LimitedRun& run, const std::string& answers) {
  EXPECT_TRUE(run.status == 0 || run.status == 3) << "status " << run.status << ": " << run.err;
  if (run.status == 0) {
    EXPECT_TRUE(run.out == answers) << run.out.size() << " bytes of " << answers.size();
    EXPECT_EQ(run.err, "");
    return;
  }
  EXPECT_EQ(run.err, "tavo-calc: out of memory\n");
  EXPECT_TRUE(run.out.empty() || run.out.back() == '\n') << "half a line at the end";
  EXPECT_TRUE(answers.compare(0, run.out.size(), run.out) == 0) << "lines out of order or wrong";
}

// --jobs under address-space and data limits that hold fewer threads'
// stacks than asked for, down to none: the threads that have room are
// started and answer every line.  Before, a thread that could not be
// started ended the run by std::system_error, and one that could not
// allocate by std::bad_alloc (both std::terminate, SIGABRT), after part of
// the output.
TEST(CalcMemoryLimits, JobsUnderALimitStartTheThreadsThatFit) {
  if (NoLimitsHere != nullptr) GTEST_SKIP() << NoLimitsHere;
  struct Case {
    int resource;
    rlim_t kib;
    int jobs;
  };
  const Case cases[] = {
      {RLIMIT_AS, 50000, 2},      {RLIMIT_AS, 50000, 16},   {RLIMIT_AS, 50000, 64},
      {RLIMIT_AS, 50000, 256},    {RLIMIT_AS, 100000, 2},   {RLIMIT_AS, 100000, 16},
      {RLIMIT_AS, 100000, 64},    {RLIMIT_AS, 100000, 256}, {RLIMIT_AS, 1000000, 2},
      {RLIMIT_AS, 1000000, 16},   {RLIMIT_AS, 1000000, 64}, {RLIMIT_AS, 1000000, 256},
      {RLIMIT_AS, 2000000, 256},  {RLIMIT_DATA, 5000, 16},  {RLIMIT_DATA, 20000, 64},
      {RLIMIT_DATA, 200000, 256},
  };
  TempDir place("tavo-calc-limits");
  ASSERT_TRUE(place.Made());
  std::string input, answers;
  BatchInput(40000, input, answers);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(LimitName(c.resource)) + " " + std::to_string(c.kib) + " KiB, --jobs " +
                 std::to_string(c.jobs));
    const LimitedRun run =
        RunLimited(place.Path(), {{c.resource, c.kib << 10}}, {"--jobs", std::to_string(c.jobs), "-"}, input);
    ExpectWholeLinesInOrder(run, answers);
    // Every limit here leaves room for one thread's run (some 7 MiB of
    // address space and 1 MiB of data): none runs out of memory.
    EXPECT_EQ(run.status, 0);
  }
}

// Threads that the system refuses to start (a user's process limit, which
// binds no root process: the runs are another user's) leave fewer workers,
// or none, the calling thread answering: every line answered, in order.
TEST(CalcMemoryLimits, JobsWhoseThreadsCannotStartAnswerOnFewer) {
  if (UnderEmulator) GTEST_SKIP() << "under the emulator the limit would bind the emulator's own threads";
  if (geteuid() != 0) GTEST_SKIP() << "only root can run tavo-calc as another user";
  TempDir place("tavo-calc-nproc");
  ASSERT_TRUE(place.Made());
  std::string input, answers;
  BatchInput(20000, input, answers);
  // 1: no thread at all; 2: the writer but no worker; 3: one worker; 6:
  // four of the eight asked for.
  for (const rlim_t processes : {rlim_t{1}, rlim_t{2}, rlim_t{3}, rlim_t{6}}) {
    SCOPED_TRACE(std::to_string(processes) + " processes");
    const LimitedRun run =
        RunLimited(place.Path(), {{RLIMIT_NPROC, processes}}, {"--jobs", "8", "-"}, input, true);
    if (run.status == CannotRunAsOtherUser) GTEST_SKIP() << "the build cannot be run by another user";
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out == answers) << run.out.size() << " bytes of " << answers.size();
  }
}

// A map under a limit: below what it needs, "out of memory" (status 3)
// before the map's libraries are loaded, and no file; with room, the map.
// Before, fontconfig died by SIGSEGV and GLib aborted (SIGTRAP) when a
// thread of theirs could not start.  The needs (tavo-calc(1)): some 92 MiB
// for a PNG of 1200 pixels, 87 MiB for an SVG or PDF, and a PNG's 4 bytes
// a pixel more; some 6 MiB less of data.
TEST(CalcMemoryLimits, AMapUnderALimitIsOutOfMemoryOrDrawn) {
  if (NoLimitsHere != nullptr) GTEST_SKIP() << NoLimitsHere;
  const std::string log = std::string(TAVO_TEST_LOGS) + "/desktop.adi";
  struct Case {
    int resource;
    rlim_t kib;
    std::vector<std::string> arguments;
    int status;
  };
  const std::vector<std::string> png = {"--map", "map.png", "FN31pr", "JO01aa", "QF56od"};
  const std::vector<std::string> svg = {"--map", "map.svg", "FN31pr", "JO01aa", "QF56od"};
  const std::vector<std::string> pdf = {"--map", "map.pdf", "--grid", "FN31pr", "JO01aa", "QF56od"};
  const std::vector<std::string> big = {"--map", "map.png", "--size", "8192", "FN31pr", "JO01aa"};
  const std::vector<std::string> logSvg = {"--map", "map.svg", "--adif", log, "--paths", "--labels", "all"};
  const std::vector<std::string> logPng = {"--map", "map.png", "--adif", log};
  const Case cases[] = {
      {RLIMIT_AS, 40000, png, 3},    {RLIMIT_AS, 40000, svg, 3},     {RLIMIT_AS, 60000, png, 3},
      {RLIMIT_AS, 60000, pdf, 3},    {RLIMIT_AS, 80000, png, 3},     {RLIMIT_AS, 80000, svg, 3},
      {RLIMIT_AS, 80000, logPng, 3}, {RLIMIT_AS, 200000, png, 0},    {RLIMIT_AS, 200000, svg, 0},
      {RLIMIT_AS, 200000, pdf, 0},   {RLIMIT_AS, 200000, logSvg, 0}, {RLIMIT_AS, 200000, big, 3},
      {RLIMIT_AS, 500000, big, 0},   {RLIMIT_DATA, 10000, png, 3},   {RLIMIT_DATA, 20000, svg, 3},
      {RLIMIT_DATA, 200000, png, 0},
  };
  TempDir place("tavo-calc-limits-map");
  ASSERT_TRUE(place.Made());
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& a : c.arguments) words += " " + (a == log ? "desktop.adi" : a);
    SCOPED_TRACE(std::string(LimitName(c.resource)) + " " + std::to_string(c.kib) + " KiB:" + words);
    const LimitedRun run = RunLimited(place.Path(), {{c.resource, c.kib << 10}}, c.arguments);
    const fs::path map = place.Path() / c.arguments[1];
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status == 3) {
      EXPECT_EQ(run.err, "tavo-calc: out of memory\n");
      EXPECT_EQ(Listing(place.Path()), std::set<std::string>{});
      continue;
    }
    const std::string drawn = ReadFile(map);
    const std::string end = map.extension() == ".png"   ? std::string("IEND\xae\x42\x60\x82", 8)
                            : map.extension() == ".svg" ? std::string("</svg>\n")
                                                        : std::string("%%EOF\n");
    EXPECT_TRUE(drawn.size() > end.size() && drawn.compare(drawn.size() - end.size(), end.size(), end) == 0)
        << "not a whole map: " << drawn.size() << " bytes";
    fs::remove(map);
  }
}

// What MemoryLeft reports is what the limits leave beyond what the process
// maps: in a child, the address space it maps now and 64 MiB more as
// RLIMIT_AS leaves 64 MiB; the data it maps and 32 MiB as RLIMIT_DATA,
// 32 MiB; no limit at all, SIZE_MAX.
TEST(CalcMemoryLimits, MemoryLeftIsTheLimitLessWhatIsMapped) {
  if (NoLimitsHere != nullptr) GTEST_SKIP() << NoLimitsHere;
  struct Case {
    int resource;
    std::size_t room;  // 0: no limit
  };
  const Case cases[] = {{RLIMIT_AS, 64 << 20}, {RLIMIT_DATA, 32 << 20}, {RLIMIT_AS, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(LimitName(c.resource)) + " leaving " + std::to_string(c.room));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Pages mapped now: the whole address space, and the data and stack.
      unsigned long pages[7] = {};
      FILE* statm = std::fopen("/proc/self/statm", "r");
      if (statm == nullptr || std::fscanf(statm, "%lu %lu %lu %lu %lu %lu", &pages[0], &pages[1], &pages[2],
                                          &pages[3], &pages[4], &pages[5]) != 6) {
        _exit(10);
      }
      std::fclose(statm);
      const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
      const std::size_t mapped = (c.resource == RLIMIT_AS ? pages[0] : pages[5]) * page;
      if (c.room != 0) {
        const rlimit limit{mapped + c.room, mapped + c.room};
        if (setrlimit(c.resource, &limit) != 0) _exit(11);
      } else {
        // Neither limit, as far as the hard limits allow.
        const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &none) != 0 || setrlimit(RLIMIT_DATA, &none) != 0) _exit(0);
      }
      const std::size_t left = MemoryLeft();
      if (c.room == 0) _exit(left == SIZE_MAX ? 0 : 12);
      // What the child mapped since it read statm, a few pages at most.
      _exit(left <= c.room && left + (1 << 20) > c.room ? 0 : 13);
    }
    int raw = 0;
    ASSERT_EQ(waitpid(child, &raw, 0), child);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << "child status " << raw;
  }
}

}  // namespace
