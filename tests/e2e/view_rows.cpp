// view_rows: the console on the terminal writes "row 1" to "row 24", waits
// for a key, writes "row 25" (both ends of the screen now hold text, so a
// 24-row window moves to rows 2-25), waits for a key, blanks row 25 and
// puts the cursor on row 1 (the window moves back to rows 1-24), waits for
// a key and ends.  A test program, never installed.
#include <string>

#include "console/console.h"
#include "console/terminal.h"

namespace {

void WriteRow(int row) {
  MoveCursor(1, row);
  WriteText("row " + std::to_string(row));
}

}  // namespace

int main() {
  if (!TerminalAvailable()) return 1;
  TerminalBackend terminal;
  ConsoleStartUp(terminal);
  ClearScreen();
  for (int row = 1; row <= 24; ++row) WriteRow(row);
  ReadKeyCode();
  WriteRow(25);
  ReadKeyCode();
  MoveCursor(1, 25);
  ClearToEndOfLine();
  MoveCursor(1, 1);
  ReadKeyCode();
  return 0;
}
