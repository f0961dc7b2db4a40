// Every kind of file an output of tavo-calc may name, with every mode that
// writes one: what is left there afterwards (its kind, its inode, its
// content) and the status.  A regular file is replaced whole, at the file
// its links end at; anything else is written as it is and stays what it
// was; an output that is the input, or a file with other names, is refused
// and left alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/calc_run.h"
#include "tests/support/device_nodes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Two records to fill and one that already has its distance.
constexpr const char* Log =
    "exported\n<EOH>\n"
    "<CALL:4>K1AB<GRIDSQUARE:6>JO01aa<MY_GRIDSQUARE:6>FN31pr<EOR>\n"
    "<CALL:4>K2CD<GRIDSQUARE:4>PM95<MY_GRIDSQUARE:6>FN31pr<EOR>\n"
    "<CALL:4>K3EF<GRIDSQUARE:4>QF56<MY_GRIDSQUARE:6>FN31pr<DISTANCE:5>16000<EOR>\n";
constexpr const char* Old = "what was there before\n";

// The kinds of output, each made in the test's directory as "out" (the
// log itself is "log.adi").
enum class Target {
  Regular,       // a regular file of its own
  Link,          // a symbolic link "out" to the regular file "real"
  HardLinked,    // a regular file that also has the name "other"
  Fifo,          // a named pipe, its reader in the test
  NullDevice,    // a character device made with mknod: the null device
  FullDevice,    // and the full device (ENOSPC on every write)
  ProcLink,      // a symbolic link "out" to /proc/self/fd/1
  DevStdout,     // /dev/stdout, the machine's own link to descriptor 1
  Dash,          // -, standard output
  ClosedStdout,  // -, with descriptor 1 closed at start
  Input,         // the log itself
};

enum class Mode {
  Output,   // --adif log.adi -o OUT
  Stats,    // --adif --stats log.adi -o OUT
  InPlace,  // --adif --in-place OUT
  Map,      // --map OUT --format svg FN31pr JO01aa (--adif log.adi for Input)
};

// What is left where the output was named.
enum class Left {
  Replaced,     // a regular file, a new inode, holding the new content
  Untouched,    // the same kind and inode, and the same content as before
  WrittenAs,    // the same kind and inode; the content went through it
  StandardOut,  // the content is what standard output got
};

struct Row {
  Target target;
  Mode mode;
  int status;
  Left left;
  const char* message;  // in standard error, or ""
};

const Row Rows[] = {
    {Target::Regular, Mode::Output, 0, Left::Replaced, ""},
    {Target::Regular, Mode::Stats, 0, Left::Replaced, ""},
    {Target::Regular, Mode::Map, 0, Left::Replaced, ""},
    // The link stays a link, and the file it points to gets the content.
    {Target::Link, Mode::Output, 0, Left::Replaced, ""},
    {Target::Link, Mode::InPlace, 0, Left::Replaced, ""},
    {Target::Link, Mode::Map, 0, Left::Replaced, ""},
    {Target::HardLinked, Mode::Output, 2, Left::Untouched, "out has 2 hard links"},
    {Target::HardLinked, Mode::InPlace, 2, Left::Untouched, "write the log elsewhere with -o FILE"},
    {Target::HardLinked, Mode::Map, 2, Left::Untouched, "cannot write map out: it has 2 hard links"},
    {Target::Fifo, Mode::Output, 0, Left::WrittenAs, ""},
    {Target::Fifo, Mode::Stats, 0, Left::WrittenAs, ""},
    {Target::Fifo, Mode::Map, 0, Left::WrittenAs, ""},
    {Target::NullDevice, Mode::Output, 0, Left::WrittenAs, ""},
    {Target::NullDevice, Mode::Map, 0, Left::WrittenAs, ""},
    {Target::FullDevice, Mode::Output, 3, Left::WrittenAs, "cannot write out: No space left on device"},
    {Target::FullDevice, Mode::Map, 3, Left::WrittenAs, "cannot write map out: No space left on device"},
    {Target::ProcLink, Mode::Output, 0, Left::StandardOut, ""},
    {Target::ProcLink, Mode::Map, 0, Left::StandardOut, ""},
    // Only once the link to /proc above was written through (so that a
    // build that would replace the link cannot reach the machine's own).
    {Target::DevStdout, Mode::Output, 0, Left::StandardOut, ""},
    {Target::DevStdout, Mode::Stats, 0, Left::StandardOut, ""},
    {Target::Dash, Mode::Output, 0, Left::StandardOut, ""},
    {Target::Dash, Mode::Map, 0, Left::StandardOut, ""},
    {Target::ClosedStdout, Mode::Output, 3, Left::StandardOut, "standard output is closed"},
    {Target::ClosedStdout, Mode::Map, 3, Left::StandardOut, "standard output is closed"},
    // -o naming the log fills the log, as --in-place does.
    {Target::Input, Mode::Output, 0, Left::Replaced, ""},
    {Target::Input, Mode::InPlace, 0, Left::Replaced, ""},
    {Target::Input, Mode::Stats, 2, Left::Untouched, "the output is the input file"},
    {Target::Input, Mode::Map, 2, Left::Untouched, "it is the log the map is drawn from"},
};

