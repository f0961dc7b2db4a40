// The azimuthal equidistant projection of the Clarke 1866 ellipsoid about a
// centre, by the exact geodesic (GeographicLib), and the land polygons seen
// through it, cut where they pass through the antipode.
//
// Plane coordinates: the centre at (0, 0), x = rho sin(azimuth) (east),
// y = rho cos(azimuth) (north), rho = distance / AntipodeDistanceKm(), so the
// outer circle, radius 1, is the antipode.
//
// GeodesicFromCentre(centre, point, distanceKm, azimuth)
//   The shortest geodesic from centre to point: its length in km (>= 0) and
//   its azimuth at the centre, degrees clockwise from true north, in
//   (-180, 180].  Latitudes must lie within +-90.
//   * point == centre: distance 0, azimuth 180 or 0 as GeographicLib gives
//     it; the plane point is (0, 0) either way.
//   * centre at a pole: the azimuths are those of the limit along the
//     centre's own meridian: 180 - (lon - centre.lon) at the North Pole,
//     lon - centre.lon at the South Pole (reduced to (-180, 180]).
//   * the antipode: AntipodeDistanceKm(), azimuth 0 or 180 (over a pole);
//     points on the short arc of the antipodal parallel about the antipode
//     (the cut locus, up to about 0.6 degree of longitude either side) have
//     two shortest geodesics, and one of them is returned.  The azimuth
//     jumps there, which is why the polygons are cut (ProjectPolygon).
//
// ProjectPoint(centre, point): GeodesicFromCentre in plane coordinates.
//
// PlaneAtAzimuth(azimuth, rho): the plane point at rho from the centre on
//   the azimuth (degrees clockwise from north): (rho sin, rho cos).
//
// ProjectPolygon(centre, rings, out)
//   rings: the rings of one land polygon, its outline then its holes, each a
//   closed list of vertices (the last repeats the first) with the land on
//   the right of the ring's direction.  The edges are great-circle arcs.
//   Appends to out.fill closed subpaths whose nonzero-rule fill is the land
//   as the map shows it, and to out.coast the same coastlines as open
//   polylines, without the pieces along the outer circle.
//   * Every edge is divided until each piece is at most MaximumStep long on
//     the plane and bends from its chord by at most Flatness.
//   * Near the antipode the projection is torn (see above); everything
//     within CapKm of the farthest distance is left out.  A ring that crosses
//     that cap is cut where it enters and leaves it, and the pieces are
//     joined along the outer circle, clockwise (the land stays on the right),
//     each exit to the next entry.  So no segment of a fill or a coast ever
//     jumps across the map.
//   * A polygon whose land holds the antipode and whose rings miss the cap
//     (Antarctica seen from the north) gets a clockwise outer circle as well,
//     so the fill covers the outside of its coast.
//   * A ring entirely inside the cap (a few km across) is dropped.
//   * reachKm > 0: for a map out to reachKm, which shows the plane
//     AntipodeDistanceKm() / reachKm times larger: the edges that may come
//     within reachKm (and a margin) are divided that much finer, the others
//     as for the whole earth.
#pragma once

#include <vector>

struct GeoPoint {
  double lat = 0;  // degrees, north positive
  double lon = 0;  // degrees, EAST positive
};

struct PlanePoint {
  double x = 0;
  double y = 0;
};

using PlanePath = std::vector<PlanePoint>;

struct ProjectedLand {
  std::vector<PlanePath> fill;   // closed subpaths, nonzero rule
  std::vector<PlanePath> coast;  // open polylines
};

// Half the length of a meridian of Clarke 1866, km (20003.776...): the
// geodesic distance from any point to its antipode, the outer circle.
double AntipodeDistanceKm();

void GeodesicFromCentre(GeoPoint centre, GeoPoint point, double& distanceKm, double& azimuth);
PlanePoint ProjectPoint(GeoPoint centre, GeoPoint point);
PlanePoint PlaneAtAzimuth(double azimuth, double rho);

void ProjectPolygon(GeoPoint centre, const std::vector<std::vector<GeoPoint>>& rings, ProjectedLand& out,
                    double reachKm = 0);

// ProjectLine(centre, line, out)
//   line: an open list of vertices joined by great-circle arcs (a border, a
//   meridian, a parallel drawn in short steps).  Appends to out the pieces
//   of it that lie on the map, divided as ProjectPolygon divides a ring's
//   edges and cut where they enter and leave the cap about the antipode; a
//   piece of fewer than two points is dropped.  reachKm as ProjectPolygon's.
void ProjectLine(GeoPoint centre, const std::vector<GeoPoint>& line, std::vector<PlanePath>& out,
                 double reachKm = 0);

// The divisions of ProjectPolygon, in plane units (radius 1), and the cap
// about the antipode that it leaves out, in km of geodesic distance.
constexpr double MaximumStep = 0.02;
constexpr double Flatness = 0.0004;
constexpr double CapKm = 60;
