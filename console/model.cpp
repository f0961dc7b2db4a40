// The 80x25 screen model and its type-ahead ring; no I/O here.
#include "console/console.h"
#include "console/keys.h"

// Applies output characters and key presses to a model the caller passes in; Console is the shared
// one. Written cells advance a 1-based cursor, which wraps and scrolls, while keys enter the ring
// at tail and leave at head.
ConsoleModel Console;

namespace {

void NextRow(ConsoleModel& m) {
  if (m.cursorRow >= ScreenRows) {
    ModelScrollUp(m);
    m.cursorRow = ScreenRows;
  } else {
    ++m.cursorRow;
  }
}

}  // namespace

void ModelPutChar(ConsoleModel& m, std::uint8_t ch, bool typed) {
  switch (ch) {
    case CarriageReturn:
      m.cursorColumn = 1;
      break;
    case LineFeed:
      NextRow(m);
      break;
    case Backspace:
      // Moves without erasing, which is why EraseLast echoes "\b \b".
      if (m.cursorColumn > 1) --m.cursorColumn;
      break;
    case Bell:
      break;  // the bell is the backend's; no cell changes
    default:
      m.cells[m.cursorRow - 1][m.cursorColumn - 1] = Cell{ch, m.currentAttr};
      m.typed[m.cursorRow - 1][m.cursorColumn - 1] = typed;
      // Wraps at once: filling the last cell of the bottom row already scrolls.
      if (++m.cursorColumn > ScreenColumns) {
        m.cursorColumn = 1;
        NextRow(m);
      }
      break;
  }
}

void ModelBlankRow(ConsoleModel& m, int row, int fromColumn) {
  for (int column = fromColumn; column <= ScreenColumns; ++column) {
    m.cells[row - 1][column - 1] = Cell{' ', m.currentAttr};
    m.typed[row - 1][column - 1] = false;
  }
}

void ModelScrollUp(ConsoleModel& m) {
  // Top row first, so each row is copied before it is overwritten.
  for (int row = 1; row < ScreenRows; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      m.cells[row - 1][column] = m.cells[row][column];
      m.typed[row - 1][column] = m.typed[row][column];
    }
  }
  ModelBlankRow(m, ScreenRows, 1);
}

bool ModelPushKey(ConsoleModel& m, KeyEntry key) {
  int next = (m.tail + 1) % TypeAheadCapacity;
  // One slot stays free, since head equal to tail means empty.
  if (next == m.head) return false;
  m.typeAhead[m.tail] = key;
  m.tail = next;
  return true;
}

bool ModelKeyQueued(const ConsoleModel& m) { return m.head != m.tail; }

// Check ModelKeyQueued first: popping an empty ring puts head just past tail, which reads as full.
KeyEntry ModelPopKey(ConsoleModel& m) {
  KeyEntry key = m.typeAhead[m.head];
  m.head = (m.head + 1) % TypeAheadCapacity;
  return key;
}
