// The station data file TAVO.DAT in the current directory, without a
// screen: reading it, turning it into a point, its content, and its atomic
// save (station/save.h).
#pragma once

#include <cstdint>
#include <string>

#include "coords/degrees.h"
#include "grid/codec.h"
#include "station/save.h"

// The file holds the latitude, one blank and the west-positive longitude,
// each in 8 characters with 3 decimals, and no line end.
std::string StationFileContent(Degrees lat, Degrees lon);

// What reading the station file came to: the error code of each stage
// (text/io_error.h), 0 where it went well.  A failed open skips the other
// two stages.
struct StationFileRead {
  std::uint16_t openError = 0;
  std::uint16_t readError = 0;
  std::uint16_t closeError = 0;
  int numbers = 0;  // the numbers the file held, 0 to 2 (a missing one reads as 0)
};

// Open TAVO.DAT, read its first two numbers (the latitude and the
// west-positive longitude, as text files read numbers; 0 for what is
// missing), skip the rest of the line and close it, leaving no error
// pending.  lat and lon are set only when the file was opened and read
// without error.  A file that is not a regular file (a FIFO, a device, a
// socket, a directory) counts as one that cannot be opened.  A long file is
// read to its end, calling the text files' poll every 32 KB.
StationFileRead ReadStationNumbers(Degrees& lat, Degrees& lon);

// The same read with a reason: on failure returns false, leaves lat and lon
// alone and puts a short message for the user in why (the file is missing,
// not a regular file, cannot be read, or holds a malformed number).
bool ReadStationFile(Degrees& lat, Degrees& lon, std::string& why);

// The station as a point on the globe: the file read as ReadStationFile
// reads it, brought onto the globe as tavo does with a point a little beyond
// a pole or the 180th meridian (NormalizePoint), and its 6-character grid
// square (LatLonToGrid, stored form).  lon is west-positive, as in the file.
// False, with lat, lon and grid unchanged, when the file cannot be read,
// holds fewer than two numbers (tavo reads what is missing as 0; a program
// given no station says so instead), or holds a point still off the globe
// (beyond what the entry form makes, or not a number); why is then one line
// that says what is wrong and that tavo's key 7 sets the station.
bool ReadStationPoint(Degrees& lat, Degrees& lon, GridSquare& grid, std::string& why);
