// Faults and signals, end to end: the built program in a pseudo-terminal,
// ended by signals where it waits, killed in the middle of a save, and
// resized while a form waits for an answer.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// tavo with a save that stops itself at a given step, from the build system.
constexpr const char* TavoHoldSavePath = TAVO_HOLD_SAVE_EXECUTABLE;

constexpr const char* OldStation = "  10.000   20.000";
constexpr const char* NewStation = "  42.500   71.250";
constexpr const char* LatitudeHint =
    "    North latitude is positive, South is negative.  [enter zeros to quit]";

// Key 4's first form, with "41" typed at the latitude degrees and no Enter.
bool ReachHalfTypedForm(PtySession& tavo) {
  tavo.SendKeys("4");
  if (!tavo.WaitForText(12, "Latitude degrees:")) return false;
  tavo.SendKeys("41");
  return tavo.WaitUntil(
      [&] { return tavo.RowText(12) == "Latitude degrees: 41" && tavo.CursorColumn() == 21; });
}

// Key 3's report, waiting for a key.
bool ReachResultPause(PtySession& tavo) {
  tavo.SendKeys("3");
  if (!tavo.WaitForText(10, "   Enter first")) return false;
  tavo.SendKeys("FN31PR\r");
  if (!tavo.WaitForText(12, "   Enter second")) return false;
  tavo.SendKeys("JO01AA\r");
  return tavo.WaitForText(16, Pause);
}

// Key 7 up to its save question, answered with Y, for the new station.
bool SaveNewStation(PtySession& tavo) {
  if (!tavo.WaitForText(15, "Do you want to change these values?")) return false;
  tavo.SendKeys("y");
  if (!tavo.WaitForText(10, "Your location")) return false;
  tavo.SendKeys("42\r30\r0\r71\r15\r0\r");
  if (!tavo.WaitForText(0, "Do you want to save these values? [Y/N]")) return false;
  tavo.SendKeys("y");
  return true;
}

}  // namespace

