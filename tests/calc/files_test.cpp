// tavo-calc and its files as the operating system treats them: maps killed
// at random moments, maps over protected files, closed standard
// descriptors, and memory that runs out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "calc/out_of_memory.h"
#include "tests/support/calc_run.h"
#include "tests/support/device_nodes.h"
#include "tests/support/emulation.h"
#include "tests/support/no_unnamed_files.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Where output the tests do not read goes: a null device of the tests'
// own, made in a directory of theirs, so that tavo-calc never writes to the
// machine's /dev/null (a user who may not make one writes there, which
// cannot replace it).
const fs::path& Discard() {
  static TempDir place("tavo-calc-discard");
  static const fs::path null = place.Made() && MakeDeviceNode(place.Path() / "null", DeviceNode::Null)
                                   ? place.Path() / "null"
                                   : "/dev/null";
  return null;
}

// How these tests start tavo-calc: standard input and output on a null
// device (Discard), standard error into errFile (empty: the null device).
// closeFd, when 0 to 2, is closed instead.  With named, as on a file system
// without unnamed files (tests/support/no_unnamed_files.h).
CalcStart Quiet(int closeFd = -1, const fs::path& errFile = {}, bool named = false) {
  CalcStart start;
  start.inputFile = Discard();
  start.outFile = Discard();
  start.errFile = errFile.empty() ? Discard() : errFile;
  start.closedFd = closeFd;
  if (named) start.beforeExec = PreloadNoUnnamedFiles;
  return start;
}

// The exit status of a child of the test's own (not tavo-calc), or
// -100 less the signal that ended it.
int WaitStatus(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status) - 100;
}

const std::vector<std::string> MapArguments = {"--map", "wall.svg", "FN31pr", "JO01aa", "QF56od", "PM95"};

