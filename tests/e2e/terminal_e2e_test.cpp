// The terminal, end to end: every screen in a window of 24 rows, terminal
// types that cannot be used, the signals that end the program, and a
// terminal that goes away.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/keymap.h"
#include "tests/e2e/pty_session.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The console test program that moves a 24-row view, from the build system.
constexpr const char* ViewRowsPath = VIEW_ROWS_EXECUTABLE;

// One screen the program waits on: the keys that lead to it, a text the
// 25-row screen shows then (row 0: any row), and which of its rows the
// 24-row window shows from: 1 (rows 1-24) or 2 (rows 2-25).  The row left
// out is blank, unless it holds text that scrolled off the top.
struct Screen {
  const char* name;
  std::string keys;
  int readyRow;
  const char* readyText;
  int first;
  bool droppedHoldsOldText = false;
};

// Where the 24-row window differs from rows first..first+23 of the 25-row
// screen, text, bold or cursor; empty when it does not.
std::string ViewMismatch(const PtySession& full, const PtySession& small, int first) {
  std::string why;
  for (int row = 1; row <= 24; ++row) {
    int fullRow = row + first - 1;
    if (small.RowText(row) != full.RowText(fullRow)) {
      why += "row " + std::to_string(row) + " is \"" + small.RowText(row) + "\", not \"" +
             full.RowText(fullRow) + "\"\n";
      continue;
    }
    for (int column = 1; column <= 80; ++column) {
      if (small.Bold(column, row) != full.Bold(column, fullRow)) {
        why += "row " + std::to_string(row) + " column " + std::to_string(column) + ": bold differs\n";
        break;
      }
    }
  }
  if (small.CursorColumn() != full.CursorColumn() || small.CursorRow() != full.CursorRow() - (first - 1)) {
    why +=
        "cursor at " + std::to_string(small.CursorColumn()) + "," + std::to_string(small.CursorRow()) + "\n";
  }
  return why;
}

// The same keys to tavo in an 80x25 and an 80x24 window, each screen
// compared, and Esc at the end.  Each runs in a fresh directory that
// prepare, when given, fills first.
void CheckEveryScreen(const PtyOptions& options, const std::vector<Screen>& screens,
                      void (*prepare)(const fs::path& dir) = nullptr) {
  const TempDir fullDir("tavo-e2e");
  const TempDir smallDir("tavo-e2e");
  ASSERT_TRUE(fullDir.Made() && smallDir.Made());
  if (prepare != nullptr) {
    prepare(fullDir.Path());
    prepare(smallDir.Path());
  }
  PtyOptions fullOptions = options;
  fullOptions.rows = 25;
  fullOptions.workDir = fullDir.Path().string();
  PtyOptions smallOptions = options;
  smallOptions.rows = 24;
  smallOptions.workDir = smallDir.Path().string();
  PtySession full{TavoPath, fullOptions};
  PtySession small{TavoPath, smallOptions};
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    full.SendKeys(screen.keys);
    small.SendKeys(screen.keys);
    // Both run on until the 25-row screen shows the text and the other
    // matches it.
    std::string why;
    auto deadline = std::chrono::steady_clock::now() + DefaultTimeout;
    for (;;) {
      bool ready = screen.readyRow > 0
                       ? full.RowText(screen.readyRow).find(screen.readyText) != std::string::npos
                       : full.ScreenText().find(screen.readyText) != std::string::npos;
      why = ready ? ViewMismatch(full, small, screen.first) : "not ready";
      if (why.empty() || std::chrono::steady_clock::now() > deadline) break;
      full.Pump(std::chrono::milliseconds(1));
      small.Pump(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(why, "") << "80x24:\n" << small.ScreenText() << "\n80x25:\n" << full.ScreenText();
    if (!screen.droppedHoldsOldText) {
      EXPECT_EQ(full.RowText(screen.first == 1 ? 25 : 1), "") << full.ScreenText();
    }
  }
  full.SendKeys("\x1b");
  small.SendKeys("\x1b");
  EXPECT_EQ(full.WaitExit().status, 0);
  ExitResult result = small.WaitExit();
  EXPECT_TRUE(result.ended && !result.bySignal && result.status == 0);
  std::string why;
  EXPECT_TRUE(small.TerminalRestored(&why)) << why;
}

std::string Answers(int count) {
  std::string keys;
  for (int i = 1; i <= count; ++i) keys += "Q" + std::to_string(10 + i) + "\r";
  return keys;
}

}  // namespace

