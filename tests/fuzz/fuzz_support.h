// Helpers shared by the fuzz targets: a private working directory for the
// station data file, and the screen checks.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"

// Report a broken property and abort, so that libFuzzer keeps the input.
[[noreturn]] inline void FuzzFailure(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "FUZZ PROPERTY BROKEN: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// The process works in a fresh temporary directory of its own, so that the
// station data file TAVO.DAT the targets read and write never touches the
// caller's directory.  Removed again when the process ends normally.
inline void EnterPrivateDirectory() {
  static std::string dir;
  if (!dir.empty()) return;
  char pattern[] = "/tmp/tavo-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) FuzzFailure("cannot make a working directory");
  dir = pattern;
  std::atexit([] {
    unlink((dir + "/TAVO.DAT").c_str());
    rmdir(dir.c_str());
  });
}

// The screen as the lower-cased text of its rows.
inline std::string LowerRow(const ConsoleModel& m, int row) {
  std::string text(ScreenColumns, ' ');
  for (int column = 0; column < ScreenColumns; ++column) {
    text[column] = static_cast<char>(std::tolower(m.cells[row][column].ch));
  }
  return text;
}

// The cursor is on the 80x25 screen.
inline void CheckCursor(const ConsoleModel& m) {
  if (m.cursorColumn < 1 || m.cursorColumn > ScreenColumns || m.cursorRow < 1 || m.cursorRow > ScreenRows) {
    FuzzFailure("cursor off the screen",
                "column " + std::to_string(m.cursorColumn) + ", row " + std::to_string(m.cursorRow));
  }
}

// The cursor is on the screen and no row shows "nan" or "inf" in any case.
inline void CheckScreen(const ConsoleModel& m) {
  CheckCursor(m);
  for (int row = 0; row < ScreenRows; ++row) {
    const std::string text = LowerRow(m, row);
    if (text.find("nan") != std::string::npos || text.find("inf") != std::string::npos) {
      std::string screen;
      for (int r = 0; r < ScreenRows; ++r) {
        for (int c = 0; c < ScreenColumns; ++c) screen += static_cast<char>(m.cells[r][c].ch);
        screen += '\n';
      }
      FuzzFailure("the screen shows nan or inf", screen);
    }
  }
}
