// The inverse geodesic on the Clarke 1866 ellipsoid (Thomas's second-order
// spheroidal inverse).  Header comment on awkward inputs to be completed
// with the implementation.
#pragma once

#include "coords/degrees.h"

// Distance and azimuths between two points.  Longitudes EAST-positive.
void InverseGeodesic(Degrees lat1, Degrees lon1, Degrees lat2, Degrees lon2,
                     long double& forwardAzimuth, long double& reverseAzimuth,
                     long double& distanceKm);

long double Tangent(long double x);
long double ArcCosine(long double x);
long double FullCircleAngle(long double y, long double x);
