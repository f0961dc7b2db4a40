#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "tests/support/expect_exit.h"

namespace {

struct NumberCase {
  const char* line;  // typed, Enter follows
  long double want;
  int wantError;
};

// Each answer is followed by SkipLine and a second answer, 99, which reads
// correctly only if SkipLine discarded the rest of the first line.
TEST(ReadNumber, AcceptedAndMalformedAnswers) {
  const std::string sixtyFour(64, '1');
  const std::string sixtyFive = sixtyFour + "1";
  const long double sixtyFourOnes = std::strtold(sixtyFour.c_str(), nullptr);
  const NumberCase cases[] = {
      {"12 30", 12, 0},
      {"+5", 5, 0},
      {"5.", 5, 0},
      {".5", 0.5L, 0},
      {"-.25", -0.25L, 0},
      {"1e1", 10, 0},
      {"1E+2", 100, 0},
      {"2.5e-1", 0.25L, 0},
      {"0.1", 0.1L, 0},  // built in extended precision
      {"   -41.5  ", -41.5L, 0},
      {".", 0, 0},
      {"+.", 0, 0},
      {"-.", 0, 0},
      {"1e4931", 1e4931L, 0},
      {"1e-4998", 0, 0},                      // below the range: zero, not an error
      {sixtyFive.c_str(), sixtyFourOnes, 0},  // the 65th character stays unread
      {"-", 0, IoInvalidNumber},
      {"+", 0, IoInvalidNumber},
      {"5x", 0, IoInvalidNumber},
      {"x5", 0, IoInvalidNumber},
      {"1.2.3", 0, IoInvalidNumber},
      {"1e", 0, IoInvalidNumber},
      {"1e+", 0, IoInvalidNumber},
      {"e5", 0, IoInvalidNumber},
      {"1e4999", 0, IoInvalidNumber},
      {"1e-4999", 0, IoInvalidNumber},
      {"0e4999", 0, IoInvalidNumber},
      {"1e4998", 0, IoInvalidNumber},  // beyond the extended range
      {"1.2e4932", 0, IoInvalidNumber},
      {"12,5", 0, IoInvalidNumber},
      {"0x10", 0, IoInvalidNumber},
      {"inf", 0, IoInvalidNumber},
  };
  for (const auto& c : cases) {
    HeadlessBackend& keys = StartHeadlessConsole();
    keys.Type(std::string(c.line) + "\r99\r");
    EXPECT_EQ(ReadNumber(), c.want) << '"' << c.line << '"';
    EXPECT_EQ(TakeIoError(), c.wantError) << '"' << c.line << '"';
    SkipLine();
    EXPECT_EQ(ReadNumber(), 99) << '"' << c.line << '"';
  }
}

TEST(ReadNumber, EmptyLinesAreNoAnswer) {
  HeadlessBackend& screen = StartHeadlessConsole();
  screen.Type("\r   \r  42\r");
  EXPECT_EQ(ReadNumber(), 42);
  EXPECT_EQ(screen.RowText(3), "  42");
  EXPECT_EQ(Console.cursorRow, 4);
}

TEST(ReadNumber, TwoNumbersOnOneLine) {
  HeadlessBackend& keys = StartHeadlessConsole();
  keys.Type("41.5 71.25\r");
  EXPECT_EQ(ReadNumber(), 41.5L);
  EXPECT_EQ(ReadNumber(), 71.25L);
  EXPECT_EQ(IoErrorCode, 0);
}

TEST(ReadText, TakesUpToTheMaximumAndLeavesTheLineEnd) {
  HeadlessBackend& keys = StartHeadlessConsole();
  keys.Type("abcdef\rgh\r");
  EXPECT_EQ(ReadText(3), "abc");
  EXPECT_EQ(ReadText(10), "def");
  EXPECT_EQ(ReadText(10), "");  // the line end stays unread
  SkipLine();
  EXPECT_EQ(ReadText(255), "gh");
}

TEST(SkipLine, DoesNothingWithoutABufferedLine) {
  HeadlessBackend& screen = StartHeadlessConsole();
  screen.Type("7\r");
  SkipLine();  // must not wait for or swallow a line
  EXPECT_EQ(ReadNumber(), 7);
}

struct EditCase {
  const char* keys;  // typed after the previous line "hello"; Enter follows
  const char* want;
};

TEST(LineEditor, EditingKeys) {
  const EditCase cases[] = {
      {"abc", "abc"},
      {"abc\b", "ab"},
      {"abc\x13", "ab"},       // Ctrl-S
      {"\bab", "ab"},          // backspace on an empty line
      {"abc\x1b", ""},         // Esc
      {"abc\x01x", "x"},       // Ctrl-A
      {"\x04\x04", "he"},      // Ctrl-D: next character of the previous line
      {"X\x04", "Xe"},         // the one at the current length
      {"hell\x04", "hello"},   // the last one
      {"hello\x04", "hello"},  // none left
      {"\x06", "hello"},       // Ctrl-F: the rest of the previous line
      {"hi\x06", "hillo"},
      {"hello world\x06", "hello world"},
      {"a\x02\x1a\t\x7f"
       "b",
       "a\x7f"
       "b"},                     // control codes and Ctrl-Z ignored; 127 is a character
      {"\xf8\xff", "\xf8\xff"},  // code page 437 characters up to 255
  };
  for (const auto& c : cases) {
    HeadlessBackend& screen = StartHeadlessConsole();
    screen.Type("hello\r");
    LineEditor();
    screen.Type(std::string(c.keys) + "\r");
    EXPECT_EQ(LineEditor(), c.want) << '"' << c.keys << '"';
    EXPECT_EQ(screen.RowText(2), c.want) << '"' << c.keys << '"';  // the echo shows the line
    EXPECT_EQ(Console.cursorColumn, 1);
    EXPECT_EQ(Console.cursorRow, 3);  // Enter echoes CR LF
  }
}

TEST(LineEditor, ErasingEchoesBackspaceBlankBackspace) {
  HeadlessBackend& screen = StartHeadlessConsole();
  MoveCursor(10, 1);
  screen.Type("abc\x1b");
  EXPECT_THROW(LineEditor(), HeadlessStarved);
  EXPECT_EQ(Console.cursorColumn, 10);
  EXPECT_EQ(screen.RowText(1), "");
}

TEST(LineEditor, ExtendedKeysAreIgnoredWithTheirScanCode) {
  HeadlessBackend& screen = StartHeadlessConsole();
  screen.Type("a");
  screen.TypeExtended(65);  // its scan code would read as "A"
  screen.Type("b\r");
  EXPECT_EQ(LineEditor(), "ab");
  EXPECT_EQ(Console.pendingSecondCode, 0);
}

TEST(LineEditor, StoresAtMost126Characters) {
  HeadlessBackend& screen = StartHeadlessConsole();
  screen.Type(std::string(130, 'x') + "\r");
  EXPECT_EQ(LineEditor(), std::string(126, 'x'));
  EXPECT_EQ(screen.RowText(1), std::string(80, 'x'));
  EXPECT_EQ(screen.RowText(2), std::string(46, 'x'));
  screen.Type(std::string(130, 'y') + "\by\r");
  EXPECT_EQ(LineEditor(), std::string(126, 'y'));
  // Recalling the previous line is limited too.
  screen.Type("ab\x06\r");
  EXPECT_EQ(LineEditor(), "ab" + std::string(124, 'y'));
  screen.Type("ab\x06\x04\x04z\r");
  EXPECT_EQ(LineEditor(), "ab" + std::string(124, 'y'));
}

TEST(IoError, PendingErrorSilencesTextButNotScreenOrKeys) {
  HeadlessBackend& screen = StartHeadlessConsole();
  WriteText("before");
  IoErrorCode = IoInvalidNumber;
  screen.Type("5\r");
  EXPECT_EQ(ReadNumber(), 0);  // without waiting for the typed answer
  EXPECT_EQ(ReadText(10), "");
  SkipLine();
  WriteText("after");
  WriteLineEnd();
  EXPECT_EQ(screen.RowText(1), "before");
  EXPECT_EQ(Console.cursorColumn, 7);
  MoveCursor(1, 5);
  BrightText();
  ClearToEndOfLine();
  EXPECT_EQ(Console.cursorRow, 5);
  EXPECT_EQ(screen.Attr(1, 5), 0x0F);
  EXPECT_EQ(ReadKeyCode(), '5');
  EXPECT_EQ(TakeIoError(), IoInvalidNumber);
  EXPECT_EQ(IoErrorCode, 0);
  EXPECT_EQ(TakeIoError(), 0);
  WriteText("now");
  EXPECT_EQ(screen.RowText(5), "now");
}

TEST(IoError, CheckIoStopsWithTheRunErrorMessage) {
  StartHeadlessConsole();
  CheckIo(0x00010002);  // nothing pending: carries on
  IoErrorCode = IoInvalidNumber;
  ExpectHeadlessExit([] { CheckIo(0x00010002); }, 106, "Runtime error 106 at 0001:0002.");
  EXPECT_EQ(RunErrorMessage(2, 0xABCD0012), "Runtime error 002 at ABCD:0012.");
  ExpectHeadlessExit([] { EndProgram(0); }, 0, "");
}

// Ctrl-Break is acted on at the next key read or console write.
TEST(CtrlBreak, ShowsCaretCAndExitsWith255) {
  struct Case {
    const char* name;
    void (*action)();
  };
  const Case cases[] = {
      {"ReadKeyCode", [] { ReadKeyCode(); }},   {"WriteText", [] { WriteText("x"); }},
      {"WriteLineEnd", [] { WriteLineEnd(); }}, {"WaitForKey", [] { WaitForKey(); }},
      {"ReadNumber", [] { ReadNumber(); }},
  };
  for (const auto& c : cases) {
    HeadlessBackend& screen = StartHeadlessConsole();
    WriteText("abc");
    screen.TypeAhead("zz");
    screen.RaiseBreak();
    SCOPED_TRACE(c.name);
    ExpectHeadlessExit(c.action, 255, "");
    EXPECT_EQ(screen.RowText(1), "abc^C") << c.name;
    EXPECT_EQ(Console.cursorColumn, 1) << c.name;
    EXPECT_EQ(Console.cursorRow, 2) << c.name;
    EXPECT_FALSE(ModelKeyQueued(Console)) << c.name;
  }
}

}  // namespace
