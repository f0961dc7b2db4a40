/*
 * Samples the geodesic and projects each sample afresh from the centre, so the line's change of
 * side past the antipode comes from the recomputed distance and azimuth.
 */
#include "map/long_path.h"

#include <GeographicLib/GeodesicLine.hpp>

#include <algorithm>
#include <cmath>

#include "geodesy/exact.h"

void AddLongPath(cairo_t* cr, const Layout& layout, GeoPoint centre, const MapTarget& target) {
  const GeographicLib::GeodesicLine line =
      ClarkeGeodesic().Line(centre.lat, centre.lon, target.longAzimuth,
                            GeographicLib::Geodesic::LATITUDE | GeographicLib::Geodesic::LONGITUDE |
                                GeographicLib::Geodesic::DISTANCE_IN);
  const double antipodeKm = AntipodeDistanceKm();
  // Rounding up keeps a step within LongPathStepKm, and the last one lands on longKm itself:
  // 25,050 km takes 251 steps of about 99.8 km.
  const int steps = std::max(2, static_cast<int>(std::ceil(target.longKm / LongPathStepKm)));
  bool drawing = false;
  for (int k = 0; k <= steps; ++k) {
    const double km = target.longKm * k / steps;
    double lat = 0, lon = 0;
    line.Position(km * 1000, lat, lon);
    double distanceKm = 0, azimuth = 0;
    GeodesicFromCentre(centre, GeoPoint{lat, lon}, distanceKm, azimuth);
    // Beyond a near map's rim, or in the cap about the antipode: a gap.
    if (distanceKm > std::min(antipodeKm - CapKm, layout.radiusKm)) {
      // The next point inside the limit then starts a new subpath, so no line bridges the gap.
      drawing = false;
      continue;
    }
    const PlanePoint p = PlaneAtAzimuth(azimuth, distanceKm / antipodeKm);
    if (drawing) {
      cairo_line_to(cr, layout.X(p), layout.Y(p));
    } else {
      cairo_move_to(cr, layout.X(p), layout.Y(p));
      drawing = true;
    }
  }
}
