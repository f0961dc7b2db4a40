// The yardstick for tavo's start-up and output: the least an ncurses
// program does to show the same title screen and menu and wait for a key.
#include <curses.h>

int main() {
  initscr();
  // Ctrl-C and the other control keys arrive as plain characters instead of signals, so they too
  // end the wait in getch.
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  attron(A_BOLD);
  mvaddstr(0, 19, "TAVO2000 *2000* : TAVO Calculator");
  attroff(A_BOLD);
  mvaddstr(2, 9, "Calculates bearing & distance, compensating for earth's shape");
  mvaddstr(5, 1, "REF: Thomas, P.D., 1970, Spheroidal Geodesics, reference systems, & local");
  mvaddstr(6, 1, "                  geometry, U.S. Naval Oceanographic Office #SP-138, 165 pp.");
  mvaddstr(8, 9, "Distances and bearings on the Clarke 1866 ellipsoid, not a sphere");
  mvaddstr(9, 26, "Points by Maidenhead locator or by latitude/longitude");
  mvaddstr(12, 0, "Press <1> for calculations from your QTH to another grid square");
  mvaddstr(13, 0, "      <2> for calculations from your QTH to another latitude/longitude");
  mvaddstr(14, 0, "      <3> for calculations between any two grid squares");
  mvaddstr(15, 0, "      <4> for calculations between any two latitude/longitude points");
  mvaddstr(16, 0, "      <5> to convert latitude/longitude to grid square");
  mvaddstr(17, 0, "      <6> to convert grid square to latitude/longitude");
  mvaddstr(18, 0, "      <7> set your stored QTH");
  mvaddstr(19, 0, "     <Esc> to quit the program");
  mvaddstr(21, 0, "Your choice: ");
  // Leaves the cursor at the start of the row below the prompt, where the refresh then puts it on
  // the terminal.
  move(22, 0);
  // The calls above only changed the window in memory; here the whole screen goes out as one
  // update.
  refresh();
  getch();
  // Restores the terminal's modes; without it the shell would be left raw and without echo.
  endwin();
  return 0;
}
