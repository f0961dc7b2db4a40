// The long path to a target as the map draws it.
//
// AddLongPath(cr, layout, centre, target): the geodesic from the centre on
//   target.longAzimuth for target.longKm, added to cairo's path in steps
//   of LongPathStepKm, each point placed by the projection: past the
//   antipode a point's shortest geodesic comes from the other side, so the
//   line runs to the rim and comes back in from the far side.  The line is
//   broken where it passes through the cap about the antipode (CapKm).
#pragma once

#include <cairo.h>

#include "map/layout.h"
#include "map/projection.h"
#include "map/request.h"

inline constexpr double LongPathStepKm = 100;

void AddLongPath(cairo_t* cr, const Layout& layout, GeoPoint centre, const MapTarget& target);