TEST(SmallWindowE2eTest, EveryCommandScreenShowsWholeIn80x24) {
  const std::vector<Screen> screens = {
      {"title and menu", "", 22, Prompt, 1},
      {"key 1 form", "1", 10, GridPrompt, 2},
      {"key 1 report", "FN31PR\r", 16, Pause, 2},
      {"key 1 form again", "x", 10, GridPrompt, 2},
      // Twelve wrong answers scroll the form: its first rows go off the top.
      {"key 1 form scrolled", Answers(12), 23, "Q22", 2, true},
      {"menu after key 1", "0\r", 22, Prompt, 1},
      {"key 2 form, latitude hint", "2", 25, "North latitude is positive", 2},
      {"key 2 form, longitude hint", "41\r43\r45\r72\r42\r", 25, "West longitude is positive", 2},
      {"key 2 report", "30\r", 16, Pause, 2},
      {"key 2 form again", "x", 25, "North latitude is positive", 2},
      {"menu after key 2", "0\r0\r0\r", 22, Prompt, 1},
      {"key 3 first square", "3", 10, "   Enter first", 2},
      {"key 3 second square", "FN31PR\r", 12, "   Enter second", 2},
      {"key 3 report", "JO01AA\r", 16, Pause, 2},
      {"key 3 first square again", "x", 10, "   Enter first", 2},
      {"menu after key 3", "0\r", 22, Prompt, 1},
      {"key 4 first point", "4", 10, "Location #1", 2},
      {"key 4 second point", "41\r0\r0\r72\r0\r0\r", 10, "Location #2", 2},
      {"key 4 report", "51\r30\r0\r0\r10\r0\r", 16, Pause, 2},
      {"key 4 first point again", "x", 10, "Location #1", 2},
      {"menu after key 4", "0\r0\r0\r", 22, Prompt, 1},
      {"key 5 form", "5", 10, "Location?", 2},
      {"key 5 result", "41\r43\r45\r72\r42\r30\r", 24, Pause, 2},
      {"key 5 form again", "x", 10, "Location?", 2},
      {"menu after key 5", "0\r0\r0\r", 22, Prompt, 1},
      {"key 6 form", "6", 10, GridPrompt, 2},
      {"key 6 result", "FN31PR\r", 15, Pause, 2},
      {"key 6 form again", "x", 10, GridPrompt, 2},
      {"menu after key 6", "0\r", 22, Prompt, 1},
      {"key 7 station", "7", 15, "Do you want to change these values?", 2},
      {"key 7 new location", "y", 10, "Your location", 2},
      {"key 7 save question", "42\r30\r0\r71\r15\r0\r", 0, "Do you want to save these values? [Y/N]", 2},
      {"menu after key 7", "n", 22, Prompt, 1},
  };
  CheckEveryScreen(WithStation(), screens);
}

TEST(SmallWindowE2eTest, TheFirstRunShowsWholeIn80x24) {
  const std::vector<Screen> screens = {
      {"first-run offer", "", 15, "Press Y to run Setup or any Other key to quit", 1},
      {"station", "y", 15, "Do you want to change these values?", 2},
      {"new location", "y", 10, "Your location", 2},
      {"save question", "42\r30\r0\r71\r15\r0\r", 0, "Do you want to save these values? [Y/N]", 2},
      // "Saved", and the menu below it without a clear, the cursor on row 25:
      // the title scrolled off, the first rows hold the old form.
      {"menu after the save", "y", 24, Prompt, 2, true},
  };
  CheckEveryScreen(PtyOptions{}, screens);
}

// A save that fails shows its message with the pause under it.
TEST(SmallWindowE2eTest, AFailedSaveShowsWholeIn80x24) {
  const std::vector<Screen> screens = {
      {"menu", "", 22, Prompt, 1},
      {"station", "7", 15, "Do you want to change these values?", 2},
      {"new location", "y", 10, "Your location", 2},
      {"save question", "42\r30\r0\r71\r15\r0\r", 0, "Do you want to save these values? [Y/N]", 2},
      {"the failure and the pause", "y", 0, Pause, 2, true},
      {"menu after the failure", "x", 22, Prompt, 1},
  };
  CheckEveryScreen(PtyOptions{}, screens, [](const fs::path& dir) {
    WriteFile(dir / "TAVO.DAT", StoredStation);
    fs::permissions(dir / "TAVO.DAT", fs::perms::owner_read);
  });
}

