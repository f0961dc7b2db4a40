// The main menu of the built tavo, in a pseudo-terminal.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <string_view>

#include "tests/e2e/pty_session.h"

namespace {

const std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

const char* const MenuRows[] = {
    "Press <1> for calculations from your QTH to another grid square",
    "      <2> for calculations from your QTH to another latitude/longitude",
    "      <3> for calculations between any two grid squares",
    "      <4> for calculations between any two latitude/longitude points",
    "      <5> to convert latitude/longitude to grid square",
    "      <6> to convert grid square to latitude/longitude",
    "      <7> set your stored QTH",
    "     <Esc> to quit the program",
};

// A session with the menu drawn.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tavo.Started());
    ASSERT_TRUE(WaitForMenu(tavo)) << tavo.ScreenText();
  }

  PtySession tavo{TavoPath, WithStation()};
};

}  // namespace

TEST_F(MenuTest, TitleAndMenuRowsStandAtTheirColumns) {
  EXPECT_EQ(tavo.RowText(1), Blanks(19) + "TAVO2000 *2000* : TAVO Calculator");
  EXPECT_EQ(tavo.RowText(2), "");
  EXPECT_EQ(tavo.RowText(3), Blanks(9) + "Calculates bearing & distance, compensating for earth's shape");
  EXPECT_EQ(tavo.RowText(4), "");
  EXPECT_EQ(tavo.RowText(5), "");
  EXPECT_EQ(tavo.RowText(6), " REF: Thomas, P.D., 1970, Spheroidal Geodesics, reference systems, & local");
  EXPECT_EQ(tavo.RowText(7), Blanks(19) + "geometry, U.S. Naval Oceanographic Office #SP-138, 165 pp.");
  EXPECT_EQ(tavo.RowText(8), "");
  // The credit lines: their own words, from columns 10 and 27, within the row.
  std::string credit1 = tavo.RowText(9), credit2 = tavo.RowText(10);
  EXPECT_EQ(credit1.find_first_not_of(' '), 9u) << credit1;
  EXPECT_EQ(credit2.find_first_not_of(' '), 26u) << credit2;
  EXPECT_LE(credit1.size(), 80u);
  EXPECT_LE(credit2.size(), 80u);
  EXPECT_EQ(tavo.RowText(11), "");
  EXPECT_EQ(tavo.RowText(12), "");
  for (int i = 0; i < 8; ++i) EXPECT_EQ(tavo.RowText(13 + i), MenuRows[i]) << "row " << 13 + i;
  EXPECT_EQ(tavo.RowText(21), "");
  EXPECT_EQ(tavo.RowText(22), Prompt);  // its trailing blank is not seen
  for (int row = 23; row <= 25; ++row) EXPECT_EQ(tavo.RowText(row), "") << "row " << row;
  EXPECT_EQ(tavo.CursorColumn(), 1);
  EXPECT_EQ(tavo.CursorRow(), 23);
}

TEST_F(MenuTest, OnlyTheTitleIsBold) {
  for (int column = 20; column < 20 + 33; ++column) EXPECT_TRUE(tavo.Bold(column, 1)) << column;
  EXPECT_FALSE(tavo.Bold(10, 3));
  EXPECT_FALSE(tavo.Bold(2, 6));
  EXPECT_FALSE(tavo.Bold(1, 13));
  EXPECT_FALSE(tavo.Bold(1, 22));
}

TEST_F(MenuTest, EscClearsTheScreenAndExitsWithStatusZero) {
  tavo.SendKeys("\x1b");
  ExitResult result = tavo.WaitExit();
  ASSERT_TRUE(result.ended);
  EXPECT_FALSE(result.bySignal);
  EXPECT_EQ(result.status, 0);
  std::string why;
  EXPECT_TRUE(tavo.TerminalRestored(&why)) << why;
  // Nothing is left on the terminal: the screen was cleared and nothing else written.
  EXPECT_EQ(tavo.ScreenText().find_first_not_of('\n'), std::string::npos) << tavo.ScreenText();
}

