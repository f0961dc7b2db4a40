#include "station/save.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/station_faults.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string OldContent = "  10.000   20.000";
const std::string NewContent = "  42.500   71.250";

std::vector<SaveStep> steps;
std::vector<std::string> contentAtStep;  // TAVO.DAT as it was at each step

void RecordStep(SaveStep step) {
  steps.push_back(step);
  contentAtStep.push_back(access("TAVO.DAT", F_OK) == 0 ? ReadFile("TAVO.DAT") : "<none>");
}

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(here_.Entered());
    steps.clear();
    contentAtStep.clear();
  }
  void TearDown() override { SetStationFileCalls(DefaultStationFileCalls()); }

  InsideTempDir here_{"tavo-station"};
};

// A failure at any step reports its errno, leaves TAVO.DAT as it was (or
// absent, when there was none) and leaves no temporary file behind, with
// an unnamed new file (O_TMPFILE) and with a named one.
TEST_F(SaveTest, AFailedStepLeavesThePreviousFileAndNoTemporary) {
  for (bool unnamed : {true, false}) {
    for (bool hadFile : {true, false}) {
      for (const StationFault& f : StationFaults) {
        SCOPED_TRACE(std::string(f.name) + (hadFile ? ", previous file" : ", no previous file") +
                     (unnamed ? ", unnamed" : ", named"));
        std::remove("TAVO.DAT");
        if (hadFile) WriteFile("TAVO.DAT", OldContent);
        InjectStationFault(f, unnamed);
        const bool notCalled = f.NotCalled(unnamed, hadFile);

        EXPECT_EQ(SaveStationFile(NewContent), notCalled ? 0 : f.wantErr);

        if (notCalled) {
          EXPECT_EQ(Listing(), std::set<std::string>{"TAVO.DAT"});
          EXPECT_EQ(ReadFile("TAVO.DAT"), NewContent);
        } else if (hadFile) {
          EXPECT_EQ(Listing(), std::set<std::string>{"TAVO.DAT"});
          EXPECT_EQ(ReadFile("TAVO.DAT"), OldContent);
        } else {
          EXPECT_EQ(Listing(), std::set<std::string>{});
        }
      }
    }
  }
}

TEST_F(SaveTest, ReplacesTheFileWithExactlyTheContent) {
  WriteFile("TAVO.DAT", OldContent + "\r\nsomething longer on a second line\r\n");
  EXPECT_EQ(SaveStationFile(NewContent), 0);
  EXPECT_EQ(Listing(), std::set<std::string>{"TAVO.DAT"});
  EXPECT_EQ(ReadFile("TAVO.DAT"), NewContent);
}

TEST_F(SaveTest, ShortAndInterruptedWritesAreContinued) {
  station_faults::writeCalls = 0;
  StationFileCalls calls = DefaultStationFileCalls();
  calls.write = station_faults::ThreeAtATime;
  SetStationFileCalls(calls);
  EXPECT_EQ(SaveStationFile(NewContent), 0);
  EXPECT_EQ(ReadFile("TAVO.DAT"), NewContent);
  EXPECT_GE(station_faults::writeCalls, 7);  // 17 bytes, 3 at a time, one interruption
}

// Between every two steps TAVO.DAT is the old complete file, until the
// rename makes it the new one.
TEST_F(SaveTest, TheFileIsOldOrNewAtEveryStep) {
  WriteFile("TAVO.DAT", OldContent);
  StationFileCalls calls = DefaultStationFileCalls();
  calls.between = RecordStep;
  SetStationFileCalls(calls);
  ASSERT_EQ(SaveStationFile(NewContent), 0);
  EXPECT_EQ(steps, (std::vector<SaveStep>{SaveStep::Created, SaveStep::Written, SaveStep::Synced,
                                          SaveStep::Closed, SaveStep::Renamed}));
  EXPECT_EQ(contentAtStep,
            (std::vector<std::string>{OldContent, OldContent, OldContent, OldContent, NewContent}));
}

