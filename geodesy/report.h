// The bearing and distance report screen.
#pragma once

#include "coords/degrees.h"
#include "grid/codec.h"

// Longitudes west-positive; latitudes before longitudes.
void ShowBearingDistance(GridSquare fromGrid, GridSquare toGrid, Degrees fromLat, Degrees toLat,
                         Degrees fromLon, Degrees toLon);
