// The tests' and benchmarks' reference for the exact geodesic: GeographicLib
// on Clarke 1866, made from the datum's defining numbers, a = 6378206.4 m
// and b = 6356583.8 m, apart from the program's own constants
// (geodesy/ellipsoid.h), so that a wrong constant there shows.
#pragma once

#include <GeographicLib/Geodesic.hpp>

inline const GeographicLib::Geodesic& ReferenceClarke() {
  static const GeographicLib::Geodesic clarke(6378206.4,
                                              static_cast<double>((6378206.4L - 6356583.8L) / 6378206.4L));
  return clarke;
}