// SIGKILL at random moments of a map's writing: 200 runs of tavo-calc (40
// under the emulator, tests/support/emulation.h, where each takes some 40
// times as long), each killed after a random delay of up to about 1.2
// times what one whole run takes, over an old map.  After each the map is the old file or the
// complete new one, byte for byte, and nothing else is in the directory.
// Four runs at a time, each in a directory of its own.
// With named (a file system without unnamed files), a kill while the map's
// temporary file has its name leaves that file (nothing can remove it
// after SIGKILL), a whole or partial map under a ".tavo-" name; the next
// run in that directory removes it.
void KillMapsAtRandomMoments(bool named) {
  constexpr std::size_t Lanes = 4;
  constexpr int Kills = NativeOrEmulated(200, 40);
  std::vector<std::unique_ptr<TempDir>> places;
  for (std::size_t lane = 0; lane < Lanes; ++lane) {
    places.push_back(std::make_unique<TempDir>("tavo-calc-kill"));
    ASSERT_TRUE(places.back()->Made());
  }
  if (!named) {
    ASSERT_TRUE(UnnamedFilesWork(places[0]->Path())) << "the test directory's file system has no O_TMPFILE";
  }
  // The complete new map, and how long a run takes.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(CalcProcess(places[0]->Path(), MapArguments, Quiet(-1, {}, named)).Wait().status, 0);
  const auto run =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  const std::string newMap = ReadFile(places[0]->Path() / "wall.svg");
  ASSERT_NE(newMap.rfind("</svg>"), std::string::npos);
  const std::string oldMap = "an old map";

  std::mt19937 random(20261222);
  // The longest delay follows how long runs take now (other tests may load
  // the machine): longer after a round where no run completed, shorter
  // after one where all did.
  long longest = run.count() * 6 / 5, shortestLongest = longest, longestLongest = longest;
  int killed = 0, oldAfter = 0, newAfter = 0, leftovers = 0;
  for (std::size_t round = 0; round < Kills / Lanes; ++round) {
    // Each lane's kill time, from the start of the round, in order.
    std::vector<std::pair<long, std::size_t>> kills;
    std::size_t completedThisRound = 0;
    std::optional<CalcProcess> children[Lanes];
    const auto roundStart = std::chrono::steady_clock::now();
    for (std::size_t lane = 0; lane < Lanes; ++lane) {
      WriteFile(places[lane]->Path() / "wall.svg", oldMap);
      children[lane].emplace(places[lane]->Path(), MapArguments, Quiet(-1, {}, named));
      ASSERT_GT(children[lane]->Pid(), 0);
      kills.emplace_back(std::uniform_int_distribution<long>(0, longest)(random), lane);
    }
    std::sort(kills.begin(), kills.end());
    for (const auto& [at, lane] : kills) {
      std::this_thread::sleep_until(roundStart + std::chrono::microseconds(at));
      kill(children[lane]->Pid(), SIGKILL);
    }
    for (std::size_t lane = 0; lane < Lanes; ++lane) {
      const CalcRun r = children[lane]->Wait();
      ASSERT_TRUE(r.status == 0 || r.signal == SIGKILL) << r.status << ", signal " << r.signal;
      if (r.status != 0) ++killed;
      const fs::path& dir = places[lane]->Path();
      // The named way has no helper that may still be renaming.
      std::set<std::string> names = named ? Listing(dir) : SettledListing(dir);
      if (named && names.size() == 2) {
        // The killed run's temporary file, which the next run removes.
        names.erase("wall.svg");
        ASSERT_EQ(names.begin()->rfind(".tavo-", 0), 0u) << *names.begin();
        ++leftovers;
        ASSERT_EQ(CalcProcess(dir, MapArguments, Quiet(-1, {}, named)).Wait().status, 0);
        ASSERT_EQ(Listing(dir), std::set<std::string>{"wall.svg"}) << "the next run left the leftover";
        WriteFile(dir / "wall.svg", r.status == 0 ? newMap : oldMap);
        names = {"wall.svg"};
      }
      ASSERT_EQ(names, std::set<std::string>{"wall.svg"}) << "round " << round << ", lane " << lane;
      const std::string now = ReadFile(dir / "wall.svg");
      ASSERT_TRUE(now == oldMap || now == newMap)
          << "round " << round << ", lane " << lane << ": a partial map of " << now.size() << " bytes";
      ++(now == oldMap ? oldAfter : newAfter);
      if (now == newMap) ++completedThisRound;
    }
    if (completedThisRound == 0) longest = longest * 11 / 10;
    if (completedThisRound == Lanes) longest = longest * 9 / 10;
    shortestLongest = std::min(shortestLongest, longest);
    longestLongest = std::max(longestLongest, longest);
  }
  std::cout << Kills << " runs of about " << run.count() << " us killed at up to " << shortestLongest
            << " to " << longestLongest << " us: " << killed << " died by SIGKILL; the map afterwards "
            << oldAfter << " times the old, " << newAfter << " times the new"
            << (named
                    ? ", " + std::to_string(leftovers) + " temporary files left, each removed by the next run"
                    : "")
            << "\n";
  // Kills landed both before and after maps were complete.
  EXPECT_GT(oldAfter, 0);
  EXPECT_GT(newAfter, 0);
  if (named) {
    EXPECT_GT(leftovers, 0);
  }
}

TEST(CalcFiles, AMapKilledAtRandomMomentsLeavesNoTemporaryAndNoPartialMap) { KillMapsAtRandomMoments(false); }

TEST(CalcFiles, WithoutUnnamedFilesAKilledMapsTemporaryFileGoesAtTheNextRun) {
  KillMapsAtRandomMoments(true);
}

