// The inverse geodesic on the Clarke 1866 ellipsoid: Thomas's spheroidal
// inverse (1970, U.S. Naval Oceanographic Office SP-138), carried to second
// order in the flattening, in extended precision.
//
// InverseGeodesic(lat1, lon1, lat2, lon2, forwardAzimuth, reverseAzimuth,
//                 distanceKm)
//   lat1, lat2: latitudes in degrees, north-positive.
//   lon1, lon2: longitudes in degrees, EAST-positive.  Only their difference
//     enters, unreduced: -340 gives the results of +20, to rounding.
//   forwardAzimuth: azimuth at point 1 towards point 2, degrees clockwise
//     from true north; reverseAzimuth: azimuth at point 2 back towards
//     point 1.  Both always satisfy 0 <= azimuth < 360.
//   distanceKm: length of the line in kilometres, always >= 0.
//   It keeps no state and reports no failure: for every input the entry
//   forms can produce (latitudes to +-91.02, longitudes to +-181.02, any
//   difference between them) all three outputs are finite and in range.
//
//   Away from the cases below the results are those of Thomas's formulas.
//   A few steps (the reduced latitudes, the arc, the longitude terms and
//   the azimuths) are evaluated in mathematically identical forms that need
//   half the sines and arctangents; against the formulas as written,
//   evaluated in 113-bit arithmetic, they agree to 1e-17 relative in the
//   distance and 1e-15 degree in the azimuths.  Against the exact geodesic they are good to
//   about 13 m and 0.003 degree for lines up to 19000 km; nearer the
//   antipode the method itself degrades (about 30 km at 14 km from it).
//
//   Awkward inputs:
//   * Latitude beyond a pole (|lat| > 90): the point continues over the
//     pole, so 90.5 at longitude L is 89.5 at L + 180 (NormalizePoint).
//     Points within +-90 are not touched.
//   * Latitude of exactly +-90 (or one that rounds to +-pi/2 in radians):
//     that pole, never the other one.
//   * Identical points (including the same pole under two longitudes):
//     distanceKm = 0, forwardAzimuth = 0, reverseAzimuth = 0.
//   * Nearly identical points: the arc d on the auxiliary sphere is always
//     the angle of (1 - 2L, 2 sqrt(L (1 - L))), that is 2 asin sqrt L,
//     never the arc cosine of k, which has lost its digits there; the
//     distance stays close to the exact one down to offsets of 1e-15 degree
//     and less, and the azimuths are those of the short line.
//   * Exactly or nearly antipodal points (auxiliary arc within 2.15e-3 rad,
//     about 14 km, of pi): the second-order series diverges there, so the
//     distance is taken from half the meridian, 20003.776086 km, less the
//     arc by which the points miss being antipodal; between 1.5e-3 and
//     2.15e-3 rad it blends linearly into Thomas's value, so it is
//     continuous and within 30 km of the exact geodesic.  Exact antipodes
//     give 20003.776086 km.  The azimuths there are those of the meridian
//     path over the pole on the side of the mean reduced latitude: 0 and 0
//     over the North Pole (mean latitude >= 0, so exact antipodes on the
//     equator too), 180 and 180 over the South Pole.
//   * Longitude difference of exactly +-180 degrees: the line runs over a
//     pole; 0 and 0 over the North Pole, 180 and 180 over the South Pole.
//     The distance is Thomas's.
//   * Longitude difference within 1e-6 rad of +-90 or +-270 degrees: the
//     longitude correction is there the product of a factor that tends to 0
//     and a tangent that grows without bound; it is interpolated linearly
//     between its values at 1e-6 rad either side, so the azimuths are the
//     limit of their neighbours (to well under 1e-9 degree).
//
// Tangent(x): sin x / cos x, x in radians.  Near an odd multiple of pi/2 it
//   is huge with the sign of the true tangent (the argument is reduced with
//   pi/2 to 160 bits); it is never infinite for a finite long double x.
// ArcCosine(x): pi/2 - arctan(x / sqrt(1 - x*x)), between 0 and pi for
//   -1 < x < 1.  At x = +-1 it gives 0 and pi; it loses digits near +-1,
//   which is why InverseGeodesic takes the arc from L instead (above).
// FullCircleAngle(y, x): y first.  The angle of the vector (x, y) from the
//   positive x axis towards the positive y axis, 0 <= result <= 2*pi (the
//   upper end when y/x is a tiny negative number and x > 0).  x = 0: pi/2
//   for y > 0, 3*pi/2 for y < 0, 0 for y = 0; a negative zero counts as
//   zero.  An infinite x with finite y gives 0 or pi.
#pragma once

#include "coords/degrees.h"

// Distance and azimuths between two points.  Longitudes EAST-positive.
void InverseGeodesic(Degrees lat1, Degrees lon1, Degrees lat2, Degrees lon2,
                     long double& forwardAzimuth, long double& reverseAzimuth,
                     long double& distanceKm);

long double Tangent(long double x);
long double ArcCosine(long double x);
long double FullCircleAngle(long double y, long double x);
