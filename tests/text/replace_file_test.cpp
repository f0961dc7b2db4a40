// The one atomic file replacement: what the new file takes from the old
// one, what is refused, what a failure says, the names of temporary files,
// the syncs, and what a signal or a kill leaves behind.  Each table runs
// both ways the replacement makes its new file: unnamed (O_TMPFILE) and
// named (as on a file system without O_TMPFILE).
#include "text/replace_file.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/emulation.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string OldContent = "the old content";
const std::string NewContent = "the new content, longer than the old";
constexpr uid_t Nobody = 65534;

int UnnamedNotSupported(const char*, mode_t) {
  errno = EOPNOTSUPP;
  return -1;
}

ReplaceCalls CallsFor(bool unnamed) {
  ReplaceCalls calls = DefaultReplaceCalls();
  if (!unnamed) calls.openUnnamed = UnnamedNotSupported;
  return calls;
}

const char* WayName(bool unnamed) { return unnamed ? "unnamed" : "named"; }

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(here_.Entered());
    ASSERT_TRUE(UnnamedFilesWork(".")) << "the test directory's file system has no O_TMPFILE";
    oldMask_ = umask(022);
  }
  void TearDown() override {
    umask(oldMask_);
    SetReplaceCalls(DefaultReplaceCalls());
  }
  static struct stat Stat(const char* name) {
    struct stat st {};
    EXPECT_EQ(lstat(name, &st), 0) << name;
    return st;
  }

  InsideTempDir here_{"tavo-replace"};
  mode_t oldMask_ = 0;
};

// The permission bits of the old file, the set-ID and sticky bits left
// out; for a symbolic link, those of the file it points to; a new file's
// mode (0666 less the umask 022) where there is no regular file to take
// them from.
TEST_F(ReplaceFileTest, TheNewFileKeepsTheOldPermissionBits) {
  struct Case {
    const char* name;
    mode_t oldMode;  // 0: no old file
    bool link;       // "map.svg" is a link to "target" of that mode
    mode_t newMode;
  };
  const Case cases[] = {
      {"private", 0600, false, 0600},
      {"group may read", 0640, false, 0640},
      {"others may write", 0666, false, 0666},
      {"write only", 0200, false, 0200},
      {"set-user-ID", 04755, false, 0755},
      {"set-group-ID", 02664, false, 0664},
      {"sticky", 01644, false, 0644},
      {"no old file", 0, false, 0644},
      {"link to a private file", 0600, true, 0600},
      {"dangling link", 0, true, 0644},
  };
  for (bool unnamed : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + WayName(unnamed));
      std::remove("map.svg");
      std::remove("target");
      const char* file = c.link ? "target" : "map.svg";
      if (c.link) {
        ASSERT_EQ(symlink("target", "map.svg"), 0);
      }
      if (c.oldMode != 0) {
        WriteFile(file, OldContent);
        ASSERT_EQ(chmod(file, c.oldMode), 0);
      }
      SetReplaceCalls(CallsFor(unnamed));

      const ReplaceResult r = ReplaceFile("map.svg", NewContent);

      EXPECT_EQ(r.error, 0);
      EXPECT_EQ(r.stage, ReplaceStage::Done);
      const struct stat st = Stat("map.svg");
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 07777, c.newMode);
      EXPECT_EQ(ReadFile("map.svg"), NewContent);
      if (c.link && c.oldMode != 0) {
        EXPECT_EQ(ReadFile("target"), OldContent);
      }
    }
  }
}

// Root replacing another user's file (or a link to one) gives the new file
// that file's owner and group, so the user can still read and replace it.
TEST_F(ReplaceFileTest, RootKeepsTheOldOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  for (bool unnamed : {true, false}) {
    for (bool link : {false, true}) {
      SCOPED_TRACE(std::string(link ? "link, " : "file, ") + WayName(unnamed));
      std::remove("TAVO.DAT");
      std::remove("target");
      const char* file = link ? "target" : "TAVO.DAT";
      WriteFile(file, OldContent);
      ASSERT_EQ(chmod(file, 0600), 0);
      ASSERT_EQ(chown(file, Nobody, Nobody), 0);
      if (link) {
        ASSERT_EQ(symlink("target", "TAVO.DAT"), 0);
      }
      SetReplaceCalls(CallsFor(unnamed));

      ASSERT_EQ(ReplaceFile("TAVO.DAT", NewContent).error, 0);

      const struct stat st = Stat("TAVO.DAT");
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_uid, Nobody);
      EXPECT_EQ(st.st_gid, Nobody);
      EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
  }
}

