// The exact geodesic, through GeographicLib, on the Clarke 1866 ellipsoid.
#include "geodesy/exact.h"

#include <cmath>

#include "geodesy/ellipsoid.h"

namespace {

constexpr double SemiMajorAxis = static_cast<double>(ClarkeSemiMajorAxisM);

// GeographicLib's azimuths lie in [-180, 180]; bearings in [0, 360): fmod
// of a finite value by 360 is always below 360, a sum that rounds up to 360
// included.
long double Bearing(double azimuth) { return std::fmod(azimuth + 360.0, 360.0); }

}  // namespace

const GeographicLib::Geodesic& ClarkeGeodesic() {
  static const GeographicLib::Geodesic clarke(SemiMajorAxis, ClarkeFlattening);
  return clarke;
}

void ExactGeodesic(Degrees lat1, Degrees lon1, Degrees lat2, Degrees lon2, long double& forwardAzimuth,
                   long double& reverseAzimuth, long double& distanceKm) {
  NormalizePoint(lat1, lon1);
  NormalizePoint(lat2, lon2);
  double s12 = 0, azi1 = 0, azi2 = 0;
  ClarkeGeodesic().Inverse(static_cast<double>(lat1), static_cast<double>(lon1), static_cast<double>(lat2),
                           static_cast<double>(lon2), s12, azi1, azi2);
  forwardAzimuth = Bearing(azi1);
  // azi2 is the direction of travel at point 2; the way back is opposite.
  reverseAzimuth = Bearing(azi2 + 180.0);
  distanceKm = s12 / 1000;
  // Coincident points have no direction; the convention of InverseGeodesic.
  // They are told by the points themselves: GeographicLib's arm64 build gives
  // such a pair some 5e-11 m (its rounding differs from x86-64's), not 0.
  if (s12 == 0 || (lat1 == lat2 && lon1 == lon2)) {
    distanceKm = 0;
    forwardAzimuth = 0;
    reverseAzimuth = 0;
  }
}