// Without unnamed files, the temporary file of a map or of --in-place has a
// name while it is written: every signal that ends tavo-calc removes it
// there, and the run ends by that signal, the old file as it was.  The
// signal is sent once the temporary file is seen.
TEST(CalcFiles, EveryEndingSignalRemovesTheNamedTemporaryFile) {
  TempDir place("tavo-calc-signals");
  ASSERT_TRUE(place.Made());
  const fs::path& dir = place.Path();
  const std::string record = "<CALL:4>K1AB<GRIDSQUARE:6>JO01aa<MY_GRIDSQUARE:6>FN31pr<EOR>\n";
  std::string log;
  for (std::size_t r = 0; r < NativeOrEmulated(16 << 20, 1 << 20) / record.size(); ++r) log += record;
  const std::vector<std::string> map = {"--map", "wall.png", "--size", "4000", "FN31pr", "JO01aa"};
  const std::vector<std::string> inPlace = {"--adif", "--in-place", "log.adi"};
  int sent = 0;
  for (const int sig :
       {SIGALRM, SIGQUIT, SIGXCPU, SIGRTMIN, SIGUSR1, SIGVTALRM, SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    for (const bool isMap : {true, false}) {
      SCOPED_TRACE(std::string(strsignal(sig)) + (isMap ? " during a map" : " during --in-place"));
      const fs::path file = dir / (isMap ? "wall.png" : "log.adi");
      WriteFile(file, isMap ? "an old map" : log);
      CalcProcess calc(dir, isMap ? map : inPlace, Quiet(-1, {}, true));
      ASSERT_GT(calc.Pid(), 0);
      // Until the temporary file is there, or the run has ended.
      bool seen = false;
      for (int i = 0; i < 20000 && !seen; ++i) {
        for (const auto& entry : fs::directory_iterator(dir)) {
          if (entry.path().filename().string().rfind(".tavo-", 0) == 0) seen = true;
        }
        if (!seen) usleep(100);
      }
      if (seen) {
        kill(calc.Pid(), sig);
        ++sent;
      }
      const CalcRun r = calc.Wait();
      if (seen) {
        EXPECT_TRUE(r.signal == sig || r.status == 0) << r.status << ", signal " << r.signal;
        if (r.status != 0) {
          EXPECT_EQ(ReadFile(file), isMap ? "an old map" : log);
        }
      }
      EXPECT_EQ(Listing(dir).size(), 1u) << "a temporary file was left";
      fs::remove(file);
    }
  }
  EXPECT_GT(sent, 10);
}

// A map over an existing one keeps its permission bits; a read-only map,
// or a link to one, is refused with "Permission denied" (by root too:
// no write bit at all) and stays as it was.
TEST(CalcFiles, AMapKeepsTheOldProtectionsOrIsRefused) {
  struct Case {
    const char* name;
    mode_t mode;
    bool link;
    int status;
  };
  const Case cases[] = {
      {"private map", 0600, false, 0},
      {"shared map", 0664, false, 0},
      {"read-only map", 0444, false, 3},  // a failed write: status 3, as for the output
      {"link to a read-only map", 0444, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir place("tavo-calc-mode");
    ASSERT_TRUE(place.Made());
    const fs::path& dir = place.Path();
    const fs::path file = dir / (c.link ? "target" : "wall.svg");
    WriteFile(file, "old");
    ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
    if (c.link) {
      ASSERT_EQ(symlink("target", (dir / "wall.svg").c_str()), 0);
    }

    const CalcRun r = RunCalc(dir, "--map wall.svg FN31pr JO01aa");

    EXPECT_EQ(r.status, c.status) << r.err;
    struct stat st {};
    ASSERT_EQ(lstat((dir / "wall.svg").c_str(), &st), 0);
    if (c.status == 0) {
      EXPECT_EQ(st.st_mode & 07777, c.mode);
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.err, "tavo-calc: cannot write map wall.svg: Permission denied\n");
      EXPECT_EQ(S_ISLNK(st.st_mode), c.link);
      EXPECT_EQ(ReadFile(file), "old");
    }
  }
}

// A map or a log the user may write, in a directory the user may not: the
// message blames the directory, where the temporary file could not be
// created, not the file.  The user is nobody, in a directory of root's.
TEST(CalcFiles, ADirectoryThatTakesNoNewFileIsNamedAsTheCause) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  constexpr uid_t Nobody = 65534;
  struct Case {
    std::vector<std::string> arguments;
    const char* file;  // the user's file, which stays as it was
    const char* err;
  };
  const Case cases[] = {
      {{"--map", "wall.svg", "FN31pr", "JO01aa"},
       "wall.svg",
       "tavo-calc: cannot write map wall.svg: cannot create a temporary file in the current directory: "
       "Permission denied\n"},
      {{"--adif", "--in-place", "log.adi"},
       "log.adi",
       "tavo-calc: cannot write log.adi: cannot create a temporary file in the current directory: "
       "Permission denied; log.adi is as it was\n"},
      {{"--adif", "log.adi", "-o", "sub/out.adi"},
       "sub/out.adi",
       "tavo-calc: cannot write sub/out.adi: cannot create a temporary file in sub: Permission denied; "
       "sub/out.adi is as it was\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir place("tavo-calc-dir");
    ASSERT_TRUE(place.Made());
    const fs::path& dir = place.Path();
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    fs::create_directory(dir / "sub");
    const std::string log = "<CALL:4>K1AB<GRIDSQUARE:6>JO01aa<MY_GRIDSQUARE:6>FN31pr<EOR>\n";
    WriteFile(dir / "log.adi", log);
    WriteFile(dir / c.file, c.file == std::string("log.adi") ? log : "old");
    ASSERT_EQ(chown((dir / c.file).c_str(), Nobody, Nobody), 0);
    TempDir errPlace("tavo-calc-err");
    ASSERT_TRUE(errPlace.Made());
    CalcStart asNobody = Quiet(-1, errPlace.Path() / "err");
    asNobody.beforeExec = [] {
      if (setgid(Nobody) != 0 || setuid(Nobody) != 0) _exit(123);
    };
    EXPECT_EQ(CalcProcess(dir, c.arguments, asNobody).Wait().status, 3);
    EXPECT_EQ(ReadFile(errPlace.Path() / "err"), c.err);
    EXPECT_EQ(ReadFile(dir / c.file), c.file == std::string("log.adi") ? log : "old");
    std::set<std::string> names{"log.adi", "sub"};
    if (c.file == std::string("wall.svg")) names.insert("wall.svg");
    EXPECT_EQ(Listing(dir), names);
    EXPECT_EQ(Listing(dir / "sub").size(), c.file == std::string("sub/out.adi") ? 1u : 0u);
  }
}

// With one of descriptors 0, 1 and 2 closed at start, tavo-calc opens
// /dev/null there, so the map never gets that number: fontconfig's
// complaint about a missing configuration (on standard error) would
// otherwise be written into the PNG.
TEST(CalcFiles, ClosedStandardDescriptorsAreNeverTheMapsFile) {
  TempDir place("tavo-calc-fds");
  ASSERT_TRUE(place.Made());
  const fs::path& dir = place.Path();
  setenv("FONTCONFIG_FILE", "/nonexistent/fonts.conf", 1);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    SCOPED_TRACE(fd);
    std::remove((dir / "wall.png").c_str());
    const CalcRun r =
        CalcProcess(dir, {"--map", "wall.png", "--size", "100", "FN31pr", "JO01aa"}, Quiet(fd)).Wait();
    EXPECT_EQ(r.status, 0);
    const std::string png = ReadFile(dir / "wall.png");
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.find("ontconfig"), std::string::npos);
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
  }
  unsetenv("FONTCONFIG_FILE");
  // Standard output closed where the answer is due: status 3 and the
  // reason, not a good run into /dev/null; standard error still tells.
  const fs::path err = dir / "err";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"FN31pr", "JO01aa"}, std::vector<std::string>{"-"},
        std::vector<std::string>{"--map", "-", "--format", "png", "FN31pr"},
        std::vector<std::string>{"--version"}}) {
    SCOPED_TRACE(arguments[0]);
    EXPECT_EQ(CalcProcess(dir, arguments, Quiet(STDOUT_FILENO, err)).Wait().status, 3);
    EXPECT_EQ(ReadFile(err), "tavo-calc: standard output is closed\n");
  }
}

