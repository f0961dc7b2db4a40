// The exact geodesic on the Clarke 1866 ellipsoid, through GeographicLib:
// the one Geodesic object of the program (tavo-calc --exact, its ADIF
// distances and the map), and the inverse problem with the conventions of
// InverseGeodesic (geodesy/inverse.h).
#pragma once

#include <GeographicLib/Geodesic.hpp>

#include "coords/degrees.h"

// GeographicLib's geodesic on Clarke 1866: a = ClarkeSemiMajorAxisM and
// f = ClarkeFlattening (geodesy/ellipsoid.h), made on first use.  Its
// distances are in metres, its angles in degrees (doubles).
const GeographicLib::Geodesic& ClarkeGeodesic();

// The exact inverse on ClarkeGeodesic(), with the conventions of
// InverseGeodesic: longitudes east-positive, bearings in
// [0, 360), the reverse bearing the azimuth at point 2 back towards point 1
// (GeographicLib's forward azimuth there, turned by 180).  Latitudes beyond
// a pole are brought onto the globe first (NormalizePoint).
//   * coincident points: 0 km, bearings 0 and 0, as InverseGeodesic gives;
//   * a point at a pole: the azimuths are measured from the meridian of the
//     longitude given for it (from 90,0 towards 41,-72: 252 degrees);
//   * exact antipodes: 20003.776 km, and the meridian over the North Pole,
//     0 and 0, for points off the equator (GeographicLib's choice);
//   * everything else: GeographicLib's answer, good to about 15 nanometres.
void ExactGeodesic(Degrees lat1, Degrees lon1, Degrees lat2, Degrees lon2, long double& forwardAzimuth,
                   long double& reverseAzimuth, long double& distanceKm);

// The long path: the geodesic that leaves FROM the other way round the
// earth and reaches TO, with ExactGeodesic's conventions (forwardAzimuth at
// FROM along it, reverseAzimuth at TO back along it).  On the ellipsoid it
// is not the circumference less the short path, and a geodesic does not
// close after one turn: of the geodesics from FROM that reach TO about once
// round, it is the one that leaves nearest the short path's reverse
// direction.  Found by Newton's method on GeographicLib's direct problem
// from that direction and 40,000 km less the short path's length, each step
// correcting the length by the miss along the line and the azimuth by the
// miss across it over the reduced length m12; when that does not reach TO
// within 1e-6 m, or ends more than 1 degree off the reverse direction, the
// whole circle of azimuths is searched in steps of 0.5 degree and each line
// that reaches TO is found by Newton's method from there.
//   * lines of some hundreds of km and more: Newton's method alone, a few
//     steps, to within 1e-9 m of TO;
//   * points closer than a geodesic's drift in one turn (tens of km):
//     the line that reaches TO leaves well off the reverse direction (28
//     degrees for 30 km in Ireland);
//   * coincident points: the meridian all the way round, 40007.552 km on
//     Clarke 1866, leaving north (0) and arriving from the south (reverse
//     180);
//   * exact antipodes: as long as the short path, the other half of the
//     meridian.
// tests/calc/long_path_test.cpp checks it against a search of its own.
void ExactLongPath(Degrees lat1, Degrees lon1, Degrees lat2, Degrees lon2, long double& forwardAzimuth,
                   long double& reverseAzimuth, long double& distanceKm);