// Keys that are no choice leave the menu as it is: the program draws it
// again, but what the terminal shows does not change, so it gets nothing
// for them, no clear and no redraw, and nothing flickers.  Counted as the
// bytes up to key 1's form, against a run where "1" is the first key.  An
// extended key is two key codes (0 and its scan code), a choice when the
// scan code is one.
TEST(MenuKeysTest, KeysThatAreNoChoiceSendTheTerminalNothing) {
  const long reference = BytesUntilTheGridForm("");
  ASSERT_GT(reference, 0);
  struct Case {
    const char* name;
    std::string keys;
  } cases[] = {
      {"letter x", "x"},
      {"digit 8", "8"},
      {"Enter", "\r"},
      {"space", " "},
      {"Ctrl-Z", "\x1a"},
      {"F1 (0, 59)", "\x1bOP"},
      {"Up (0, 72)", "\x1b[A"},
      {"Alt+1 (0, 120)",
       "\x1b"
       "1"},
      {"x, then F12", "x\x1b[24~"},
      {"Alt+; (0, 39)", "\x1b;"},
      {"Alt+' (0, 40)", "\x1b'"},
      {"Alt+\\ (0, 43)", "\x1b\\"},
      {"Alt+space (a blank)", "\x1b "},
      {"a mouse report at column 95", "\x1b[M \x7f!"},
      {"an answer to a colour query", "\x1b]11;rgb:0000/0000/0000\x07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BytesUntilTheGridForm(c.keys), reference);
  }
}

// Alt with punctuation is an Alt key with its PC scan code, which the menu
// takes as that character: Alt+, (51) is "3", Alt+. (52) "4", Alt+/ (53)
// "5", as Alt+N (49) is "1"; Alt+] (27) is Esc.
TEST(MenuKeysTest, AltKeysActByTheirScanCodes) {
  struct Case {
    const char* name;
    std::string keys;
    int row;
    const char* text;  // nullptr: the run ends, with status 0
  } cases[] = {
      {"Alt+N", "\x1bn", 10, GridPrompt},       {"Alt+,", "\x1b,", 10, "   Enter first"},
      {"Alt+.", "\x1b.", 10, "Location #1"},    {"Alt+/", "\x1b/", 10, "Location?"},
      {"Alt+<", "\x1b<", 10, "   Enter first"}, {"Alt+]", "\x1b]", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtySession tavo{TavoPath, WithStation()};
    ASSERT_TRUE(WaitForMenu(tavo));
    tavo.SendKeys(c.keys);
    if (c.text == nullptr) {
      ExitResult result = tavo.WaitExit();
      ASSERT_TRUE(result.ended) << tavo.ScreenText();
      EXPECT_EQ(result.status, 0);
      continue;
    }
    EXPECT_TRUE(tavo.WaitForText(c.row, c.text)) << tavo.ScreenText();
  }
}

// A typed Ctrl-C and a SIGINT from outside are both a Ctrl-Break: status
// 255, and one "^C" and one line end on the terminal, whether it has an
// alternate screen (xterm) or not (vt100, linux, GNU screen by default),
// after the full-screen mode is left.
TEST(MenuBreakTest, ABreakShowsOneCaretCAndExitsWith255) {
  for (const char* term : {"xterm-256color", "vt100", "linux", "screen"}) {
    for (bool typed : {true, false}) {
      SCOPED_TRACE(std::string(term) + (typed ? ", Ctrl-C typed" : ", SIGINT sent"));
      PtyOptions options = WithStation();
      options.term = term;
      PtySession tavo{TavoPath, options};
      ASSERT_TRUE(WaitForMenu(tavo)) << tavo.ScreenText();
      if (typed) {
        tavo.SendKeys("\x03");
      } else {
        tavo.SendSignal(SIGINT);
      }
      ExitResult result = tavo.WaitExit();
      ASSERT_TRUE(result.ended);
      EXPECT_FALSE(result.bySignal);
      EXPECT_EQ(result.status, 255);
      EXPECT_EQ(tavo.CountInOutput("^C"), 1) << tavo.Output();
      const std::string& output = tavo.Output();
      EXPECT_EQ(output.substr(output.find("^C")), "^C\r\n") << "written last, with one line end";
      const std::string screen = tavo.ScreenText();
      EXPECT_NE(screen.find("^C"), std::string::npos) << screen;
      EXPECT_EQ(screen.find("^C"), screen.rfind("^C")) << screen;
      std::string why;
      EXPECT_TRUE(tavo.TerminalRestored(&why)) << why;
    }
  }
}

TEST_F(MenuTest, TerminatingSignalsRestoreTheTerminal) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    PtySession session{TavoPath, WithStation()};
    ASSERT_TRUE(WaitForMenu(session));
    session.SendSignal(sig);
    ExitResult result = session.WaitExit();
    ASSERT_TRUE(result.ended);
    EXPECT_TRUE(result.bySignal);
    EXPECT_EQ(result.status, sig);
    std::string why;
    EXPECT_TRUE(session.TerminalRestored(&why)) << why;
  }
}

