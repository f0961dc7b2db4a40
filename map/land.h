// The coastlines and borders of the map: Natural Earth's 1:110m land
// polygons and admin-0 country borders (public domain), compiled into the
// program from map/data/land-110m.inc and map/data/borders-110m.inc.
#pragma once

#include <vector>

#include "map/projection.h"

// One polygon: its outline, then its holes.  Each ring is closed (its last
// vertex repeats the first) and has the land on the right of its direction.
struct LandPolygon {
  std::vector<std::vector<GeoPoint>> rings;
};

// Every land polygon, read from the compiled data on the first call.
const std::vector<LandPolygon>& LandPolygons();

// The number of distinct vertices of all rings (the repeated closing vertex
// of each ring not counted).
int LandVertexCount();

// Every land border between two countries, an open line each (the
// coastlines are the land's), read from the compiled data on the first
// call.
const std::vector<std::vector<GeoPoint>>& BorderLines();