// The view moves by one row when both ends of the screen come to hold text,
// and back when the last row is blank again: the terminal scrolls what it
// shows instead of getting every row again.
TEST(SmallWindowE2eTest, AMovingViewScrollsTheTerminal) {
  PtyOptions options;
  options.rows = 24;
  PtySession rows{ViewRowsPath, options};
  auto showsFrom = [&](int first) {
    for (int row = 1; row <= 24; ++row) {
      if (rows.RowText(row) != "row " + std::to_string(row + first - 1)) return false;
    }
    return true;
  };
  ASSERT_TRUE(rows.WaitUntil([&] { return showsFrom(1) && rows.CursorRow() == 24; })) << rows.ScreenText();

  std::size_t before = rows.BytesReceived();
  rows.SendKeys("x");
  ASSERT_TRUE(rows.WaitUntil([&] { return showsFrom(2) && rows.CursorRow() == 24; })) << rows.ScreenText();
  // Sending the 23 rows that moved again would take well over 100 bytes.
  EXPECT_LT(rows.BytesReceived() - before, 40u) << rows.Output().substr(before);

  before = rows.BytesReceived();
  rows.SendKeys("x");
  ASSERT_TRUE(rows.WaitUntil([&] {
    return showsFrom(1) && rows.CursorRow() == 1 && rows.CursorColumn() == 1;
  })) << rows.ScreenText();
  EXPECT_LT(rows.BytesReceived() - before, 40u) << rows.Output().substr(before);

  rows.SendKeys("x");
  ExitResult result = rows.WaitExit();
  EXPECT_TRUE(result.ended && !result.bySignal && result.status == 0);
}

