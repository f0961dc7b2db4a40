// TEMPORARY: empty menu commands and station routines, so that the program
// links and its menu works before the real ones exist.  This file is deleted
// when the bearing and distance commands, the conversion commands and the
// station file land.
#include "app/menu.h"
#include "station/station.h"

Degrees HomeLat = 0;
Degrees HomeLon = 0;
GridSquare HomeGrid = "None";
bool StationMissing = true;
bool KeepGoing = true;

void OptionHomeToGrid() {}
void OptionHomeToPoint() {}
void OptionGridToGrid() {}
void OptionPointToPoint() {}
void OptionPointToGrid() {}
void OptionGridToPoint() {}

// Reads nothing and writes nothing: a missing station file shows nothing.
void LoadStation() {}
void SetupStation() {}
