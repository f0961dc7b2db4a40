// The menu commands of keys 1 to 6: each a loop over its entry form that
// shows a result and asks again until the user enters the quit value.
#include <cmath>

#include "app/menu.h"
#include "console/console.h"
#include "coords/entry.h"
#include "coords/text.h"
#include "coords/degrees.h"
#include "geodesy/report.h"
#include "grid/entry.h"
#include "station/station.h"

namespace {

// Checkpoints of the commands, one location each.
constexpr CodeLocation GridToGridAfterFirstLabel = 0x0003'0010;
// These three follow the order of OptionGridToGrid's writes; the two ReadGridSquare calls there
// have no checkpoint of their own here.
constexpr CodeLocation GridToGridAfterFirstEntry = 0x0003'0011;
constexpr CodeLocation GridToGridAfterSecondLabel = 0x0003'0012;
// Each command's offsets start at a multiple of 0x10, which leaves room for another checkpoint
// without renumbering the next command's.
constexpr CodeLocation PointToGridAfterLineEnd = 0x0003'0050;
constexpr CodeLocation PointToGridAfterResult = 0x0003'0051;
constexpr CodeLocation GridToPointAfterLineEnd = 0x0003'0060;
constexpr CodeLocation GridToPointAfterGrid = 0x0003'0061;
constexpr CodeLocation GridToPointAfterLatitude = 0x0003'0062;
constexpr CodeLocation GridToPointAfterLongitude = 0x0003'0063;

// "  41.729°  =  41° 43' 45" North": a coordinate's magnitude in decimal
// and in degrees, minutes and seconds, with its hemisphere word.
std::string CoordinateLine(Degrees value, const char* kind) {
  // Both number formats get the magnitude, but HemisphereName gets the signed value, because its
  // word stands in for the minus sign.
  const Degrees magnitude = std::fabs(value);
  return FormatFixed(magnitude, 8, 3) + DegreeSign + "  =  " + FormatDMS(magnitude) +
         HemisphereName(value, kind);
}

}  // namespace

void OptionHomeToGrid() {
  do {
    ClearScreen();
    MoveCursor(1, FormRow);
    // The grid form takes longitude before latitude, while ReadLatLon takes latitude first. Both
    // are Degrees, so a swap would compile without complaint.
    ReadGridSquare(Grid2, Lon2, Lat2, KeepGoing);
    if (KeepGoing) ShowBearingDistance(HomeGrid, Grid2, HomeLat, Lat2, HomeLon, Lon2);
  } while (KeepGoing);
}

void OptionHomeToPoint() {
  do {
    ReadLatLon("Other location", Lat2, Lon2, KeepGoing);
    if (KeepGoing) {
      // The form fills in coordinates only. Without this step the report would get the Grid2 left
      // by an earlier pass or command.
      LatLonToGrid(Lat2, Lon2, Grid2);
      ShowBearingDistance(HomeGrid, Grid2, HomeLat, Lat2, HomeLon, Lon2);
    }
  } while (KeepGoing);
}

// Quitting at either square ends the command: after the first, the second prompt is skipped, and
// after either one there is no report.
void OptionGridToGrid() {
  do {
    ClearScreen();
    MoveCursor(1, FormRow);
    WriteText("   Enter first");
    CheckIo(GridToGridAfterFirstLabel);
    ReadGridSquare(Grid1, Lon1, Lat1, KeepGoing);
    WriteLineEnd();
    CheckIo(GridToGridAfterFirstEntry);
    if (KeepGoing) {
      WriteText("   Enter second");
      CheckIo(GridToGridAfterSecondLabel);
      ReadGridSquare(Grid2, Lon2, Lat2, KeepGoing);
    }
    // KeepGoing holds the answer of whichever entry ran last, so this one test covers a quit at
    // the first or the second square.
    if (KeepGoing) ShowBearingDistance(Grid1, Grid2, Lat1, Lat2, Lon1, Lon2);
  } while (KeepGoing);
}

void OptionPointToPoint() {
  do {
    ReadLatLon("Location #1", Lat1, Lon1, KeepGoing);
    if (KeepGoing) {
      // Grid1 is derived before the second form appears, so a quit there leaves Lat1, Lon1 and
      // Grid1 already overwritten.
      LatLonToGrid(Lat1, Lon1, Grid1);
      ReadLatLon("Location #2", Lat2, Lon2, KeepGoing);
    }
    if (KeepGoing) {
      LatLonToGrid(Lat2, Lon2, Grid2);
      ShowBearingDistance(Grid1, Grid2, Lat1, Lat2, Lon1, Lon2);
    }
  } while (KeepGoing);
}

void OptionPointToGrid() {
  do {
    ReadLatLon("Location?", Lat1, Lon1, KeepGoing);
    if (KeepGoing) {
      LatLonToGrid(Lat1, Lon1, Grid1);
      WriteLineEnd();
      CheckIo(PointToGridAfterLineEnd);
      BrightText();
      WriteText("Grid square: ");
      // The DisplayGrid temporary lives until the end of this statement, so its view can be used
      // throughout the WriteText call.
      WriteText(DisplayGrid(Grid1).View());
      WriteLineEnd();
      CheckIo(PointToGridAfterResult);
      DimText();
      WaitForKey();
    }
  } while (KeepGoing);
}

void OptionGridToPoint() {
  do {
    ClearScreen();
    MoveCursor(1, FormRow);
    ReadGridSquare(Grid2, Lon2, Lat2, KeepGoing);
    if (KeepGoing) {
      WriteLineEnd();
      CheckIo(GridToPointAfterLineEnd);
      BrightText();
      WriteText("Grid     :   ");
      WriteText(DisplayGrid(Grid2).View());
      WriteLineEnd();
      CheckIo(GridToPointAfterGrid);
      WriteText("Latitide : " + CoordinateLine(Lat2, "Lat"));
      WriteLineEnd();
      CheckIo(GridToPointAfterLatitude);
      WriteText("Longitude: " + CoordinateLine(Lon2, "Lon"));
      CheckIo(GridToPointAfterLongitude);
      DimText();
      // The next pass begins with ClearScreen, which would wipe the result at once without this
      // wait.
      WaitForKey();
    }
  } while (KeepGoing);
}
