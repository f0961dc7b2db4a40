#include "console/view.h"

#include <gtest/gtest.h>

namespace {

// A model with the given rows holding text and the cursor on a row.
ConsoleModel WithRows(std::initializer_list<int> rows, int cursorRow) {
  ConsoleModel m;
  for (int row : rows) m.cells[row - 1][4].ch = 'A';
  m.cursorRow = cursorRow;
  return m;
}

}  // namespace

TEST(ViewFirstRow, TwentyFourRowsFollowTheScreen) {
  struct Case {
    const char* name;
    ConsoleModel model;
    int first;
  } cases[] = {
      {"blank screen", WithRows({}, 12), 2},
      {"form: hint on row 25, row 1 blank", WithRows({10, 12, 25}, 12), 2},
      {"menu: title on row 1, rows 23-25 blank", WithRows({1, 13, 22}, 23), 1},
      {"both ends blank: row 1 goes", WithRows({10}, 10), 2},
      // The cursor stays in view, also on a blank row.
      {"row 1 blank, cursor on it", WithRows({25}, 1), 1},
      {"blank screen, cursor on row 1", WithRows({}, 1), 1},
      {"row 25 blank, cursor on it", WithRows({1, 24}, 25), 2},
      {"both ends used, cursor below row 1", WithRows({1, 25}, 24), 2},
      {"both ends used, cursor on row 25", WithRows({1, 25}, 25), 2},
      {"both ends used, cursor on row 1", WithRows({1, 25}, 1), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ViewFirstRow(c.model, 24), c.first) << c.name;
  }
}

TEST(ViewFirstRow, OtherHeightsShowFromRowOne) {
  ConsoleModel formWithHint = WithRows({10, 25}, 12);
  for (int rows : {25, 26, 50, 23, 1, 0}) EXPECT_EQ(ViewFirstRow(formWithHint, rows), 1) << rows;
}

TEST(ViewFirstRow, ABlankIsBlankInAnyAttributeAndCharacterZeroToo) {
  ConsoleModel m = WithRows({10}, 10);
  m.cells[0][0] = Cell{' ', static_cast<std::uint8_t>(DefaultAttribute | IntensityBit)};
  m.cells[0][1] = Cell{0, DefaultAttribute};
  EXPECT_EQ(ViewFirstRow(m, 24), 2);
  m.cells[0][79].ch = '.';  // one character in the last column is not blank
  EXPECT_EQ(ViewFirstRow(m, 24), 1);
}
