// The greyline: the night side of the earth shaded, the civil twilight
// band (the sun's centre 0 to 6 degrees below the horizon) in a lighter
// shade, and the terminator (altitude 0) drawn, for MapRequest's
// greylineTime.
//
// Both edges are small circles about the antisolar point, of radius 90 and
// 84 degrees on the sphere on which map/sun.h's altitude is measured; each
// is a ring of DayRingVertices vertices with the dark side on its right,
// projected and cut at the antipode as the land is (ProjectPolygon), so
// the shading holds wherever the circle runs: through the antipode's rim,
// round a pole in polar day or night, through both poles at an equinox.
//
// NightRing(sun, depth): the circle where the sun is depth degrees below
//   the horizon (0: the terminator), closed, the side where it is lower on
//   its right.
// DrawGreyline(cr, layout, centre, sun): the shades over the land and sea,
//   clipped to the map's disc, and the terminator.
#pragma once

#include <vector>

#include <cairo.h>

#include "map/layout.h"
#include "map/projection.h"
#include "map/sun.h"

inline constexpr int DayRingVertices = 720;
// The shades, a see-through dark blue over the map: twilight, then night
// over it as well.
inline constexpr Ink NightInk{0.05, 0.07, 0.20};
inline constexpr double TwilightAlpha = 0.18;
inline constexpr double NightAlpha = 0.22;
inline constexpr Ink TerminatorInk{0.85, 0.55, 0.05};

std::vector<GeoPoint> NightRing(const SunPlace& sun, double depth);
void DrawGreyline(cairo_t* cr, const Layout& layout, GeoPoint centre, const SunPlace& sun);