TEST_F(MenuTest, ATooSmallWindowShowsTheSizeAndGrowingBringsTheMenuBack) {
  tavo.Resize(70, 20);
  ASSERT_TRUE(tavo.WaitForText(0, "tavo needs a terminal of at least 80x24; this one is 70x20."))
      << tavo.ScreenText();
  EXPECT_EQ(tavo.ScreenText().find("Your choice"), std::string::npos);
  EXPECT_TRUE(tavo.WaitForText(0, "Enlarge the window, or press Ctrl-C to quit.")) << tavo.ScreenText();
  tavo.Resize(79, 30);
  ASSERT_TRUE(tavo.WaitForText(0, "this one is 79x30.")) << tavo.ScreenText();
  // Keys typed meanwhile are dropped: this one must not reach the menu.
  tavo.SendKeys("\x1b");
  tavo.Resize(100, 30);
  ASSERT_TRUE(WaitForMenu(tavo)) << tavo.ScreenText();
  EXPECT_EQ(tavo.RowText(1), Blanks(19) + "TAVO2000 *2000* : TAVO Calculator");
  EXPECT_EQ(tavo.RowText(13), MenuRows[0]);
  EXPECT_TRUE(tavo.Bold(20, 1));
  EXPECT_EQ(tavo.CursorRow(), 23);
  tavo.SendKeys("\x1b");
  ExitResult result = tavo.WaitExit();
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.status, 0);
}

TEST(MenuStartTest, StartingInATooSmallWindowWaitsForItToGrow) {
  PtyOptions options = WithStation();
  options.columns = 60;
  options.rows = 20;
  PtySession tavo{TavoPath, options};
  ASSERT_TRUE(tavo.WaitForText(0, "tavo needs a terminal of at least 80x24; this one is 60x20."))
      << tavo.ScreenText();
  tavo.Resize(80, 23);
  ASSERT_TRUE(tavo.WaitForText(0, "this one is 80x23.")) << tavo.ScreenText();
  // One row fewer than the screen is enough: the menu's last rows are blank.
  tavo.Resize(80, 24);
  ASSERT_TRUE(WaitForMenu(tavo)) << tavo.ScreenText();
  EXPECT_EQ(tavo.RowText(13), MenuRows[0]);
}

TEST(MenuStartTest, WithoutATerminalItSaysSoAndExits) {
  struct Case {
    const char* name;
    bool stdinFromDevNull, stdoutToDevNull;
  } cases[] = {{"standard input redirected", true, false}, {"standard output redirected", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyOptions options;
    options.stdinFromDevNull = c.stdinFromDevNull;
    options.stdoutToDevNull = c.stdoutToDevNull;
    PtySession tavo{TavoPath, options};
    ExitResult result = tavo.WaitExit();
    ASSERT_TRUE(result.ended) << "tavo hangs";
    EXPECT_FALSE(result.bySignal);
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(tavo.RowText(1), "tavo: standard input and output must be a terminal");
    EXPECT_EQ(tavo.RowText(2), "");
    EXPECT_EQ(tavo.Output().find("\x1b["), std::string::npos) << "it touched the terminal";
  }
}