// A file nobody may write, or a link to one, is refused before anything is
// made, by root as by anyone: the file, the link and what it points to
// stay as they were.
TEST_F(ReplaceFileTest, AReadOnlyFileOrALinkToOneIsRefused) {
  struct Case {
    const char* name;
    mode_t mode;
    bool link;
  };
  const Case cases[] = {
      {"0444", 0444, false}, {"0400", 0400, false},        {"0555", 0555, false},
      {"0000", 0000, false}, {"link to 0444", 0444, true}, {"link to 0500", 0500, true},
  };
  for (bool unnamed : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + WayName(unnamed));
      std::remove("map.png");
      std::remove("target");
      const char* file = c.link ? "target" : "map.png";
      WriteFile(file, OldContent);
      ASSERT_EQ(chmod(file, c.mode), 0);
      if (c.link) {
        ASSERT_EQ(symlink("target", "map.png"), 0);
      }
      SetReplaceCalls(CallsFor(unnamed));

      const ReplaceResult r = ReplaceFile("map.png", NewContent);

      EXPECT_EQ(r.error, EACCES);
      EXPECT_EQ(r.stage, ReplaceStage::Check);
      EXPECT_FALSE(DirectoryAtFault(r));
      EXPECT_EQ(S_ISLNK(Stat("map.png").st_mode), c.link);
      EXPECT_EQ(Stat(file).st_mode & 07777, c.mode);
      chmod(file, 0600);
      EXPECT_EQ(ReadFile(file), OldContent);
      EXPECT_EQ(Listing(),
                c.link ? (std::set<std::string>{"map.png", "target"}) : (std::set<std::string>{"map.png"}));
    }
  }
}

// A file the user may write, in a directory the user may not: the
// failure is the directory's, at the creation of the new file, and says so
// (DirectoryAtFault); a directory that does not exist is the path's fault.
// The user is nobody, in a child process, in a directory of root's.
TEST_F(ReplaceFileTest, ADirectoryThatTakesNoNewFileIsTheCause) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  ASSERT_EQ(chmod(".", 0755), 0);
  WriteFile("map.svg", OldContent);
  ASSERT_EQ(chown("map.svg", Nobody, Nobody), 0);
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(WayName(unnamed));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (setgid(Nobody) != 0 || setuid(Nobody) != 0) _exit(100);
      SetReplaceCalls(CallsFor(unnamed));
      const ReplaceResult r = ReplaceFile("map.svg", NewContent);
      if (r.error != EACCES) _exit(1);
      if (r.stage != ReplaceStage::Create || !DirectoryAtFault(r)) _exit(2);
      const ReplaceResult missing = ReplaceFile("no-such-dir/map.svg", NewContent);
      if (missing.error != ENOENT || DirectoryAtFault(missing)) _exit(3);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile("map.svg"), OldContent);
    EXPECT_EQ(Listing(), std::set<std::string>{"map.svg"});
  }
}

