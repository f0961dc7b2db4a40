#include "map/greyline.h"

#include <cmath>

#include "coords/degrees.h"

namespace {

constexpr double DegToRad = static_cast<double>(RadiansPerDegree);
constexpr double RadToDeg = static_cast<double>(DegreesPerRadian);

}  // namespace

std::vector<GeoPoint> NightRing(const SunPlace& sun, double depth) {
  // The antisolar point, and the circle about it of angular radius
  // 90 - depth: there the sun is depth below the horizon.
  const double lat0 = -sun.subsolar.lat * DegToRad;
  const double lon0 = sun.subsolar.lon + (sun.subsolar.lon > 0 ? -180 : 180);
  const double r = (90 - depth) * DegToRad;
  std::vector<GeoPoint> ring;
  ring.reserve(DayRingVertices + 1);
  for (int k = 0; k <= DayRingVertices; ++k) {
    // Azimuth from the antisolar point growing: clockwise seen from outside,
    // so the antisolar point, the darker side, lies on the right.
    const double az = (k == DayRingVertices ? 0 : k) * FullCircle / DayRingVertices;
    const double lat = std::asin(std::sin(lat0) * std::cos(r) + std::cos(lat0) * std::sin(r) * std::cos(az));
    const double dlon =
        std::atan2(std::sin(az) * std::sin(r) * std::cos(lat0), std::cos(r) - std::sin(lat0) * std::sin(lat));
    double lon = lon0 + dlon * RadToDeg;
    if (lon > 180) lon -= 360;
    if (lon <= -180) lon += 360;
    ring.push_back(GeoPoint{lat * RadToDeg, lon});
  }
  return ring;
}

void DrawGreyline(cairo_t* cr, const Layout& layout, GeoPoint centre, const SunPlace& sun) {
  ProjectedLand below, dark;
  ProjectPolygon(centre, {NightRing(sun, 0)}, below, layout.Reach());
  ProjectPolygon(centre, {NightRing(sun, CivilTwilightDepth)}, dark, layout.Reach());
  cairo_save(cr);
  cairo_arc(cr, layout.cx, layout.cy, layout.radius, 0, FullCircle);
  cairo_clip(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // The sun below the horizon, then below 6 degrees as well: the night
  // takes both shades, twilight the first alone.
  for (const PlanePath& path : below.fill) AddPath(cr, layout, path, true);
  cairo_set_source_rgba(cr, NightInk.r, NightInk.g, NightInk.b, TwilightAlpha);
  cairo_fill(cr);
  for (const PlanePath& path : dark.fill) AddPath(cr, layout, path, true);
  cairo_set_source_rgba(cr, NightInk.r, NightInk.g, NightInk.b, NightAlpha);
  cairo_fill(cr);
  // The terminator: the first circle's own line, without the pieces along
  // the antipode's circle.
  StrokePaths(cr, layout, below.coast, TerminatorInk, 0.0012);
  cairo_restore(cr);
}
