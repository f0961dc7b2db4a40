// A near map's targets beyond its rim (MapRequest::radiusKm): each a mark
// on the rim at its bearing, in its colour, and beside each group of marks
// (a sector of at most RimSectorDegrees, from its first mark clockwise) the
// number of contacts they stand for (MapTarget::count), inside the rim.
//
// BeyondRim(layout, centre, target, azimuth): whether the target lies
//   beyond the rim of a near map (never on the whole earth's), with its
//   azimuth from the centre, degrees.
// DrawRimMarks(cr, writer, layout, request, taken): the marks and their
//   counts; their boxes go to taken, for the labels to keep clear of.  A
//   point given twice is marked once, as DrawTargets draws it once.
//   Returns the contacts beyond the rim.
#pragma once

#include <vector>

#include <cairo.h>

#include "map/labels.h"
#include "map/layout.h"
#include "map/page_text.h"
#include "map/request.h"

inline constexpr double RimSectorDegrees = 10;
// A mark: a triangle pointing outwards, centred on the rim, this size
// (fractions of the map's width).
inline constexpr double RimMarkSize = 0.007;

bool BeyondRim(const Layout& layout, GeoPoint centre, const MapTarget& target, double& azimuth);
long DrawRimMarks(cairo_t* cr, MapWriter& writer, const Layout& layout, const MapRequest& request,
                  std::vector<Box>& taken);
