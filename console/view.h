// Which rows of the 80x25 model a terminal window shows.
//
// A window of 25 rows or more shows all 25.  A window of exactly 24 rows
// (80x24 is the default of most terminal emulators) shows 24 of them,
// chosen afresh at every update so that the view follows the screen and
// always holds the cursor:
//   * rows 2-25 when row 1 is blank and the cursor is not on it,
//   * else rows 1-24 when row 25 is blank and the cursor is not on it,
//   * else the 24 rows that hold the cursor, dropping row 1: rows 1-24 only
//     while the cursor is on row 1.
// A row is blank when every cell shows nothing (a blank or character 0),
// whatever its attribute.  A pure function: no terminal here.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"

// The smallest window that can show the screen.
inline constexpr int MinimumTerminalRows = ScreenRows - 1;

// The model row (from 1) shown on the window's first row: 1 or 2.  Windows
// of fewer than MinimumTerminalRows rows show nothing; the answer is 1.
int ViewFirstRow(const ConsoleModel& m, int terminalRows);

// What a window of windowColumns x windowRows, too small for the screen,
// shows: the size it needs, its own, and how to go on, in lines of at most
// windowColumns characters broken between words (a word longer than a line
// is cut).  Each sentence begins a line.
std::vector<std::string> TooSmallMessage(int windowColumns, int windowRows);
