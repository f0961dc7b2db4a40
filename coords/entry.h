// The latitude/longitude entry form.
#pragma once

#include <string_view>

#include "coords/degrees.h"

// True when lo <= x and x <= hi.
bool InRange(long double x, long double lo, long double hi);

// The flag the entry forms set for the menu commands and the station setup:
// they pass it as the keepGoing of ReadLatLon here and of ReadGridSquare
// (grid/entry.h).  True at start.
extern bool KeepGoing;

// The full-screen entry form: the title centred on row 10, then latitude and
// longitude in degrees, minutes and seconds.  lon is written only when the
// longitude was asked.  keepGoing is false when the user quit.
void ReadLatLon(std::string_view title, Degrees& lat, Degrees& lon, bool& keepGoing);
