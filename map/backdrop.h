// What the map draws under its targets: the land (and the borders between
// countries), the rings of distance and the spokes of bearing with their
// labels, and the Maidenhead fields.
//
// DrawLand(cr, layout, centre, borders): the land polygons filled and
//   their coasts stroked, clipped to the circle; with borders the
//   countries' borders under the coasts.
// DrawGrid(cr, writer, layout, miles, labels): rings every RingStep (2,500
//   km, or 1,500 miles), spokes every 15 degrees, the outer circle (the
//   antipode, labelled "antipode  20,004 km" just inside it); the rings'
//   and spokes' labels, whose boxes go to labels (a spoke's with a margin
//   of SpokeLabelKeep, the gap a target's label keeps from it).
// DrawFields(cr, writer, layout, centre, grid): the Maidenhead fields'
//   meridians and parallels, and each field's letters where they touch no
//   box of grid (the rings' and spokes' labels) nor another field's; the
//   letters' boxes are added to grid, for the targets' labels to keep
//   clear of.
// RingStep(miles, radiusKm): the rings' spacing in kilometres, on a map out
//   to radiusKm (0, or the antipode or beyond: the whole earth, 2,500 km or
//   1,500 miles; else MapRingStepKm's); RingStepText(miles, radiusKm) it as
//   the footer's scale gives it ("2,500 km", "1,500 mi", "500 km").
// On a near map (layout.Reach() > 0) the land, borders and fields are
// projected for its scale and clipped to its disc, the rings are those of
// its spacing, the rim is labelled with its distance like a ring, and the
// fields' letters stay within it.
#pragma once

#include <string>
#include <vector>

#include <cairo.h>

#include "map/labels.h"
#include "map/layout.h"
#include "map/page_text.h"
#include "map/projection.h"

void DrawLand(cairo_t* cr, const Layout& layout, GeoPoint centre, bool borders);
void DrawGrid(cairo_t* cr, MapWriter& writer, const Layout& layout, bool miles, std::vector<Box>& labels);
void DrawFields(cairo_t* cr, MapWriter& writer, const Layout& layout, GeoPoint centre,
                std::vector<Box>& grid);
double RingStep(bool miles, double radiusKm = 0);
// The rim's distance as the map writes it: "3,000 km", "1,200 mi".
std::string RimText(const Layout& layout, bool miles);
std::string RingStepText(bool miles, double radiusKm = 0);
