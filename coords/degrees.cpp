/*
 * Wraps bearings and points into range, shifting only values outside it.
 */
#include "coords/degrees.h"

#include <cmath>

long double NormalizeBearing(long double degrees) {
  long double bearing = std::fmod(degrees, FullTurnDegrees);
  // fmod keeps the dividend's sign: -370 gives -10, then 350.
  if (bearing < 0) bearing = bearing + FullTurnDegrees;
  if (bearing >= FullTurnDegrees) bearing = bearing - FullTurnDegrees;
  return bearing;
}

void NormalizePoint(Degrees& lat, Degrees& lon) {
  if (lat > 90) {
    lat = 180 - lat;
    lon = lon + 180;
  } else if (lat < -90) {
    lat = -180 - lat;
    lon = lon + 180;
  }
  // Must follow the pole fold, whose +180 can turn 100 into 280, here -80.
  if (lon > 180) {
    lon = lon - 360;
  } else if (lon < -180) {
    lon = lon + 360;
  }
}