const char* TargetName(Target t) {
  static const char* const Names[] = {"regular file",
                                      "link",
                                      "hard-linked file",
                                      "FIFO",
                                      "null device",
                                      "full device",
                                      "link to /proc/self/fd/1",
                                      "/dev/stdout",
                                      "-",
                                      "closed standard output",
                                      "the input"};
  return Names[static_cast<int>(t)];
}

const char* ModeName(Mode m) {
  static const char* const Names[] = {"-o", "--stats -o", "--in-place", "--map"};
  return Names[static_cast<int>(m)];
}

// The name the command line gives for the output.
std::string OutputWord(Target t) {
  switch (t) {
    case Target::DevStdout:
      return "/dev/stdout";
    case Target::Dash:
    case Target::ClosedStdout:
      return "-";
    case Target::Input:
      return "log.adi";
    default:
      return "out";
  }
}

std::string Words(const Row& row) {
  const std::string out = OutputWord(row.target);
  std::string words;
  switch (row.mode) {
    case Mode::Output:
      words = "--adif log.adi -o " + out;
      break;
    case Mode::Stats:
      words = "--adif --stats log.adi -o " + out;
      break;
    case Mode::InPlace:
      words = "--adif --in-place " + out;
      break;
    case Mode::Map:
      words = "--map " + out + " --format svg " +
              (row.target == Target::Input ? "--adif log.adi" : "FN31pr JO01aa");
      break;
  }
  return row.target == Target::ClosedStdout ? words + " >&-" : words;
}

// Reads a FIFO as its reader would, while tavo-calc writes it: opened
// without waiting (so that a run that never opens it does not hang the
// test), drained until the writer has come and gone, or until stop.
class FifoReader {
 public:
  explicit FifoReader(const fs::path& fifo) : fd_(open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    thread_ = std::thread([this] { Drain(); });
  }
  ~FifoReader() { Stop(); }
  std::string Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return got_;
  }
  bool Opened() const { return fd_ >= 0; }

 private:
  void Drain() {
    if (fd_ < 0) return;
    bool seenWriter = false;
    char buffer[65536];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      poll(&p, 1, 20);
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        got_.append(buffer, static_cast<std::size_t>(n));
        seenWriter = true;
        continue;
      }
      // 0: no writer now; one that came has gone, or none came yet.
      if (n == 0 && (p.revents & POLLHUP) != 0) seenWriter = true;
      if (stop_ && (n == 0 || seenWriter)) return;
    }
  }

  int fd_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::string got_;
};

struct Before {
  struct stat info {};
  std::string content;
};