// A real failure, no fake: TAVO.DAT is a directory with something in it,
// so the rename cannot replace it (even for root).
TEST_F(SaveTest, ADirectoryInTheWayIsLeftAsItWas) {
  ASSERT_EQ(mkdir("TAVO.DAT", 0755), 0);
  WriteFile("TAVO.DAT/inside", "x");
  int err = SaveStationFile(NewContent);
  EXPECT_TRUE(err == EISDIR || err == ENOTEMPTY || err == EEXIST) << err;
  EXPECT_EQ(Listing(), std::set<std::string>{"TAVO.DAT"});
  EXPECT_EQ(ReadFile("TAVO.DAT/inside"), "x");
}

// The saved file gets the mode of a newly created file, not the owner-only
// mode of a temporary one.
TEST_F(SaveTest, TheFileHasTheModeOfANewFile) {
  mode_t old = umask(022);
  int err = SaveStationFile(NewContent);
  umask(old);
  ASSERT_EQ(err, 0);
  struct stat st;
  ASSERT_EQ(stat("TAVO.DAT", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// The new file keeps the permission bits of the one it replaces, and a file
// that the user may not write is not replaced.  The files belong to the
// user running the test; for root, which may write any file, a file
// without a single write bit is the read-only one, so every case below
// holds for root and for any other user alike.
TEST_F(SaveTest, TheOldFilesModeIsKeptAndAReadOnlyFileIsNotReplaced) {
  struct Case {
    mode_t mode;
    int wantErr;
  };
  const Case cases[] = {
      {0600, 0},      {0640, 0},      {0644, 0},      {0664, 0},      {0200, 0},      {0620, 0},
      {0444, EACCES}, {0400, EACCES}, {0440, EACCES}, {0555, EACCES}, {0000, EACCES},
  };
  const mode_t oldMask = umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode));
    std::remove("TAVO.DAT");
    WriteFile("TAVO.DAT", OldContent);
    ASSERT_EQ(chmod("TAVO.DAT", c.mode), 0);

    EXPECT_EQ(SaveStationFile(NewContent), c.wantErr);

    struct stat st;
    ASSERT_EQ(stat("TAVO.DAT", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(Listing(), std::set<std::string>{"TAVO.DAT"});
    chmod("TAVO.DAT", 0600);
    EXPECT_EQ(ReadFile("TAVO.DAT"), c.wantErr == 0 ? NewContent : OldContent);
  }
  umask(oldMask);
}

// A file the user may not write by its owner and mode, in a directory the
// user may write: a rename alone would replace it.  Needs root, to make a
// file of another user and to become that user in a child process.
TEST_F(SaveTest, AnotherUsersFileIsNotReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand the file to another user";
  constexpr uid_t Nobody = 65534;
  WriteFile("TAVO.DAT", OldContent);
  ASSERT_EQ(chmod("TAVO.DAT", 0644), 0);  // root's file, others may read only
  ASSERT_EQ(chmod(".", 0777), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(Nobody) != 0 || setuid(Nobody) != 0) _exit(100);
    _exit(SaveStationFile(NewContent));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), EACCES);
  EXPECT_EQ(ReadFile("TAVO.DAT"), OldContent);
  EXPECT_EQ(Listing(), std::set<std::string>{"TAVO.DAT"});
}