// A TAVO.DAT that is no regular file is one that cannot be opened: the
// first-run messages come at once (a FIFO with no writer does not hold the
// open, a device is not read at all), and the run ends as the user says.
TEST(StationFileE2eTest, AFifoOrADeviceAsTheStationFileIsTakenAsMissing) {
  struct Case {
    const char* name;
    bool (*make)(const fs::path& file);
  } cases[] = {
      {"FIFO", [](const fs::path& file) { return mkfifo(file.c_str(), 0644) == 0; }},
      {"symbolic link to /dev/zero",
       [](const fs::path& file) { return symlink("/dev/zero", file.c_str()) == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir place("tavo-e2e");
    ASSERT_TRUE(place.Made());
    const fs::path& dir = place.Path();
    ASSERT_TRUE(c.make(dir / "TAVO.DAT"));
    PtyOptions options;
    options.workDir = dir.string();
    {
      PtySession tavo{TavoPath, options};
      ASSERT_TRUE(tavo.WaitForText(15, "Press Y to run Setup or any Other key to quit")) << tavo.ScreenText();
      EXPECT_EQ(tavo.RowText(14), "You need to set up your current station location.");
      tavo.SendKeys("n");
      ExitResult result = tavo.WaitExit();
      ASSERT_TRUE(result.ended) << "still running";
      EXPECT_FALSE(result.bySignal);
      EXPECT_EQ(result.status, 0);
      std::string why;
      EXPECT_TRUE(tavo.TerminalRestored(&why)) << why;
    }
    struct stat info;
    EXPECT_EQ(lstat((dir / "TAVO.DAT").c_str(), &info), 0);
    EXPECT_FALSE(S_ISREG(info.st_mode)) << "TAVO.DAT was replaced";
  }
}

// A save that fails stays on the terminal, with the pause under it, until
// a key is pressed; here from key 7 (the first run is in
// commands_e2e_test).  The menu follows, and the file and its directory
// are as they were: a read-only TAVO.DAT is not replaced, and with no room
// for any file (ulimit -f 0) the save's write goes past the limit and
// fails with "File too large" instead of ending the run by SIGXFSZ.
TEST(SaveFailureE2eTest, AFailedSaveIsShownUntilAKeyAndLeavesTheFileAsItWas) {
  constexpr fs::perms ReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  struct Case {
    const char* name;
    fs::perms mode;           // TAVO.DAT's permission bits
    long long fileSizeLimit;  // RLIMIT_FSIZE; negative: none
    const char* message;
  } cases[] = {
      {"read-only TAVO.DAT", ReadOnly, -1, "Could not save TAVO.DAT: Permission denied"},
      {"ulimit -f 0", ReadOnly | fs::perms::owner_write, 0, "Could not save TAVO.DAT: File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir place("tavo-e2e");
    ASSERT_TRUE(place.Made());
    const fs::path& dir = place.Path();
    WriteFile(dir / "TAVO.DAT", OldStation);
    fs::permissions(dir / "TAVO.DAT", c.mode);
    PtyOptions options;
    options.workDir = dir.string();
    options.fileSizeLimit = c.fileSizeLimit;
    {
      PtySession tavo{TavoPath, options};
      ASSERT_TRUE(WaitForMenu(tavo)) << tavo.ScreenText();
      tavo.SendKeys("7");
      ASSERT_TRUE(SaveNewStation(tavo)) << tavo.ScreenText();
      ASSERT_TRUE(tavo.WaitForText(0, Pause)) << tavo.ScreenText();
      const int row = tavo.CursorRow() - 3;  // the message, a blank row, the pause, the cursor
      EXPECT_EQ(tavo.RowText(row), c.message) << tavo.ScreenText();
      EXPECT_EQ(tavo.RowText(row + 2), Pause);
      EXPECT_EQ(tavo.ScreenText().find("Your choice:"), std::string::npos) << "the menu came without a key";
      tavo.SendKeys("x");
      ASSERT_TRUE(WaitForMenu(tavo)) << tavo.ScreenText();
      tavo.SendKeys("\x1b");
      ExitResult result = tavo.WaitExit();
      ASSERT_TRUE(result.ended);
      EXPECT_FALSE(result.bySignal) << "ended by signal " << result.status;
      EXPECT_EQ(result.status, 0);
    }
    EXPECT_EQ(ReadFile(dir / "TAVO.DAT"), OldStation);
    EXPECT_EQ(fs::status(dir / "TAVO.DAT").permissions() & fs::perms::all, c.mode);
    for (const auto& entry : fs::directory_iterator(dir)) {
      EXPECT_EQ(entry.path().filename(), "TAVO.DAT") << "left behind";
    }
  }
}

// Every signal at every place where the program waits for the user.  At the
// menu the same is covered by menu_e2e_test.  SIGINT is a break: "^C" and
// status 255; SIGTERM and SIGHUP end the process by that signal.  Either
// way the terminal is back in its normal mode.
TEST(SignalE2eTest, EachSignalWhereverTheProgramWaits) {
  struct Place {
    const char* name;
    bool (*reach)(PtySession&);
  } places[] = {
      {"entry form, half-typed answer", ReachHalfTypedForm},
      {"result pause", ReachResultPause},
  };
  for (const Place& place : places) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
      SCOPED_TRACE(std::string(place.name) + ", signal " + std::to_string(sig));
      PtySession tavo{TavoPath, WithStation()};
      ASSERT_TRUE(WaitForMenu(tavo)) << tavo.ScreenText();
      ASSERT_TRUE(place.reach(tavo)) << tavo.ScreenText();
      tavo.SendSignal(sig);
      ExitResult result = tavo.WaitExit();
      ASSERT_TRUE(result.ended) << "still running";
      if (sig == SIGINT) {
        EXPECT_FALSE(result.bySignal);
        EXPECT_EQ(result.status, 255);
        EXPECT_TRUE(tavo.WaitForText(0, "^C")) << tavo.ScreenText();
      } else {
        EXPECT_TRUE(result.bySignal);
        EXPECT_EQ(result.status, sig);
      }
      std::string why;
      EXPECT_TRUE(tavo.TerminalRestored(&why)) << why;
    }
  }
}

// tavo_hold_save stops itself at one step of the station save; the test
// kills it there with SIGKILL.  TAVO.DAT is then the old file up to the
// rename and the new one after it, complete either way, and nothing else
// is left: the new file has no name until it is complete (O_TMPFILE).  On
// a file system without O_TMPFILE a kill before the rename leaves the
// named temporary file (nothing can remove it after SIGKILL); that is
// checked then instead, since it shows where the save stood.
TEST(SaveKillE2eTest, AKillAtAnyStepLeavesTheOldFileOrTheNewOne) {
  struct Case {
    const char* step;
    const char* station;      // TAVO.DAT afterwards
    const char* tempContent;  // a named temporary file left behind; nullptr: none
  } cases[] = {
      {"Created", OldStation, ""},        {"Written", OldStation, NewStation},
      {"Synced", OldStation, NewStation}, {"Closed", OldStation, NewStation},
      {"Renamed", NewStation, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    PtyOptions options = WithStation(OldStation);
    options.arguments = {c.step};
    PtySession tavo{TavoHoldSavePath, options};
    ASSERT_TRUE(WaitForMenu(tavo)) << tavo.ScreenText();
    tavo.SendKeys("7");
    ASSERT_TRUE(tavo.WaitForText(15, "Do you want to change these values?")) << tavo.ScreenText();
    ASSERT_EQ(tavo.RowText(11), "Latitude:     10.000\u00B0  North");
    tavo.SendKeys("y");
    ASSERT_TRUE(tavo.WaitForText(10, "Your location")) << tavo.ScreenText();
    tavo.SendKeys("42\r30\r0\r71\r15\r0\r");
    ASSERT_TRUE(tavo.WaitForText(0, "Do you want to save these values? [Y/N]")) << tavo.ScreenText();
    tavo.SendKeys("y");
    ASSERT_TRUE(tavo.WaitStopped()) << "not stopped in the save\n" << tavo.ScreenText();
    tavo.SendSignal(SIGKILL);
    ExitResult result = tavo.WaitExit();
    ASSERT_TRUE(result.ended);
    EXPECT_TRUE(result.bySignal);
    EXPECT_EQ(result.status, SIGKILL);
    EXPECT_EQ(tavo.CountInOutput("Saved"), 0) << "the save went on past the stop";

    const fs::path dir = tavo.WorkDir();
    EXPECT_EQ(ReadFile(dir / "TAVO.DAT"), c.station);
    std::vector<fs::path> temps;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().filename() != "TAVO.DAT") temps.push_back(entry.path());
    }
    if (c.tempContent == nullptr || UnnamedFilesWork(dir)) {
      EXPECT_TRUE(temps.empty()) << temps.front();
    } else {
      ASSERT_EQ(temps.size(), 1u);
      EXPECT_EQ(temps[0].filename().string().rfind(".tavo-", 0), 0u) << temps[0];
      EXPECT_EQ(ReadFile(temps[0]), c.tempContent);
    }
  }
}

