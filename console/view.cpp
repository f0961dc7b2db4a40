#include "console/view.h"

namespace {

bool RowBlank(const ConsoleModel& m, int row) {
  for (const Cell& cell : m.cells[row - 1]) {
    if (cell.ch != ' ' && cell.ch != 0) return false;
  }
  return true;
}

}  // namespace

int ViewFirstRow(const ConsoleModel& m, int terminalRows) {
  if (terminalRows != MinimumTerminalRows) return 1;
  if (RowBlank(m, 1) && m.cursorRow != 1) return 2;
  if (RowBlank(m, ScreenRows) && m.cursorRow != ScreenRows) return 1;
  return m.cursorRow == 1 ? 1 : 2;
}
