// The user's own station: the station data file TAVO.DAT and its setup.
#pragma once

#include "coords/degrees.h"
#include "grid/grid.h"

extern Degrees HomeLat;        // north-positive
extern Degrees HomeLon;        // west-positive
extern GridSquare HomeGrid;    // "None" until a station is known
extern bool StationMissing;    // true until a load succeeds
extern bool KeepGoing;         // set by every entry form

// The station check of the main loop.
void LoadStation();
// Menu key 7, and the setup that LoadStation offers.
void SetupStation();