// The names a temporary file has, seen at each step: ".tavo-" and six
// letters or digits, another each time.  Unnamed, the new file has no name
// at all when there is no old file; beside an old file it has one only
// between its link and its rename, seen by the link call.
std::vector<std::string> SeenNames;
void ListNames(ReplaceStep) {
  for (const std::string& name : Listing()) {
    if (name != "map.pdf") SeenNames.push_back(name);
  }
}
// The link may be made by a child process that does not share this one's
// memory: the names it links go through a file, one a line.
int LinkLog = -1;
int RecordedLink(int fd, const char* name) {
  const std::string line = std::string(name) + "\n";
  if (write(LinkLog, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return -1;
  return DefaultReplaceCalls().linkUnnamed(fd, name);
}
void ReadLinkLog(const std::filesystem::path& log) {
  const std::string text = ReadFile(log);
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    SeenNames.push_back(text.substr(at, end - at));
  }
}

TEST_F(ReplaceFileTest, TemporaryNamesAreRandomAndUnnamedFilesHaveNone) {
  // ".tavo-" and six letters or digits.
  auto temporaryName = [](const std::string& name) {
    return name.size() == 12 && name.rfind(".tavo-", 0) == 0 &&
           std::all_of(name.begin() + 6, name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
  };
  constexpr int Runs = 40;
  for (bool unnamed : {true, false}) {
    for (bool oldFile : {false, true}) {
      SCOPED_TRACE(std::string(oldFile ? "old file, " : "no old file, ") + WayName(unnamed));
      SeenNames.clear();
      TempDir logPlace("tavo-replace-log");
      ASSERT_TRUE(logPlace.Made());
      LinkLog = open((logPlace.Path() / "links").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      ASSERT_GE(LinkLog, 0);
      ReplaceCalls calls = CallsFor(unnamed);
      calls.between = ListNames;
      calls.linkUnnamed = RecordedLink;
      SetReplaceCalls(calls);
      for (int i = 0; i < Runs; ++i) {
        std::remove("map.pdf");
        if (oldFile) WriteFile("map.pdf", OldContent);
        ASSERT_EQ(ReplaceFile("map.pdf", NewContent).error, 0);
        EXPECT_EQ(Listing(), std::set<std::string>{"map.pdf"});
      }
      close(LinkLog);
      ReadLinkLog(logPlace.Path() / "links");
      if (unnamed && !oldFile) {
        // Linked straight to the target, never under another name.
        EXPECT_EQ(SeenNames, std::vector<std::string>(Runs, "map.pdf"));
        continue;
      }
      std::set<std::string> distinct;
      for (const std::string& name : SeenNames) {
        EXPECT_TRUE(temporaryName(name)) << name;
        distinct.insert(name);
      }
      // Named: one name seen at each of the four steps before the rename.
      EXPECT_EQ(SeenNames.size(), static_cast<std::size_t>(unnamed ? Runs : 4 * Runs));
      EXPECT_EQ(distinct.size(), static_cast<std::size_t>(Runs));
    }
  }
}

// The content is synced before the new file takes the old one's place, and
// the directory after, so that the rename itself is on disk.
std::vector<std::string> Syncs;
bool RenamedYet = false;
int RecordedSync(int fd) {
  struct stat st {};
  fstat(fd, &st);
  Syncs.push_back(std::string(S_ISDIR(st.st_mode) ? "directory" : "file") +
                  (RenamedYet ? " after the rename" : " before the rename"));
  return fsync(fd);
}
void NoteRename(ReplaceStep step) {
  if (step == ReplaceStep::Renamed) RenamedYet = true;
}

TEST_F(ReplaceFileTest, TheFileIsSyncedBeforeTheRenameAndTheDirectoryAfter) {
  for (bool unnamed : {true, false}) {
    for (bool oldFile : {false, true}) {
      SCOPED_TRACE(std::string(oldFile ? "old file, " : "no old file, ") + WayName(unnamed));
      std::remove("map.svg");
      if (oldFile) WriteFile("map.svg", OldContent);
      Syncs.clear();
      RenamedYet = false;
      ReplaceCalls calls = CallsFor(unnamed);
      calls.sync = RecordedSync;
      calls.between = NoteRename;
      SetReplaceCalls(calls);
      ASSERT_EQ(ReplaceFile("map.svg", NewContent).error, 0);
      EXPECT_EQ(Syncs, (std::vector<std::string>{"file before the rename", "directory after the rename"}));
    }
  }
}

// UnlinkPendingTemporary removes the named temporary file of a
// replacement under way, which then fails at its rename and leaves the old
// file; with no replacement under way it removes nothing.
void UnlinkAfterWriting(ReplaceStep step) {
  if (step == ReplaceStep::Written) UnlinkPendingTemporary();
}

TEST_F(ReplaceFileTest, UnlinkPendingTemporaryRemovesOnlyTheFileUnderWay) {
  WriteFile("TAVO.DAT", OldContent);
  // Another replacement's file, under way: its writer holds it locked.
  WriteFile(".tavo-AbC123", "someone else's");
  const int writer = open(".tavo-AbC123", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(flock(writer, LOCK_EX), 0);
  UnlinkPendingTemporary();
  EXPECT_EQ(Listing(), (std::set<std::string>{"TAVO.DAT", ".tavo-AbC123"}));
  ASSERT_EQ(ReplaceFile("TAVO.DAT", NewContent).error, 0);
  UnlinkPendingTemporary();  // after a replacement has ended
  EXPECT_EQ(Listing(), (std::set<std::string>{"TAVO.DAT", ".tavo-AbC123"}));

  ReplaceCalls calls = CallsFor(false);
  calls.between = UnlinkAfterWriting;
  SetReplaceCalls(calls);
  WriteFile("TAVO.DAT", OldContent);
  const ReplaceResult r = ReplaceFile("TAVO.DAT", NewContent);
  EXPECT_EQ(r.error, ENOENT);
  EXPECT_EQ(r.stage, ReplaceStage::Rename);
  EXPECT_EQ(ReadFile("TAVO.DAT"), OldContent);
  EXPECT_EQ(Listing(), (std::set<std::string>{"TAVO.DAT", ".tavo-AbC123"}));
  close(writer);
}

// The temporary file of a replacement whose writer was killed (SIGKILL
// while it had a name) is removed by the next replacement in its
// directory, the named way and the unnamed way: a file of the temporary
// names, regular, this user's, that nobody holds locked.  Anything else is
// left: other names, a link or a directory of such a name, a file another
// writer holds locked, and (as root) another user's.
TEST_F(ReplaceFileTest, TheNextReplacementRemovesTheLeftoversOfAKilledOne) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    SetReplaceCalls(CallsFor(unnamed));
    for (const std::string& name : Listing()) std::filesystem::remove_all(name);
    WriteFile("TAVO.DAT", OldContent);
    WriteFile(".tavo-Left01", NewContent);  // a killed writer's
    WriteFile(".tavo-Held01", NewContent);  // a live writer's
    const int writer = open(".tavo-Held01", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(flock(writer, LOCK_EX), 0);
    const std::set<std::string> kept = {".tavo-Short",  ".tavo-TooLong1", ".tavo-Bad!01", "tavo-Left02",
                                        ".tavo-Link01", ".tavo-Dir001",   ".tavo-Held01", "TAVO.DAT"};
    for (const char* other : {".tavo-Short", ".tavo-TooLong1", ".tavo-Bad!01", "tavo-Left02"}) {
      WriteFile(other, "not a temporary file");
    }
    ASSERT_EQ(symlink("TAVO.DAT", ".tavo-Link01"), 0);
    ASSERT_TRUE(std::filesystem::create_directory(".tavo-Dir001"));
    std::set<std::string> expected = kept;
    if (geteuid() == 0) {
      WriteFile(".tavo-Theirs", NewContent);
      ASSERT_EQ(chown(".tavo-Theirs", 65534, 65534), 0);
      expected.insert(".tavo-Theirs");
    }
    ASSERT_EQ(ReplaceFile("TAVO.DAT", NewContent).error, 0);
    EXPECT_EQ(Listing(), expected);
    EXPECT_EQ(ReadFile("TAVO.DAT"), NewContent);
    close(writer);
    SetReplaceCalls(DefaultReplaceCalls());
  }
}

// A program that installs UnlinkPendingTemporaryOnSignals and is told to
// end in the middle of a replacement with a named temporary file ends by
// that signal and leaves the old file and nothing else.
int SignalToRaise = 0;
void RaiseAfterWriting(ReplaceStep step) {
  if (step == ReplaceStep::Written) raise(SignalToRaise);
}

// Right after the named temporary file is made, before anything else: a
// signal there finds the name already recorded for the handler, since the
// name is made with every signal held back.
int RaisingCreateTemp(char* nameTemplate) {
  const int fd = mkostemp(nameTemplate, O_CLOEXEC);
  raise(SignalToRaise);
  return fd;
}

// Every signal that ends the program, at two moments of a replacement with
// a named temporary file: the moment the file is made, and after its
// content is written.  The program ends by that signal and leaves the old
// file and nothing else.
TEST_F(ReplaceFileTest, AnEndingSignalLeavesNoTemporaryFile) {
  for (const bool atCreation : {true, false}) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGALRM, SIGQUIT, SIGXCPU, SIGUSR1, SIGRTMIN}) {
      SCOPED_TRACE(std::string(strsignal(sig)) + (atCreation ? " as the file is made" : " after writing"));
      WriteFile("map.svg", OldContent);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        signal(sig, SIG_DFL);
        UnlinkPendingTemporaryOnSignals();
        SignalToRaise = sig;
        ReplaceCalls calls = CallsFor(false);
        if (atCreation) {
          calls.createTemp = RaisingCreateTemp;
        } else {
          calls.between = RaiseAfterWriting;
        }
        SetReplaceCalls(calls);
        ReplaceFile("map.svg", NewContent);
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), sig);
      EXPECT_EQ(Listing(), std::set<std::string>{"map.svg"});
      EXPECT_EQ(ReadFile("map.svg"), OldContent);
    }
  }
}