// A signal in the middle of a save whose temporary file has a name (a file
// system without unnamed files): one that ends the program at once removes
// that file in its handler before the terminal is restored, and TAVO.DAT
// stays the old one; SIGTERM, SIGHUP and SIGINT end the run at its next
// step, once the save is complete.  Nothing is left behind either way.
TEST(SaveKillE2eTest, ASignalDuringASaveLeavesNoTemporaryFile) {
  struct Case {
    int sig;
    const char* station;  // TAVO.DAT afterwards
    int status;           // how the run ends: by the signal, or 255 after a break
  } cases[] = {
      {SIGQUIT, OldStation, SIGQUIT}, {SIGPIPE, OldStation, SIGPIPE},   {SIGUSR1, OldStation, SIGUSR1},
      {SIGXCPU, OldStation, SIGXCPU}, {SIGRTMIN, OldStation, SIGRTMIN}, {SIGTERM, NewStation, SIGTERM},
      {SIGHUP, NewStation, SIGHUP},   {SIGINT, NewStation, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.sig));
    PtyOptions options = WithStation(OldStation);
    options.arguments = {"Written", "named"};
    PtySession tavo{TavoHoldSavePath, options};
    ASSERT_TRUE(WaitForMenu(tavo)) << tavo.ScreenText();
    tavo.SendKeys("7");
    ASSERT_TRUE(SaveNewStation(tavo)) << tavo.ScreenText();
    ASSERT_TRUE(tavo.WaitStopped()) << "not stopped in the save\n" << tavo.ScreenText();
    const fs::path dir = tavo.WorkDir();
    auto others = [&] {
      std::vector<fs::path> found;
      for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename() != "TAVO.DAT") found.push_back(entry.path());
      }
      return found;
    };
    ASSERT_EQ(others().size(), 1u) << "the save has no named temporary file";
    tavo.SendSignal(c.sig);
    tavo.SendSignal(SIGCONT);
    ExitResult result = tavo.WaitExit();
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.bySignal, c.sig != SIGINT);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(ReadFile(dir / "TAVO.DAT"), c.station);
    const std::vector<fs::path> left = others();
    EXPECT_TRUE(left.empty()) << left.front();
    std::string why;
    EXPECT_TRUE(tavo.TerminalRestored(&why)) << why;
  }
}