// Past the file size limit (ulimit -f) a map fails with "File too large",
// status 3, instead of ending tavo-calc by SIGXFSZ, and leaves nothing.
TEST(CalcFiles, AMapPastTheFileSizeLimitIsFileTooLarge) {
  TempDir place("tavo-calc-fsize");
  ASSERT_TRUE(place.Made());
  const fs::path& dir = place.Path();
  CalcStart limited = Quiet(-1, dir / "err");
  limited.beforeExec = [] {
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(123);
  };
  EXPECT_EQ(CalcProcess(dir, {"--map", "wall.svg", "FN31pr", "JO01aa"}, limited).Wait().status, 3);
  EXPECT_EQ(ReadFile(dir / "err"), "tavo-calc: cannot write map wall.svg: File too large\n");
  EXPECT_EQ(Listing(dir), std::set<std::string>{"err"});
}

// A logging program appends a record at each contact, opening the log for
// each.  --in-place on that log while records are appended (every 2 ms,
// from a second process, from before the run until after it) never loses
// one: the log changed while it was read, so it is not replaced (status 3,
// and the message says why), or it is replaced only when nothing was
// appended meanwhile.  Every record appended is in the log afterwards, once.
TEST(CalcFiles, ALogAppendedToWhileItIsRewrittenLosesNoRecord) {
  TempDir place("tavo-calc-append");
  ASSERT_TRUE(place.Made());
  const fs::path& dir = place.Path();
  const fs::path logPath = dir / "log.adi";
  const std::string record = "<CALL:4>K1AB<GRIDSQUARE:6>JO01aa<MY_GRIDSQUARE:6>FN31pr<BAND:3>20m<EOR>\n";
  std::string original = "logger\n<EOH>\n";
  const std::size_t records = NativeOrEmulated(16 << 20, 1 << 20) / record.size();
  for (std::size_t r = 0; r < records; ++r) original += record;
  int refused = 0, lateRecords = 0;
  constexpr int Rounds = NativeOrEmulated(5, 2);
  for (int round = 0; round < Rounds; ++round) {
    SCOPED_TRACE(round);
    WriteFile(logPath, original);
    int stop[2], count[2];
    ASSERT_EQ(pipe(stop), 0);
    ASSERT_EQ(pipe(count), 0);
    const pid_t logger = fork();
    ASSERT_GE(logger, 0);
    if (logger == 0) {
      close(stop[1]);
      close(count[0]);
      long n = 0;
      for (;;) {
        const std::string qso =
            "<CALL:6>Q" + std::to_string(100000 + n).substr(1) + "<GRIDSQUARE:4>PM95<EOR>\n";
        const int fd = open(logPath.c_str(), O_WRONLY | O_APPEND);
        if (fd < 0 || write(fd, qso.data(), qso.size()) != static_cast<ssize_t>(qso.size())) _exit(1);
        close(fd);
        ++n;
        // The first record before the run starts, the next every 2 ms until
        // told to stop.
        if (n == 1 && write(count[1], "s", 1) != 1) _exit(2);
        pollfd p{stop[0], POLLIN, 0};
        if (poll(&p, 1, 2) != 0) break;
      }
      _exit(write(count[1], &n, sizeof n) == static_cast<ssize_t>(sizeof n) ? 0 : 3);
    }
    close(stop[0]);
    close(count[1]);
    char started = 0;
    ASSERT_EQ(read(count[0], &started, 1), 1);
    const CalcRun r = RunCalc(dir, "--adif --in-place log.adi");
    close(stop[1]);
    long appended = 0;
    ASSERT_EQ(read(count[0], &appended, sizeof appended), static_cast<ssize_t>(sizeof appended));
    close(count[0]);
    ASSERT_EQ(WaitStatus(logger), 0);

    const std::string after = ReadFile(logPath);
    ASSERT_TRUE(r.status == 0 || r.status == 3) << r.err;
    // Refused as changed, the usual case; or, when the record came in the
    // moment between the last check and the rename, replaced with the
    // record's bytes added at the end.
    const std::string changed =
        "tavo-calc: log.adi: the log changed while it was read (is a logging program writing to it?); "
        "nothing was replaced\n";
    if (r.status == 3 && r.err == changed) {
      ++refused;
      EXPECT_EQ(after.compare(0, original.size(), original), 0) << "the log was changed";
    } else if (r.status == 3) {
      ++lateRecords;
      EXPECT_NE(r.err.find("the log changed as it was replaced"), std::string::npos) << r.err;
      EXPECT_NE(after.find("<DISTANCE:"), std::string::npos);
    }
    for (long n = 0; n < appended; ++n) {
      const std::string call = "<CALL:6>Q" + std::to_string(100000 + n).substr(1) + "<";
      const std::size_t at = after.find(call);
      ASSERT_NE(at, std::string::npos) << "record " << n << " of " << appended << " lost";
      EXPECT_EQ(after.find(call, at + 1), std::string::npos) << "record " << n << " twice";
    }
    EXPECT_GT(appended, 1);
  }
  std::cout << Rounds << " rewrites of a log of " << original.size()
            << " bytes while a logger appended to it: " << refused << " refused as changed\n";
  EXPECT_GT(refused, 0);
}