// A symbolic link named TAVO.DAT is replaced by a regular file, with the
// permission bits of the file it points to (a private 0600 stays private),
// or for a dangling link the mode of a new file; what it points to is never
// written, even when missing.  A link to a read-only file is refused as
// that file itself is (for root too: no write bit at all), and stays a
// link.  A hard link keeps the old content.
TEST_F(SaveTest, LinksAreReplacedAndNeverFollowed) {
  struct Case {
    const char* name;
    mode_t targetMode;  // 0: no target
    mode_t savedMode;
    int wantErr;
  };
  const Case cases[] = {{"link to a private file", 0600, 0600, 0},
                        {"link to a file others may write", 0666, 0666, 0},
                        {"link to a read-only file", 0444, 0, EACCES},
                        {"link to a file nobody may write", 0500, 0, EACCES},
                        {"dangling link", 0, 0644, 0}};
  const mode_t oldMask = umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove("TAVO.DAT");
    std::remove("target");
    if (c.targetMode != 0) {
      WriteFile("target", OldContent);
      ASSERT_EQ(chmod("target", c.targetMode), 0);
    }
    ASSERT_EQ(symlink("target", "TAVO.DAT"), 0);

    EXPECT_EQ(SaveStationFile(NewContent), c.wantErr);

    struct stat st;
    ASSERT_EQ(lstat("TAVO.DAT", &st), 0);
    if (c.wantErr == 0) {
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 07777, c.savedMode);
      EXPECT_EQ(ReadFile("TAVO.DAT"), NewContent);
    } else {
      EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
    if (c.targetMode != 0) {
      ASSERT_EQ(stat("target", &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.targetMode);
      chmod("target", 0600);
      EXPECT_EQ(ReadFile("target"), OldContent);
      EXPECT_EQ(Listing(), (std::set<std::string>{"TAVO.DAT", "target"}));
    } else {
      EXPECT_EQ(Listing(), std::set<std::string>{"TAVO.DAT"});
    }
  }
  umask(oldMask);

  std::remove("TAVO.DAT");
  std::remove("target");
  WriteFile("TAVO.DAT", OldContent);
  ASSERT_EQ(link("TAVO.DAT", "other"), 0);
  EXPECT_EQ(SaveStationFile(NewContent), 0);
  EXPECT_EQ(ReadFile("TAVO.DAT"), NewContent);
  EXPECT_EQ(ReadFile("other"), OldContent);
}

// SIGKILL at random moments of saves: a child saves TAVO.DAT over and
// over, each time the other of two contents, and is killed after a random
// delay of up to three times what one save takes.  After every kill TAVO.DAT
// is one of the two contents, whole, and nothing else is in the directory:
// the new file has no name until it is complete (O_TMPFILE).  200 kills.
TEST_F(SaveTest, KilledAtRandomMomentsASaveLeavesNoTemporaryAndNoPartialFile) {
  ASSERT_TRUE(UnnamedFilesWork(".")) << "the test directory's file system has no O_TMPFILE";
  constexpr int Kills = 200;
  const std::string contents[] = {OldContent, NewContent};
  // The delays span about three saves, however long the disk takes for one.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i) ASSERT_EQ(SaveStationFile(contents[i % 2]), 0);
  const auto perSave =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / 5;
  std::mt19937 random(20261222);
  std::uniform_int_distribution<long> delayMicroseconds(0, 3 * perSave.count());
  int seen[2] = {0, 0};
  int savesDone = 0;  // by all children together, from their pipe
  for (int run = 0; run < Kills; ++run) {
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(done[0]);
      for (unsigned n = 0;; ++n) {
        if (SaveStationFile(contents[n % 2]) != 0) _exit(1);
        const char one = 1;
        if (write(done[1], &one, 1) != 1) _exit(2);
      }
    }
    close(done[1]);
    usleep(static_cast<useconds_t>(delayMicroseconds(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child failed on its own: " << status;
    char buffer[4096];
    for (ssize_t n; (n = read(done[0], buffer, sizeof buffer)) > 0;) savesDone += static_cast<int>(n);
    close(done[0]);

    // The killed save's helper may still be renaming (tests/support/temp_dir.h).
    ASSERT_EQ(SettledListing(), std::set<std::string>{"TAVO.DAT"}) << "after kill " << run;
    const std::string now = ReadFile("TAVO.DAT");
    ASSERT_TRUE(now == OldContent || now == NewContent) << "after kill " << run << ": \"" << now << "\"";
    ++seen[now == NewContent ? 1 : 0];
  }
  std::cout << Kills << " kills at up to " << 3 * perSave.count() << " us, " << savesDone
            << " saves completed between them; TAVO.DAT afterwards " << seen[0]
            << " times the first content, " << seen[1] << " times the second\n";
  // Kills landed at different points of the saves, not all at one.
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);
}

}  // namespace