// True while a process of the group runs: one whose /proc/PID/stat gives
// that group and a state other than zombie or dead.  An orphan killed with
// the group may stay a zombie for as long as nobody reaps it, which counts
// as gone: it can no longer rename anything.
bool GroupRuns(pid_t group) {
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return false;
  bool runs = false;
  while (const dirent* entry = readdir(proc)) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    // Read with plain calls: the process may end while it is read.
    const int fd = open(("/proc/" + pid + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char buffer[1024];
    const ssize_t n = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (n <= 0) continue;
    buffer[n] = '\0';
    const char* close = std::strrchr(buffer, ')');
    char state = 0;
    long parent = 0, processGroup = 0;
    if (close == nullptr || std::sscanf(close + 1, " %c %ld %ld", &state, &parent, &processGroup) != 3)
      continue;
    if (processGroup == group && state != 'Z' && state != 'X') runs = true;
  }
  closedir(proc);
  return runs;
}

// SIGKILL to the whole process group of a program that saves over and over
// (its helper that renames the new file into place dies with it), at
// random moments, both ways.  Afterwards the file is one of the two
// contents, whole, and at most one other file is left: the temporary file
// of the save that was killed, ".tavo-" and six characters, holding the new
// content whole (the unnamed way, killed between the link and the rename)
// or as far as it was written (the named way).  The next replacement in the
// directory removes it.
TEST_F(ReplaceFileTest, AKillOfTheProcessGroupLeavesAtMostALeftoverTheNextReplacementRemoves) {
  const int Kills = NativeOrEmulated(300, 30);
  const std::string contents[] = {OldContent, NewContent};
  std::mt19937 random(20270103);
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(WayName(unnamed));
    SetReplaceCalls(CallsFor(unnamed));
    WriteFile("TAVO.DAT", OldContent);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) ASSERT_EQ(ReplaceFile("TAVO.DAT", contents[i % 2]).error, 0);
    const long perSave =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
            .count() /
        5;
    std::uniform_int_distribution<long> delay(0, 3 * perSave + 50);
    int leftovers = 0;
    for (int run = 0; run < Kills; ++run) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        setpgid(0, 0);
        for (unsigned n = 0;; ++n) {
          if (ReplaceFile("TAVO.DAT", contents[n % 2]).error != 0) _exit(1);
        }
      }
      setpgid(child, child);
      usleep(static_cast<useconds_t>(delay(random)));
      ASSERT_EQ(killpg(child, SIGKILL), 0);
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child failed on its own: " << status;
      // Until no process of the group, the helper too, runs any more.
      for (int i = 0; i < 20000 && GroupRuns(child); ++i) usleep(100);
      std::set<std::string> names = Listing();
      ASSERT_EQ(names.count("TAVO.DAT"), 1u);
      const std::string now = ReadFile("TAVO.DAT");
      ASSERT_TRUE(now == OldContent || now == NewContent) << "after kill " << run << ": \"" << now << "\"";
      names.erase("TAVO.DAT");
      if (names.empty()) continue;
      ASSERT_EQ(names.size(), 1u) << "after kill " << run;
      const std::string left = *names.begin();
      ASSERT_EQ(left.size(), 12u) << left;
      ASSERT_EQ(left.rfind(".tavo-", 0), 0u) << left;
      const std::string held = ReadFile(left);
      if (unnamed) {
        ASSERT_TRUE(held == OldContent || held == NewContent) << "a partial leftover: \"" << held << "\"";
      } else {
        ASSERT_TRUE(OldContent.rfind(held, 0) == 0 || NewContent.rfind(held, 0) == 0) << held;
      }
      ++leftovers;
      ASSERT_EQ(ReplaceFile("TAVO.DAT", OldContent).error, 0);
      ASSERT_EQ(Listing(), std::set<std::string>{"TAVO.DAT"}) << "the next replacement left " << left;
    }
    std::cout << Kills << " kills of the process group the " << WayName(unnamed) << " way, at up to "
              << 3 * perSave + 50 << " us: " << leftovers
              << " temporary files left, each removed by the next\n";
    if (!unnamed) {
      EXPECT_GT(leftovers, 0);
    }
  }
}

}  // namespace
