// The user's own station on the screen: the station check at start-up and
// the setup (the file itself: station/station_file.h).
#pragma once

#include "coords/degrees.h"
#include "grid/codec.h"

extern Degrees HomeLat;      // north-positive
extern Degrees HomeLon;      // west-positive
extern GridSquare HomeGrid;  // "None" until a station is known
extern bool StationMissing;  // true until a load succeeds

// The station check of the main loop.
void LoadStation();
// Menu key 7, and the setup that LoadStation offers.
void SetupStation();
