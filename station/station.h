// The user's own station: the station data file TAVO.DAT and its setup.
#pragma once

#include <string>

#include "coords/degrees.h"
#include "grid/grid.h"

extern Degrees HomeLat;      // north-positive
extern Degrees HomeLon;      // west-positive
extern GridSquare HomeGrid;  // "None" until a station is known
extern bool StationMissing;  // true until a load succeeds
extern bool KeepGoing;       // set by every entry form

// Read TAVO.DAT in the current directory as LoadStation reads it, without
// touching the screen: the latitude and the west-positive longitude, the
// first two numbers of the file.  A file that is not a regular file (a FIFO,
// a device, a socket, a directory) counts as one that cannot be opened.
// An empty file, or one with a single number, reads as 0 for what is
// missing.  On failure returns false, leaves lat and lon alone and puts a
// short message for the user in why (the file is missing, not a regular
// file, cannot be read, or holds a malformed number).  No input/output
// error is left pending.  A long file is read to its end; every 32 KB the
// console backend's keys and signals are looked at (KeyWaiting), so a
// break or a terminating signal ends the run during the read.
bool ReadStationFile(Degrees& lat, Degrees& lon, std::string& why);

// The station check of the main loop.
void LoadStation();
// Menu key 7, and the setup that LoadStation offers.
void SetupStation();