// An ADIF log is read in blocks, twice, and never whole: the most memory
// the program holds (its maximum resident set, as wait4 tells it) is the
// same for a log of 2 MB and one of 16 MB, where reading the log whole
// would hold some 45 MB more.  Measured on the run, not under a limit, so
// that it holds under an emulator too.
TEST(CalcFiles, MemoryDoesNotGrowWithTheLog) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine, which grows with the records";
#else
  TempDir place("tavo-calc-memory");
  ASSERT_TRUE(place.Made());
  const fs::path& dir = place.Path();
  const std::string record = "<CALL:4>K1AB<GRIDSQUARE:6>JO01aa<MY_GRIDSQUARE:6>FN31pr<EOR>\n";
  const std::string field = "<DISTANCE:8>5458.763 ";
  long maxKiB[2] = {0, 0};
  const std::size_t megabytes[2] = {2, 16};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(megabytes[i]);
    std::string log;
    const std::size_t records = (megabytes[i] << 20) / record.size();
    log.reserve(records * record.size());
    for (std::size_t r = 0; r < records; ++r) log += record;
    WriteFile(dir / "log.adi", log);
    log.clear();
    log.shrink_to_fit();
    // The memory freed goes back to the system: the child's resident set,
    // counted from the fork, starts as small as the test process.
    malloc_trim(0);
    const CalcRun r = CalcProcess(dir, {"--adif", "-o", "out.adi", "log.adi"}, Quiet(-1, dir / "err")).Wait();
    ASSERT_EQ(r.status, 0) << ReadFile(dir / "err");
    EXPECT_EQ(fs::file_size(dir / "out.adi"), records * (record.size() + field.size()));
    maxKiB[i] = r.usage.ru_maxrss;
  }
  EXPECT_LT(maxKiB[1] - maxKiB[0], 2048) << maxKiB[0] << " KiB for 2 MB, " << maxKiB[1] << " KiB for 16 MB";