// A resize while key 4's form waits with "41" half typed: larger, then too
// small (the size message), then 80x25 again.  The form comes back whole,
// cursor and half-typed answer included, and the answer still counts: the
// report equals the one of a run that was never resized.
TEST(ResizeE2eTest, AFormWaitingWithAHalfTypedAnswerSurvivesResizes) {
  const std::string rest = "\r33\r0\r72\r37\r0\r48\r52\r0\r-2\r21\r0\r";

  PtySession reference{TavoPath, WithStation()};
  ASSERT_TRUE(WaitForMenu(reference)) << reference.ScreenText();
  ASSERT_TRUE(ReachHalfTypedForm(reference)) << reference.ScreenText();
  reference.SendKeys(rest);
  ASSERT_TRUE(reference.WaitForText(16, Pause)) << reference.ScreenText();
  ASSERT_EQ(reference.RowText(10), " From grid FN31qn to grid JN18eu");

  PtySession tavo{TavoPath, WithStation()};
  ASSERT_TRUE(WaitForMenu(tavo)) << tavo.ScreenText();
  ASSERT_TRUE(ReachHalfTypedForm(tavo)) << tavo.ScreenText();
  auto formIsWhole = [&] {
    return tavo.RowText(10) == std::string(34, ' ') + "Location #1" &&
           tavo.RowText(12) == "Latitude degrees: 41" && tavo.RowText(25) == LatitudeHint &&
           tavo.RowText(1).empty() && tavo.RowText(20).empty() && tavo.CursorRow() == 12 &&
           tavo.CursorColumn() == 21;
  };
  ASSERT_TRUE(formIsWhole()) << tavo.ScreenText();

  // Scribble on the emulator behind the program's back (the cursor is saved
  // and restored): only a redraw of the whole screen removes it.
  tavo.Scribble(
      "\x1b"
      "7\x1b[20;10Hscribble\x1b"
      "8");
  tavo.Resize(100, 30);
  EXPECT_TRUE(tavo.WaitUntil(formIsWhole)) << tavo.ScreenText();
  EXPECT_TRUE(tavo.Bold(35, 10)) << "the title is no longer bright";

  tavo.Resize(70, 20);
  ASSERT_TRUE(tavo.WaitForText(0, "tavo needs a terminal of at least 80x24; this one is 70x20."))
      << tavo.ScreenText();

  tavo.Resize(80, 25);
  EXPECT_TRUE(tavo.WaitUntil(formIsWhole)) << tavo.ScreenText();
  EXPECT_EQ(tavo.ScreenText().find("tavo needs"), std::string::npos) << tavo.ScreenText();
  EXPECT_TRUE(tavo.Bold(35, 10)) << "the title is no longer bright";

  tavo.SendKeys(rest);
  ASSERT_TRUE(tavo.WaitForText(16, Pause)) << tavo.ScreenText();
  for (int row = 10; row <= 16; ++row) {
    EXPECT_EQ(tavo.RowText(row), reference.RowText(row)) << "row " << row;
  }
  tavo.SendKeys("x");
  ASSERT_TRUE(tavo.WaitForText(10, "Location #1")) << tavo.ScreenText();
  tavo.SendKeys("0\r0\r0\r");
  ASSERT_TRUE(WaitForMenu(tavo)) << tavo.ScreenText();
  tavo.SendKeys("\x1b");
  ExitResult result = tavo.WaitExit();
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.status, 0);
}
