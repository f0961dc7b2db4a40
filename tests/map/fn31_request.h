// The map the tests and the benchmark draw: FN31pr with three targets, the
// labels as tavo-calc writes them.
#pragma once

#include "map/map.h"

inline MapRequest Fn31Request() {
  MapRequest r;
  r.centreLat = 41.729166666666667;
  r.centreLon = -72.708333333333333;
  r.centreGrid = "FN31pr";
  r.targets = {{51.020833333333333, 0.041666666666667, "JO01aa", "5459 km  53\xc2\xb0"},
               {-33.895833333333333, 151.208333333333333, "QF56od", "16179 km  261\xc2\xb0"},
               {35.6875, 139.708333333333333, "PM95tq", "10859 km  334\xc2\xb0"}};
  return r;
}
