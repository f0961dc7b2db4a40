// Angles in decimal degrees, and the normalisation of points that lie
// beyond a pole or beyond the 180th meridian.
#pragma once

#include "coords/precision.h"

// An angle in decimal degrees, in extended precision.  Latitudes are
// north-positive; longitudes are west-positive everywhere except inside the
// inverse geodesic, which takes them east-positive.
using Degrees = long double;

// Bring a point that the entry form can produce (latitudes out to about
// +-91.02, longitudes out to about +-181.02) onto the globe:
//   * a latitude beyond a pole continues over it: 90.5 at longitude L is
//     89.5 at L + 180 (and -90.5 is -89.5 at L + 180);
//   * then a longitude beyond +-180 is taken once round the globe, into
//     [-180, 180].
// Points already on the globe are returned unchanged, bit for bit: a
// latitude of exactly +-90 and a longitude of exactly +-180 stay as they are.
// The sense of the longitude (west- or east-positive) does not matter.
// The fold of the latitude is exact (Sterbenz); the shifts of the longitude
// round like any sum, which keeps whole and fractional degrees of few bits
// (72, 72.5, 10.25, ...) exact.
void NormalizePoint(Degrees& lat, Degrees& lon);
