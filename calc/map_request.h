// tavo-calc --map: the great-circle map centred on FROM (or the station),
// with a line, a dot and a label for each TO.
#pragma once

#include <string>
#include <vector>

#include "calc/point.h"
#include "calc/output.h"
#include "map/request.h"

// Where the map draws a point: on the globe.  A square past field R or
// subsquare X decodes beyond a pole or the 180th meridian (SS00aa); the
// lines are computed from the point as decoded, as tavo does.
void MapPosition(const CalcPoint& point, double& lat, double& lon);

// A target's label as a wall map wants it: the name (the target's grid
// square unless it was given one), the distance in whole km (whole statute
// miles with miles) and the true bearing in whole degrees, each rounded to
// nearest as FormatFixed rounds, a bearing that rounds to 360 shown as 0:
// "JO01aa  5459 km  53°".
std::string MapLabel(const std::string& name, const CalcLine& line, bool miles);
// The label without the name: "5459 km  53°".
std::string MapLabelDetail(const CalcLine& line, bool miles);

// The map's centre and targets from the points: words[0] is FROM unless
// home is given (without it, no words at all is an error), the rest are the
// TOs.  A TO may carry a name, NAME=POINT (London=IO91wm): the name is
// everything before the last "=", and must not be empty.  The lines are Thomas's, or with exact the exact geodesic.  False
// when any word cannot be read, with one message for each such word in
// errors (ParsePoint's).
bool BuildMapRequest(const std::vector<std::string>& words, const CalcPoint* home, bool exact, bool miles,
                     MapRequest& request, std::vector<std::string>& errors,
                     SquareCompletion squares = SquareCompletion::Centre);

// --radius auto: the radius MapAutoRadiusKm picks for the request's targets
// (each weighted by its count), by the exact geodesic from the centre, and
// in held the share of the count it holds; 0 for the whole earth.
double AutoMapRadiusKm(const MapRequest& request, bool miles, double& held);
