/*
 * Folds latitude in place, then wraps longitude by at most one turn.
 */
#include "coords/degrees.h"

void NormalizePoint(Degrees& lat, Degrees& lon) {
  if (lat > 90) {
    lat = 180 - lat;
    lon = lon + 180;
  } else if (lat < -90) {
    lat = -180 - lat;
    lon = lon + 180;
  }
  // Must follow the pole fold, which can turn longitude 100 into 280, here -80.
  if (lon > 180) {
    lon = lon - 360;
  } else if (lon < -180) {
    lon = lon + 360;
  }
}
