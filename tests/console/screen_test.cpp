/*
 * Runs the console routines against a headless backend and checks the cells, attributes, cursor
 * and keys they leave behind. StartHeadlessConsole gives a test a blank screen with the cursor at
 * column 1 of row 1 and returns the backend, which scripts the keys and reads back the screen. The
 * cursor, current attribute and typed marks live in the global Console, so a test must start the
 * console before it writes. Keys have to be scripted before the call that reads them, because a
 * read with none left throws HeadlessStarved. The type-ahead ring is tested on a ConsoleModel of
 * its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/headless.h"

namespace {

int CursorColumn() { return Console.cursorColumn; }
int CursorRow() { return Console.cursorRow; }

TEST(MoveCursor, OffScreenPositionsLeaveTheCursor) {
  struct Case {
    int column, row;
    int wantColumn, wantRow;
  };
  const Case cases[] = {
      {81, 1, 10, 5},  {0, 1, 10, 5},    {1, 26, 10, 5}, {1, 0, 10, 5},
      {-3, -3, 10, 5}, {80, 25, 80, 25}, {1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    StartHeadlessConsole();
    // A starting point away from the edges tells an ignored move from a clamped one: after {81, 1}
    // the row must still be 5, although row 1 alone would be valid.
    MoveCursor(10, 5);
    MoveCursor(c.column, c.row);
    EXPECT_EQ(CursorColumn(), c.wantColumn) << c.column << "," << c.row;
    EXPECT_EQ(CursorRow(), c.wantRow) << c.column << "," << c.row;
  }
}

TEST(ConsoleOutput, EightyCharactersWrapToTheNextRow) {
  HeadlessBackend& screen = StartHeadlessConsole();
  MoveCursor(1, 3);
  WriteText(std::string(80, 'a'));
  // The wrap comes with the 80th character, not with the one after it. The cursor is therefore
  // already on row 4, and the line end below leaves that row empty.
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 4);
  WriteLineEnd();
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(screen.RowText(3), std::string(80, 'a'));
  EXPECT_EQ(screen.RowText(4), "");
}

TEST(ConsoleOutput, ControlCharacters) {
  HeadlessBackend& screen = StartHeadlessConsole();
  MoveCursor(3, 2);
  WriteText("\b\b\b\bX");  // backspace stops at column 1
  EXPECT_EQ(screen.RowText(2), "X");
  // X left the cursor in column 2, so b, c and d take columns 2 to 4 and A then replaces the X.
  WriteText("bcd\rA");  // carriage return: column 1 of the same row
  EXPECT_EQ(screen.RowText(2), "Abcd");
  WriteText("\nZ");  // line feed: down one row, column kept
  EXPECT_EQ(screen.RowText(3), " Z");
  WriteText("\a");  // bell: sounded, no cell and no cursor change
  EXPECT_EQ(screen.bells, 1);
  EXPECT_EQ(CursorColumn(), 3);
  EXPECT_EQ(screen.RowText(3), " Z");
}

TEST(ConsoleOutput, LineEndOnRow25ScrollsAndBlanksInCurrentAttribute) {
  HeadlessBackend& screen = StartHeadlessConsole();
  WriteText("first");
  MoveCursor(1, 2);
  WriteText("second");
  MoveCursor(1, 25);
  WriteText("last");
  // Switching only after the text is written separates the two attributes: the row scrolled in
  // must be 0x0F, while "last" carries its 0x07 up to row 24.
  BrightText();
  WriteLineEnd();
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(screen.RowText(1), "second");
  EXPECT_EQ(screen.RowText(24), "last");
  EXPECT_EQ(screen.RowText(25), "");
  for (int column = 1; column <= ScreenColumns; ++column) ASSERT_EQ(screen.Attr(column, 25), 0x0F) << column;
  EXPECT_EQ(screen.Attr(1, 24), 0x07);
  // A character in column 80 of row 25 scrolls as well.
  MoveCursor(80, 25);
  WriteText("z");
  EXPECT_EQ(screen.RowText(24), std::string(79, ' ') + "z");
  EXPECT_EQ(CursorRow(), 25);
}

TEST(ClearToEndOfLine, BlanksFromTheCursorAndKeepsIt) {
  HeadlessBackend& screen = StartHeadlessConsole();
  MoveCursor(1, 4);
  WriteText(std::string(80, 'x'));
  MoveCursor(5, 4);
  BrightText();
  ClearToEndOfLine();
  // The cell under the cursor is blanked too: columns 5 to 80 go and take the bright attribute,
  // columns 1 to 4 keep text and colour.
  EXPECT_EQ(screen.RowText(4), "xxxx");
  EXPECT_EQ(CursorColumn(), 5);
  EXPECT_EQ(CursorRow(), 4);
  EXPECT_EQ(screen.Attr(4, 4), 0x07);
  EXPECT_EQ(screen.Attr(5, 4), 0x0F);
  EXPECT_EQ(screen.Attr(80, 4), 0x0F);
}

TEST(ClearScreen, BlanksInCurrentAttributeAndHomesTheCursor) {
  HeadlessBackend& screen = StartHeadlessConsole();
  WriteText("text");
  MoveCursor(40, 20);
  BrightText();
  ClearScreen();
  // ScreenText puts a line feed between rows and drops trailing blanks, so 25 blank rows give 24
  // line feeds.
  EXPECT_EQ(screen.ScreenText(), std::string(24, '\n'));
  EXPECT_EQ(screen.Attr(1, 1), 0x0F);
  EXPECT_EQ(screen.Attr(80, 25), 0x0F);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

TEST(Attributes, NormalIsTheStartupAttributeWithoutBlink) {
  struct Case {
    std::uint8_t startup, normal, bright, dim;
  };
  // Normal drops the blink bit 0x80, bright sets the intensity bit 0x08 and dim clears it. From
  // 0x9E that gives 0x1E, 0x1E (the bit was already set) and 0x16.
  const Case cases[] = {
      {0x07, 0x07, 0x0F, 0x07},
      {0x9E, 0x1E, 0x1E, 0x16},
      {0x1E, 0x1E, 0x1E, 0x16},
      {0x70, 0x70, 0x78, 0x70},
  };
  for (const auto& c : cases) {
    HeadlessBackend& screen = StartHeadlessConsole();
    screen.startupAttribute = c.startup;
    // The console starts again here because the attributes are derived from startupAttribute,
    // which has to be set first.
    ConsoleStartUp(screen);
    EXPECT_EQ(Console.currentAttr, c.normal);
    BrightText();
    WriteText("b");
    DimText();
    WriteText("d");
    // Normal must bring back what dim removed: with startup 0x1E the attribute goes from 0x16 back
    // to 0x1E.
    NormalText();
    WriteText("n");
    EXPECT_EQ(screen.Attr(1, 1), c.bright) << int(c.startup);
    EXPECT_EQ(screen.Attr(2, 1), c.dim) << int(c.startup);
    EXPECT_EQ(screen.Attr(3, 1), c.normal) << int(c.startup);
  }
}

TEST(Keyboard, ExtendedKeyGivesZeroThenItsScanCode) {
  HeadlessBackend& keys = StartHeadlessConsole();
  EXPECT_FALSE(KeyWaiting());
  keys.Type("a");
  keys.TypeExtended(59);
  keys.Type("b");
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyCode(), 'a');
  EXPECT_EQ(ReadKeyCode(), 0);
  EXPECT_TRUE(KeyWaiting());  // the scan code is pending
  EXPECT_EQ(ReadKeyCode(), 59);
  EXPECT_EQ(ReadKeyCode(), 'b');
  EXPECT_FALSE(KeyWaiting());
  // Reading past the script throws instead of waiting, so a test that reads one key too many fails
  // rather than hangs.
  EXPECT_THROW(ReadKeyCode(), HeadlessStarved);
}

TEST(Keyboard, FlushEmptiesTypeAheadButKeepsThePendingCodeAndTheScript) {
  HeadlessBackend& keys = StartHeadlessConsole();
  keys.TypeExtended(72);
  keys.Type("q");
  EXPECT_EQ(ReadKeyCode(), 0);
  // TypeAhead keys are the ones a flush discards. Keys given to Type are the script and survive
  // it, as does the 72 still owed after the 0 read above.
  keys.TypeAhead("xyz");
  FlushKeyboard();
  EXPECT_EQ(keys.discards, 1);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKeyCode(), 72);
  EXPECT_EQ(ReadKeyCode(), 'q');
  EXPECT_FALSE(KeyWaiting());
}

TEST(Keyboard, TypeAheadRingHoldsOneLessThanItsCapacity) {
  ConsoleModel m;
  // Equal indexes mean an empty ring wherever they stand. A ring with all its slots filled would
  // look the same, which is why one slot stays unused.
  m.head = m.tail = TypeAheadCapacity - 3;  // so that the ring wraps
  for (int i = 0; i < TypeAheadCapacity - 1; ++i) {
    ASSERT_TRUE(ModelPushKey(m, KeyEntry{static_cast<std::uint8_t>(i), 0})) << i;
  }
  EXPECT_FALSE(ModelPushKey(m, KeyEntry{'x', 0}));
  for (int i = 0; i < TypeAheadCapacity - 1; ++i) {
    ASSERT_TRUE(ModelKeyQueued(m));
    ASSERT_EQ(ModelPopKey(m).ch, static_cast<std::uint8_t>(i));
  }
  EXPECT_FALSE(ModelKeyQueued(m));
}

TEST(WaitForKey, PromptsOnTheNextRowAndSwallowsOneKey) {
  HeadlessBackend& screen = StartHeadlessConsole();
  WriteText("Result");
  screen.Type("xy");
  WaitForKey();
  EXPECT_EQ(screen.RowText(1), "Result");
  EXPECT_EQ(screen.RowText(2), "Press any key to continue");
  EXPECT_EQ(screen.RowText(3), "");  // no echo
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 3);
  // Only x was swallowed; y is still there for the next reader.
  EXPECT_EQ(ReadKeyCode(), 'y');
}

TEST(ConsoleOutput, EveryWriteIsPresented) {
  HeadlessBackend& screen = StartHeadlessConsole();
  int before = screen.presents;
  WriteText("abc");
  // The count rises once per call, not once per character, and is compared with an earlier value
  // so that presents made during startup do not matter.
  EXPECT_EQ(screen.presents, before + 1);
  EXPECT_EQ(screen.RowText(1), "abc");
  WriteLineEnd();
  EXPECT_EQ(screen.presents, before + 2);
}

// Row r's typed marks (ConsoleModel::typed) as text: "^" for a cell the
// user typed, "." for one the program wrote, trailing dots removed.
std::string TypedMarks(int row) {
  std::string marks;
  for (bool typed : Console.typed[row - 1]) marks += typed ? '^' : '.';
  // Without a mark find_last_of returns npos, and npos + 1 wraps to 0, which gives an empty
  // string.
  return marks.substr(0, marks.find_last_of('^') + 1);
}

// The line editor's echo marks its cells as typed; program text, the blank
// row that scrolling brings in and the clears leave cells unmarked, and the
// marks move up with their rows.
TEST(TypedMarks, EchoMarksItsCellsAndTheMarksFollowTheCells) {
  HeadlessBackend& screen = StartHeadlessConsole();
  WriteText("Answer: ");
  screen.Type("4x\b2\r");  // the erased x: backspace, a typed blank, backspace
  LineEditor();
  EXPECT_EQ(screen.RowText(1), "Answer: 42");
  // The eight dots are the prompt "Answer: "; 4 and 2 stand in columns 9 and 10.
  EXPECT_EQ(TypedMarks(1), "........^^");
  EXPECT_EQ(TypedMarks(2), "");

  MoveCursor(9, 1);  // program text over a typed cell
  WriteText("5");
  EXPECT_EQ(TypedMarks(1), ".........^");

  MoveCursor(1, 24);
  WriteText("ab");
  screen.Type("cd\r");  // Enter on row 24 moves to row 25, no scroll
  LineEditor();
  screen.Type("ef\r");  // Enter on row 25 scrolls
  LineEditor();
  EXPECT_EQ(screen.RowText(23), "abcd");
  EXPECT_EQ(TypedMarks(23), "..^^");
  EXPECT_EQ(screen.RowText(24), "ef");
  EXPECT_EQ(TypedMarks(24), "^^");
  EXPECT_EQ(TypedMarks(25), "");
  EXPECT_EQ(TypedMarks(1), "");  // row 1 scrolled away; row 2 had no marks

  MoveCursor(4, 23);
  ClearToEndOfLine();
  EXPECT_EQ(TypedMarks(23), "..^");
  MoveCursor(1, 24);
  // The first line end goes from row 24 to row 25 and the second scrolls once, so the marks of
  // rows 23 and 24 are now on rows 22 and 23.
  WriteText("\r\n\r\n");  // a program line end that scrolls
  EXPECT_EQ(TypedMarks(22), "..^");
  EXPECT_EQ(TypedMarks(23), "^^");
  EXPECT_EQ(TypedMarks(25), "");

  ClearScreen();
  for (int row = 1; row <= ScreenRows; ++row) EXPECT_EQ(TypedMarks(row), "") << row;
}

}  // namespace
