/*
 * Draws the title and menu and turns key presses into command calls, in a loop without a break.
 * Each pass redraws the screen, tries to load the station while it is flagged missing, then waits
 * for a key; a command that returns lands back at the redraw. The coordinates and squares defined
 * here are working storage shared by the commands, so values left by one are still there when the
 * next starts.
 */
#include "app/menu.h"

#include "console/console.h"
#include "console/keys.h"
#include "station/station.h"

// Longitudes count west as positive: the commands hand them to LatLonToGrid unchanged, whereas
// callers with east-positive values negate them first.
Degrees Lat1 = 0, Lon1 = 0, Lat2 = 0, Lon2 = 0;
GridSquare Grid1, Grid2;

namespace {

// Checkpoint locations of the main menu: segment 1, one offset each.
constexpr CodeLocation AfterTitle = 0x0001'0001;
constexpr CodeLocation AfterPurpose = 0x0001'0002;
constexpr CodeLocation AfterReference = 0x0001'0003;
constexpr CodeLocation AfterReferenceContinued = 0x0001'0004;
constexpr CodeLocation AfterFirstCredit = 0x0001'0005;
constexpr CodeLocation AfterFirstCreditEnd = 0x0001'0006;
constexpr CodeLocation AfterSecondCredit = 0x0001'0007;
constexpr CodeLocation AfterSecondCreditEnd = 0x0001'0008;
constexpr CodeLocation AfterBlankRow11 = 0x0001'0009;
constexpr CodeLocation AfterBlankRow12 = 0x0001'000A;
// The eight lines use 0x10 to 0x17, directly below AfterEmptyRow at 0x18, so a ninth line would
// share its location.
constexpr CodeLocation AfterMenuLine = 0x0001'0010;  // + the line's index, 0 to 7
constexpr CodeLocation AfterEmptyRow = 0x0001'0018;
constexpr CodeLocation AfterPrompt = 0x0001'0019;

// Indexed by key minus '1', so the order must match the menu text: '3' gives index 2,
// OptionGridToGrid.
void (*const Commands[])() = {
    OptionHomeToGrid,  OptionHomeToPoint, OptionGridToGrid, OptionPointToPoint,
    OptionPointToGrid, OptionGridToPoint, SetupStation,
};

const char* const MenuLines[] = {
    "Press <1> for calculations from your QTH to another grid square",
    "      <2> for calculations from your QTH to another latitude/longitude",
    "      <3> for calculations between any two grid squares",
    "      <4> for calculations between any two latitude/longitude points",
    "      <5> to convert latitude/longitude to grid square",
    "      <6> to convert grid square to latitude/longitude",
    "      <7> set your stored QTH",
    "     <Esc> to quit the program",
};

void LineEnd(CodeLocation where) {
  WriteLineEnd();
  CheckIo(where);
}

void DrawTitle() {
  ClearScreen();
  BrightText();
  MoveCursor(20, 1);
  WriteText("TAVO2000 *2000* : TAVO Calculator");
  CheckIo(AfterTitle);
  NormalText();
  MoveCursor(10, 3);
  WriteText("Calculates bearing & distance, compensating for earth's shape");
  CheckIo(AfterPurpose);
  MoveCursor(2, 6);
  WriteText("REF: Thomas, P.D., 1970, Spheroidal Geodesics, reference systems, & local");
  CheckIo(AfterReference);
  MoveCursor(2, 7);
  WriteText("                  geometry, U.S. Naval Oceanographic Office #SP-138, 165 pp.");
  CheckIo(AfterReferenceContinued);
  MoveCursor(10, 9);
  WriteText("Distances and bearings on the Clarke 1866 ellipsoid, not a sphere");
  CheckIo(AfterFirstCredit);
  LineEnd(AfterFirstCreditEnd);
  MoveCursor(27, 10);
  WriteText("Points by Maidenhead locator or by latitude/longitude");
  CheckIo(AfterSecondCredit);
  LineEnd(AfterSecondCreditEnd);
  LineEnd(AfterBlankRow11);
  LineEnd(AfterBlankRow12);
}

void DrawMenu() {
  CodeLocation where = AfterMenuLine;
  for (const char* line : MenuLines) {
    WriteText(line);
    LineEnd(where++);
  }
  LineEnd(AfterEmptyRow);
  WriteText("Your choice: ");
  LineEnd(AfterPrompt);
}

}  // namespace

void MainMenu() {
  for (;;) {
    DrawTitle();
    // Tested on each pass, so the load is repeated at every return to the menu for as long as the
    // flag stays set.
    if (StationMissing) LoadStation();
    DrawMenu();
    AwaitKey();
    int key = ReadKeyCode();
    // This range keeps the index within the seven entries of Commands. Keys other than these and
    // Esc just cause a redraw.
    if (key >= '1' && key <= '7') {
      Commands[key - '1']();
    } else if (key == Esc) {
      ClearScreen();
      EndProgram(0);
    }
  }
}