// A terminal type that cannot place the cursor, or none at all, ends the
// run with one line and status 1 before anything is drawn.
TEST(TerminalTypeE2eTest, UnusableTypesAreRefusedBeforeAnythingIsDrawn) {
  struct Case {
    bool unset;
    const char* term;
    const char* message;
  } cases[] = {
      {true, "", "tavo: TERM is not set; set it to the type of this terminal"},
      {false, "", "tavo: TERM is not set; set it to the type of this terminal"},
      {false, "dumb", "tavo: terminal type \"dumb\" cannot place the cursor or clear the screen"},
      {false, "no-such-terminal", "tavo: cannot use this terminal: its type \"no-such-terminal\" is unknown"},
      {false, "bad\x1b[2Jtype", "tavo: cannot use this terminal: its type \"bad?[2Jtype\" is unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unset ? "TERM unset" : c.term);
    PtyOptions options = WithStation();
    options.termUnset = c.unset;
    options.term = c.term;
    PtySession tavo{TavoPath, options};
    ExitResult result = tavo.WaitExit();
    ASSERT_TRUE(result.ended);
    EXPECT_FALSE(result.bySignal);
    EXPECT_EQ(result.status, 1);
    // The message is all the terminal got: no screen set-up, no menu.
    EXPECT_EQ(tavo.Output(), std::string(c.message) + "\r\n");
    // One row of an 80-column terminal, the cursor still on it.
    EXPECT_LE(std::string(c.message).size(), 79u);
  }
}

namespace {

// True when the signal, at its default action, ends a process: a child with
// every signal at its default raises it and is watched.  This is the
// kernel's own answer, not a list kept by hand.
bool DefaultActionEndsProcess(int sig) {
  pid_t child = fork();
  if (child == 0) {
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    raise(sig);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == sig;
}

}  // namespace

// Each signal whose default action ends the process, found by number up to
// SIGRTMAX: the terminal is given back (modes, main screen, cursor keys and
// keypad) and the process still ends by that signal.  SIGINT is the break
// (menu_e2e_test); SIGKILL cannot be caught.  The numbers the C library
// keeps for itself take no handler and are left out.
TEST(TerminalSignalE2eTest, EveryEndingSignalRestoresTheTerminalFirst) {
  std::vector<int> signals;
  for (int sig = 1; sig <= SIGRTMAX; ++sig) {
    struct sigaction current;
    if (sig == SIGKILL || sig == SIGINT || sigaction(sig, nullptr, &current) != 0) continue;
    if (DefaultActionEndsProcess(sig)) signals.push_back(sig);
  }
  // The classic ones are all there, and the real-time signals from
  // SIGRTMIN (an emulator such as qemu-user may keep the highest of them
  // for itself: those a process cannot get are not among the found).
  for (int sig : {SIGQUIT, SIGXCPU, SIGXFSZ, SIGSYS, SIGTRAP, SIGVTALRM, SIGPROF, SIGPWR, SIGSTKFLT, SIGIO,
                  SIGRTMIN, SIGRTMIN + 1}) {
    EXPECT_NE(std::find(signals.begin(), signals.end(), sig), signals.end()) << sig;
  }
  for (int sig : signals) {
    SCOPED_TRACE(std::string("signal ") + std::to_string(sig) + " (" + strsignal(sig) + ")");
    PtySession tavo{TavoPath, WithStation()};
    ASSERT_TRUE(WaitForMenu(tavo)) << tavo.ScreenText();
    std::string why;
    ASSERT_FALSE(tavo.TerminalRestored(&why)) << "the menu runs in the normal mode";
    tavo.SendSignal(sig);
    ExitResult result = tavo.WaitExit();
    ASSERT_TRUE(result.ended);
    EXPECT_TRUE(result.bySignal);
    EXPECT_EQ(result.status, sig);
    EXPECT_TRUE(tavo.TerminalRestored(&why)) << why;
  }
}

// Standard output on a terminal that is closed while the program runs: the
// next update fails, and the run ends as a hang-up does, instead of going
// on blind.
TEST(TerminalGoneE2eTest, AFailedWriteEndsTheRunAsAHangUp) {
  PtyOptions options = WithStation();
  options.stdoutToSecondTerminal = true;
  PtySession tavo{TavoPath, options};
  ASSERT_TRUE(tavo.WaitUntil([&] { return tavo.SecondOutput().find(Prompt) != std::string::npos; }));
  tavo.HangUpOutput();
  // Not a choice: the menu is drawn again.  The first terminal was left in
  // line mode (the modes are set on the output's), so the line ends.
  tavo.SendKeys("x\r");
  ExitResult result = tavo.WaitExit();
  ASSERT_TRUE(result.ended) << "still running";
  EXPECT_TRUE(result.bySignal);
  EXPECT_EQ(result.status, SIGHUP);
}

namespace {

// Key 1's grid square prompt, with what has been typed at it.
std::string GridAnswerRow(const std::string& typed) { return std::string(GridPrompt) + "  " + typed; }

// An X10 mouse report with the byte in one of its three places (button,
// column, row) and blanks (button 1, column or row 0) in the others.
std::string MouseReport(int place, int byte) {
  std::string report = "\x1b[M   ";
  report[static_cast<std::size_t>(3 + place)] = static_cast<char>(byte);
  return report;
}

}  // namespace

// Mouse reports with every byte from 0x20 to 0xFF in each of their three
// places, at a prompt: 0x7F (column or row 95) is no Backspace, and bytes
// from 0x80 on are no UTF-8 that could swallow the keys after them.  Each
// report is dropped whole, and the answer holds only what was typed.
TEST(TerminalInputE2eTest, MouseReportsOfEveryByteAreDroppedWhole) {
  // In a locale of one byte per character the bytes come to the decoder as
  // characters already; in UTF-8 as bytes.
  for (const char* locale : {"C.UTF-8", "C"}) {
    SCOPED_TRACE(locale);
    PtyOptions options = WithStation();
    options.locale = locale;
    PtySession tavo{TavoPath, options};
    ASSERT_TRUE(WaitForMenu(tavo)) << tavo.ScreenText();
    tavo.SendKeys("1");
    ASSERT_TRUE(tavo.WaitForText(10, GridPrompt)) << tavo.ScreenText();
    std::string typed;
    for (int place = 0; place < 3; ++place) {
      SCOPED_TRACE("place " + std::to_string(place));
      std::string reports;
      for (int byte = 0x20; byte <= 0xFF; ++byte) reports += MouseReport(place, byte);
      typed += std::to_string(place);
      tavo.SendKeys(std::to_string(place) + reports + "-");
      typed += "-";
      ASSERT_TRUE(tavo.WaitUntil([&] { return tavo.RowText(10) == GridAnswerRow(typed); }))
          << tavo.RowText(10);
    }
    // Each report on its own, as a mouse sends it, typed between.
    for (int place = 0; place < 3; ++place) {
      for (int byte : {0x7F, 0x80, 0xC3, 0xE2, 0xF0, 0xFF}) tavo.SendKeys(MouseReport(place, byte));
    }
    tavo.SendKeys("x");
    typed += "x";
    EXPECT_TRUE(tavo.WaitUntil([&] { return tavo.RowText(10) == GridAnswerRow(typed); })) << tavo.RowText(10);
  }
}

// At the first-run offer any key but Y ends the run: a mouse report is no
// key there, whatever its bytes.
TEST(TerminalInputE2eTest, AMouseReportIsNoAnswerToTheFirstRunOffer) {
  PtySession tavo{TavoPath};
  ASSERT_TRUE(tavo.WaitForText(15, "Press Y to run Setup or any Other key to quit")) << tavo.ScreenText();
  tavo.SendKeys(MouseReport(1, 0x7F) + MouseReport(2, 0xC3) + MouseReport(0, 0xFF) + "y");
  EXPECT_TRUE(tavo.WaitForText(15, "Do you want to change these values?")) << tavo.ScreenText();
}

// Terminals send control strings in answer to queries that other programs
// made (a colour, a version, a capability): at a prompt each is dropped
// whole, up to its end, and the answer holds only what was typed.
TEST(TerminalInputE2eTest, ControlStringsAreDroppedWhole) {
  const std::string strings[] = {
      "\x1b]11;rgb:00\x07",                            // OSC ended by BEL
      "\x1b]11;rgb:0000/0000/0000\x1b\\",              // ... by ST
      "\x1b]52;c;" + std::string(3000, 'Q') + "\x07",  // a long one
      "\x1bP1$r0m\x1b\\",                              // DCS
      "\x1bP>|xterm(388)\x1b\\",
      "\x1b_Gi=1;OK\x1b\\",  // APC
      "\x1b^private\x1b\\",  // PM
      "\x1bXtext\x1b\\",     // SOS
      "\xc2\x9d"
      "11;rgb:00\xc2\x9c",  // C1 OSC and ST, as UTF-8
  };
  PtySession tavo{TavoPath, WithStation()};
  ASSERT_TRUE(WaitForMenu(tavo)) << tavo.ScreenText();
  tavo.SendKeys("1");
  ASSERT_TRUE(tavo.WaitForText(10, GridPrompt)) << tavo.ScreenText();
  std::string typed;
  char next = 'A';
  for (const std::string& text : strings) {
    SCOPED_TRACE(text.substr(1, 12));
    tavo.SendKeys(text + next);
    typed += next++;
    ASSERT_TRUE(tavo.WaitUntil([&] { return tavo.RowText(10) == GridAnswerRow(typed); })) << tavo.RowText(10);
  }
  // A clipboard's content of 20 KiB, in answer to another program's OSC
  // 52, is dropped whole too, with either end, over the many reads it
  // takes.
  const std::string clipboard(20 * 1024, 'Q');
  for (const char* end : {"\x07", "\x1b\\"}) {
    tavo.SendKeys("\x1b]52;c;" + clipboard + end + next);
    typed += next++;
    ASSERT_TRUE(tavo.WaitUntil([&] { return tavo.RowText(10) == GridAnswerRow(typed); })) << tavo.RowText(10);
  }
}

// Below 80 columns the size message breaks its lines between words, at
// widths down to one where its longest word just fits.
TEST(TerminalInputE2eTest, TheTooSmallMessageBreaksBetweenWords) {
  for (int width : {79, 59, 40, 25, 13, 8}) {
    SCOPED_TRACE("width " + std::to_string(width));
    PtySession tavo{TavoPath, WithStation()};
    ASSERT_TRUE(WaitForMenu(tavo)) << tavo.ScreenText();
    tavo.Resize(width, 20);
    const std::string text = "tavo needs a terminal of at least 80x24; this one is " + std::to_string(width) +
                             "x20. Enlarge the window, or press Ctrl-C to quit.";
    std::string shown;
    EXPECT_TRUE(tavo.WaitUntil([&] {
      shown.clear();
      for (int row = 1; row <= 20; ++row) {
        const std::string line = tavo.RowText(row);
        if (line.empty()) continue;
        if (!shown.empty()) shown += ' ';
        shown += line;
      }
      return shown == text;
    })) << tavo.ScreenText();
  }
}