TEST(CalcOutputTargets, EveryKindOfFileIsReplacedOnlyWhenItIsARegularFile) {
  TempDir reference("tavo-calc-targets");
  ASSERT_TRUE(reference.Made());
  WriteFile(reference.Path() / "log.adi", Log);
  const CalcRun filled = RunCalc(reference.Path(), "--adif log.adi");
  const CalcRun stats = RunCalc(reference.Path(), "--adif --stats log.adi");
  ASSERT_EQ(filled.status, 0) << filled.err;
  ASSERT_EQ(stats.status, 0) << stats.err;
  ASSERT_NE(filled.out, Log);
  const bool devices = MakeDeviceNode(reference.Path() / "probe", DeviceNode::Null);
  if (!devices)
    std::cout << "device nodes cannot be made or opened here (not root, or nodev): those rows skipped\n";
  bool procLinkWrittenThrough = false;

  for (const Row& row : Rows) {
    SCOPED_TRACE(std::string(TargetName(row.target)) + " with " + ModeName(row.mode));
    if (!devices && (row.target == Target::NullDevice || row.target == Target::FullDevice)) continue;
    if (row.target == Target::DevStdout && !procLinkWrittenThrough) {
      ADD_FAILURE() << "the link to /proc/self/fd/1 was not written through: /dev/stdout not tried";
      continue;
    }
    TempDir place("tavo-calc-target");
    ASSERT_TRUE(place.Made());
    const fs::path& dir = place.Path();
    WriteFile(dir / "log.adi", Log);
    // Where the content lands: "out", or "real" behind the link.
    fs::path file = dir / (row.target == Target::Input ? "log.adi" : "out");
    const bool logIsOut = row.mode == Mode::InPlace && row.target != Target::Input;
    const std::string oldContent = logIsOut ? Log : row.target == Target::Input ? Log : Old;
    switch (row.target) {
      case Target::Regular:
        WriteFile(file, oldContent);
        break;
      case Target::Link:
        WriteFile(dir / "real", oldContent);
        ASSERT_EQ(symlink("real", file.c_str()), 0);
        file = dir / "real";
        break;
      case Target::HardLinked:
        WriteFile(file, oldContent);
        ASSERT_EQ(link(file.c_str(), (dir / "other").c_str()), 0);
        break;
      case Target::Fifo:
        ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        break;
      case Target::NullDevice:
        ASSERT_TRUE(MakeDeviceNode(file, DeviceNode::Null));
        break;
      case Target::FullDevice:
        ASSERT_TRUE(MakeDeviceNode(file, DeviceNode::Full));
        break;
      case Target::ProcLink:
        ASSERT_EQ(symlink("/proc/self/fd/1", file.c_str()), 0);
        break;
      default:
        break;
    }
    const bool namedHere =
        row.target != Target::DevStdout && row.target != Target::Dash && row.target != Target::ClosedStdout;
    Before before;
    if (namedHere) {
      ASSERT_EQ(lstat((dir / (row.target == Target::Input ? "log.adi" : "out")).c_str(), &before.info), 0);
    }

    std::unique_ptr<FifoReader> reader;
    if (row.target == Target::Fifo) {
      reader = std::make_unique<FifoReader>(file);
      ASSERT_TRUE(reader->Opened());
    }
    const CalcRun r = RunCalc(dir, Words(row));
    const std::string throughFifo = reader ? reader->Stop() : "";

    EXPECT_EQ(r.status, row.status) << r.err;
    if (*row.message != '\0') {
      EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    }
    // The new content, as the mode makes it.
    auto isNew = [&](const std::string& content) {
      if (row.mode == Mode::Map)
        return content.rfind("<?xml", 0) == 0 && content.find("</svg>") != std::string::npos;
      if (row.mode == Mode::Stats) return content == stats.out;
      return content == filled.out;
    };
    if (namedHere) {
      struct stat after {};
      const fs::path named = dir / (row.target == Target::Input ? "log.adi" : "out");
      ASSERT_EQ(lstat(named.c_str(), &after), 0);
      EXPECT_EQ(after.st_mode & S_IFMT, before.info.st_mode & S_IFMT) << "the output changed kind";
      switch (row.left) {
        case Left::Replaced: {
          struct stat real {};
          ASSERT_EQ(stat(file.c_str(), &real), 0);
          EXPECT_TRUE(S_ISREG(real.st_mode));
          if (row.target != Target::Link) {
            EXPECT_NE(after.st_ino, before.info.st_ino);
          }
          EXPECT_TRUE(isNew(ReadFile(file))) << ReadFile(file).substr(0, 200);
          break;
        }
        case Left::Untouched:
          EXPECT_EQ(after.st_ino, before.info.st_ino);
          EXPECT_EQ(ReadFile(file), oldContent);
          if (row.target == Target::HardLinked) {
            EXPECT_EQ(ReadFile(dir / "other"), oldContent);
          }
          break;
        case Left::WrittenAs:
          EXPECT_EQ(after.st_ino, before.info.st_ino);
          EXPECT_EQ(after.st_rdev, before.info.st_rdev);
          if (row.target == Target::Fifo) {
            EXPECT_TRUE(isNew(throughFifo)) << throughFifo.size() << " bytes";
          }
          break;
        case Left::StandardOut:
          EXPECT_TRUE(isNew(r.out)) << r.out.substr(0, 200);
          break;
      }
      // The log is left as it was, unless it is the output.
      if (row.target != Target::Input && !logIsOut) {
        EXPECT_EQ(ReadFile(dir / "log.adi"), Log);
      }
      if (row.target == Target::ProcLink && r.status == 0 && isNew(r.out)) procLinkWrittenThrough = true;
    } else if (row.status == 0) {
      EXPECT_TRUE(isNew(r.out)) << r.out.substr(0, 200);
    } else {
      EXPECT_EQ(r.out, "");
    }
    // Nothing else is left in the directory: no temporary file.
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "log.adi" || name == "out" || name == "real" || name == "other") << name;
    }
  }
}

}  // namespace

