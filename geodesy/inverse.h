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
//   half the sines and arctangents.  Accuracy, as measured by tavo_accuracy
//   (bench/accuracy_survey.cpp; the worst input of each sample is printed
//   there):
//   * Against the formulas as written, evaluated in 113-bit arithmetic
//     (3 million pairs each, away from the quarter-turn windows below): for
//     arcs on the auxiliary sphere from 0.01 to 3.1 rad, 2.2e-17 relative
//     in the distance and 1.4e-14 degree in the azimuths; for arcs from
//     1e-6 to 3.138 rad, 2.2e-13 relative and 1.1e-11 degree.  The
//     difference grows as 1/arc (2.2e-16 and 1.1e-14 degree from 1e-3 rad,
//     2.2e-15 and 1.1e-13 from 1e-4): it is the rounding of the absolute
//     angles (latitudes, longitudes in radians) to 64 bits, which the
//     transcription, widening the same inputs, does not share.
//   * Against the exact geodesic (GeographicLib, on the same ellipsoid;
//     3 million pairs over the entry forms' range): 12.8 m and 0.0029
//     degree for lines up to 19000 km, 52 m and 0.023 degree up to
//     19500 km, 0.99 km up to 19900 km.
//   * Nearer the antipode the method itself degrades (4 million pairs
//     within 4 degrees of antipodal, in two samples: 3 million with the
//     survey's seed, 1 million with seed 7): the distance is off by up to
//     29.44 km (at (-0.81927726721169088, 65.262011899011547) to
//     (0.9132362351841052, -114.81799283997206), found by a local search
//     from the worst of the sample), and the azimuths by more than 1 degree
//     from 19862 km on, by more than 90 degrees from 19970 km on, up to
//     173.2: where the corrected longitude difference Q + dl passes a half
//     turn, Thomas's azimuths swing to the other side of the meridian,
//     while the exact line turns towards a pole.  Where they can be more
//     than 1 degree off is told by BearingsInDoubt.

//   Awkward inputs:
//   * Latitude beyond a pole (|lat| > 90): the point continues over the
//     pole, so 90.5 at longitude L is 89.5 at L + 180 (NormalizePoint).
//     Points within +-90 are not touched.
//   * Latitude of exactly +-90 (or one that rounds to +-pi/2 in radians):
//     that pole, never the other one.
//   * Identical points: distanceKm = 0, forwardAzimuth = 0,
//     reverseAzimuth = 0.  That includes the same pole under two
//     longitudes, and equal latitudes whose longitudes differ by a whole
//     number of turns (to a few units in the last place of 360; for
//     longitudes within a few turns of each other, as the entry forms give
//     them): 180 West and 180 East are one point.
//   * Nearly identical points: the arc d on the auxiliary sphere is always
//     the angle of (1 - 2L, 2 sqrt(L (1 - L))), that is 2 asin sqrt L,
//     never the arc cosine of k, which has lost its digits there; the
//     distance stays close to the exact one down to offsets of 1e-15 degree
//     and less, and the azimuths are those of the short line.
//   * Exactly or nearly antipodal points: the series diverges as the arc d
//     nears pi, within a band whose width shrinks with
//     H = cos beta1 cos beta2 (it is that of the region where the exact
//     line leaves the great circle's neighbourhood).  Within 1.5e-3 H rad
//     of antipodal (about 10 km at the equator) the path along the meridian
//     over the pole on the side of the mean reduced latitude is taken: the
//     distance is half the meridian, 20003.776086 km, less the arc by which
//     the points miss being antipodal, and the azimuths are 0 and 0 over
//     the North Pole (mean latitude > 0), 180 and 180 over the South Pole
//     (mean latitude < 0).  Opposite latitudes (mean exactly 0, exact
//     antipodes among them) go over the pole of point 1's hemisphere, as
//     the exact geodesic does: (40, -75) to (-40, 105) over the North Pole,
//     (-40, 105) to (40, -75) over the South; points on the equator over
//     the North Pole.  Between 1.5e-3 H and
//     2.15e-3 H rad the distance blends linearly into Thomas's, and each
//     azimuth turns linearly from Thomas's to the pole path's along the
//     shorter way round, so that both are continuous.  Exact antipodes give
//     20003.776086 km.  Pairs near opposite poles (H small) thus keep
//     Thomas's results, which are within 3 m there; only pairs within
//     about 1e-10 rad of exact antipodes at the poles take the pole path.
//     Outside that path the series takes 1 - L in a form without
//     cancellation (cos^2 dbm cos^2(dl/2) + sin^2 bm sin^2(dl/2)) wherever
//     1 - L is below 2e-6, so that L rounding to 1, millimetres from
//     antipodal next to the poles, divides by nothing: (89.99997, 0) to
//     (-89.99997, 179.97) gives 90.015 and 270.015, as the exact line does.
//   * Longitude difference of exactly +-180 degrees: the line runs over a
//     pole; 0 and 0 over the North Pole, 180 and 180 over the South Pole.
//     The distance is Thomas's.
//   * No distance exceeds half the meridian: along the equator within
//     0.6 degree of the antipode the series follows the equator, which is
//     there longer than the shortest line (by 8.9 km at most), and would
//     give up to 20037.5 km; it is held at 20003.776086 km.
//   * Longitude difference within 1e-6 rad of +-90 or +-270 degrees: the
//     longitude correction is there the product of a factor that tends to 0
//     and a tangent that grows without bound; it is interpolated linearly
//     between its values at 1e-6 rad either side, so the azimuths are the
//     limit of their neighbours (to well under 1e-9 degree).
//
// Tangent(x): sin x / cos x, x in radians.  Near an odd multiple of pi/2 it
//   is huge with the sign of the true tangent (the argument is reduced with
//   pi/2 to 160 bits); it is never infinite for a finite long double x.
#pragma once

#include "coords/degrees.h"

// Distance and azimuths between two points.  Longitudes EAST-positive.
void InverseGeodesic(Degrees lat1, Degrees lon1, Degrees lat2, Degrees lon2, long double& forwardAzimuth,
                     long double& reverseAzimuth, long double& distanceKm);

// Whether the bearings InverseGeodesic gives for the pair can be more than
// 1 degree from the exact geodesic's: true only next to the antipode, where
// the arc misses it by less than 0.025 cos beta1 cos beta2 rad (beta the
// reduced latitudes; about 160 km on the equator, shrinking to nothing at
// the poles) or by less than 1e-12 rad (6 micrometres).  False for
// identical points.
bool BearingsInDoubt(Degrees lat1, Degrees lon1, Degrees lat2, Degrees lon2);

// InverseGeodesic and BearingsInDoubt of one pair in one call: the steps
// they share (the reduced latitudes and the arc) are taken once.  The
// results are those of the two calls, bit for bit.
void InverseGeodesicWithDoubt(Degrees lat1, Degrees lon1, Degrees lat2, Degrees lon2,
                              long double& forwardAzimuth, long double& reverseAzimuth,
                              long double& distanceKm, bool& bearingsInDoubt);

long double Tangent(long double x);
