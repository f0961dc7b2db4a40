// tavo-calc --map: the great-circle map centred on FROM (or the station),
// with a line, a dot and a label for each TO.
#pragma once

#include <string>
#include <vector>

#include "calc/point.h"
#include "calc/output.h"
#include "map/map.h"

// A target's label: its grid square, the distance in km (in statute miles
// with miles) and the true bearing, rounded as tavo-calc prints them:
// "JO01aa  5458.763 km  52.82°".
std::string MapLabel(const CalcPoint& from, const CalcPoint& to, const CalcLine& line, bool miles);

// The map's centre and targets from the points: words[0] is FROM unless
// home is given (without it, no words at all is an error), the rest are the
// TOs.  The lines are Thomas's, or with exact the exact geodesic.  False
// when any word cannot be read, with one message for each such word in
// errors (ParsePoint's).
bool BuildMapRequest(const std::vector<std::string>& words, const CalcPoint* home, bool exact, bool miles,
                     MapRequest& request, std::vector<std::string>& errors,
                     SquareCompletion squares = SquareCompletion::Centre);