namespace {

// --in-place on a log that already holds every distance it would get
// leaves the file itself alone: the same inode and modification time,
// though the run is good.  A log that does change gets a new file.
TEST(CalcOutputTargets, ALogRewrittenToTheSameBytesIsNotReplaced) {
  TempDir place("tavo-calc-same");
  ASSERT_TRUE(place.Made());
  const fs::path log = place.Path() / "log.adi";
  WriteFile(log, Log);
  struct stat first {
  }, second{}, third{};
  ASSERT_EQ(RunCalc(place.Path(), "--adif --in-place log.adi").status, 0);
  ASSERT_EQ(stat(log.c_str(), &first), 0);
  const std::string filled = ReadFile(log);
  ASSERT_NE(filled, Log);
  const CalcRun again = RunCalc(place.Path(), "--adif --in-place log.adi");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.err.find("the log held them already and is left as it was"), std::string::npos)
      << again.err;
  ASSERT_EQ(stat(log.c_str(), &second), 0);
  EXPECT_EQ(second.st_ino, first.st_ino);
  EXPECT_EQ(second.st_mtim.tv_sec, first.st_mtim.tv_sec);
  EXPECT_EQ(second.st_mtim.tv_nsec, first.st_mtim.tv_nsec);
  EXPECT_EQ(ReadFile(log), filled);
  // --replace recomputes the DISTANCE the log came with (a new file); run
  // again, it computes the same distances: the same bytes, the same file.
  EXPECT_EQ(RunCalc(place.Path(), "--adif --replace --in-place log.adi").status, 0);
  ASSERT_EQ(stat(log.c_str(), &second), 0);
  EXPECT_NE(second.st_ino, first.st_ino);
  EXPECT_EQ(RunCalc(place.Path(), "--adif --replace --in-place log.adi").status, 0);
  ASSERT_EQ(stat(log.c_str(), &third), 0);
  EXPECT_EQ(third.st_ino, second.st_ino);
  EXPECT_EQ(Listing(place.Path()), std::set<std::string>{"log.adi"});
}

// A symbolic link in a sticky directory that everyone may write (/tmp) is
// followed only when its owner is the user or the directory's owner, as
// the kernel follows links there: another user's link cannot send root's
// map over a file of its choosing.  Root's own link there is followed.
TEST(CalcOutputTargets, AnotherUsersLinkInAStickyDirectoryIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own a link as another user";
  constexpr uid_t Nobody = 65534;
  TempDir place("tavo-calc-sticky");
  ASSERT_TRUE(place.Made());
  const fs::path& dir = place.Path();
  ASSERT_EQ(chmod(dir.c_str(), 01777), 0);
  WriteFile(dir / "victim", Old);
  ASSERT_EQ(symlink("victim", (dir / "theirs.svg").c_str()), 0);
  ASSERT_EQ(lchown((dir / "theirs.svg").c_str(), Nobody, Nobody), 0);
  ASSERT_EQ(symlink("victim", (dir / "mine.svg").c_str()), 0);

  const CalcRun theirs = RunCalc(dir, "--map theirs.svg FN31pr JO01aa");
  EXPECT_EQ(theirs.status, 3);
  EXPECT_EQ(theirs.err, "tavo-calc: cannot write theirs.svg: Permission denied\n");
  EXPECT_EQ(ReadFile(dir / "victim"), Old);
  const CalcRun mine = RunCalc(dir, "--map mine.svg FN31pr JO01aa");
  EXPECT_EQ(mine.status, 0) << mine.err;
  EXPECT_EQ(ReadFile(dir / "victim").rfind("<?xml", 0), 0u);
  EXPECT_TRUE(fs::is_symlink(dir / "mine.svg"));
}

}  // namespace