#endif
}

// Memory that runs out anywhere in a run (std::bad_alloc) is the message
// "tavo-calc: out of memory" on standard error and the status given, in
// place of an abort; a run that ends normally keeps its own status.  The
// table runs each in a child, standard error into a file.
int RunsOutOfMemory(int, char**) { throw std::bad_alloc(); }
#if !defined(__SANITIZE_ADDRESS__)
int AsksTooMuch(int, char**) {
  std::vector<char> tooMuch(static_cast<std::size_t>(-1) / 2);
  return tooMuch.empty() ? 0 : 7;
}
#endif
int EndsWithFive(int, char**) { return 5; }

TEST(CalcFiles, OutOfMemoryIsAMessageAndTheStatusGiven) {
  struct Case {
    const char* name;
    int (*run)(int, char**);
    int status;
    const char* err;
  };
  const Case cases[] = {
    {"bad_alloc", RunsOutOfMemory, 3, "tavo-calc: out of memory\n"},
#if !defined(__SANITIZE_ADDRESS__)  // AddressSanitizer ends the program at such a request
    {"an allocation the system refuses", AsksTooMuch, 3, "tavo-calc: out of memory\n"},
#endif
    {"a normal end", EndsWithFive, 5, ""},
  };
  TempDir place("tavo-calc-memory");
  ASSERT_TRUE(place.Made());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path errFile = place.Path() / "err";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err < 0 || dup2(err, STDERR_FILENO) != STDERR_FILENO) _exit(100);
      char name[] = "tavo-calc";
      char* argv[] = {name, nullptr};
      _exit(RunSayingOutOfMemory(c.run, 1, argv, 3));
    }
    EXPECT_EQ(WaitStatus(child), c.status);
    EXPECT_EQ(ReadFile(errFile), c.err);
  }
}

}  // namespace
