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
