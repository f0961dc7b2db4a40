// The exact geodesic, through GeographicLib, on the Clarke 1866 ellipsoid.
#include "geodesy/exact.h"

#include <cmath>

#include "geodesy/ellipsoid.h"

namespace {

constexpr double SemiMajorAxis = static_cast<double>(ClarkeSemiMajorAxisM);

// GeographicLib's azimuths lie in [-180, 180]; bearings in [0, 360).
long double Bearing(double azimuth) { return NormalizeBearing(azimuth); }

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

namespace {

constexpr double DegreesPerRadian = 180 / 3.14159265358979323846;
// Newton's steps end when TO is missed by less than this, in metres.
constexpr double LongPathTolerance = 1e-9;
// A root is taken when it misses TO by less than this, in metres.
constexpr double LongPathAccepted = 1e-6;
constexpr int LongPathSteps = 60;
// An azimuth step is held to this, in degrees, so that a step near a
// conjugate point (m12 near 0) cannot throw the search off.
constexpr double MaxAzimuthStep = 5;
// The first guess of the long path's length: about once round the earth.
constexpr double OnceRound = 40'000'000;
// Newton's answer is taken as the nearest to the reverse direction when it
// stays this close to it (degrees); otherwise the whole circle is searched.
constexpr double NearReverse = 1;
// The steps of that search, in degrees of azimuth at FROM.
constexpr double ScanStep = 0.5;

// The difference of two azimuths, in (-180, 180].
double Turn(double from, double to) {
  double d = std::fmod(to - from, 360.0);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

struct LongLine {
  double azimuth = 0, length = 0, arrival = 0, miss = 0;
};

// Newton's method from an azimuth and a length: each step corrects the
// length by the miss along the line at its end and the azimuth by the miss
// across it over the reduced length m12.
LongLine Newton(double lat1, double lon1, double lat2, double lon2, double azimuth, double length) {
  const GeographicLib::Geodesic& clarke = ClarkeGeodesic();
  LongLine line;
  for (int step = 0; step < LongPathSteps; ++step) {
    double lat = 0, lon = 0, m12 = 0, arrival = 0;
    clarke.Direct(lat1, lon1, azimuth, length, lat, lon, arrival, m12);
    double miss = 0, towards = 0, unused = 0;
    clarke.Inverse(lat, lon, lat2, lon2, miss, towards, unused);
    line = LongLine{azimuth, length, arrival, miss};
    if (miss < LongPathTolerance) break;
    const double angle = (towards - arrival) / DegreesPerRadian;
    length += miss * std::cos(angle);
    if (std::fabs(m12) > 1) {
      double turn = miss * std::sin(angle) / m12 * DegreesPerRadian;
      if (turn > MaxAzimuthStep) turn = MaxAzimuthStep;
      if (turn < -MaxAzimuthStep) turn = -MaxAzimuthStep;
      azimuth += turn;
    }
  }
  return line;
}

// How far TO lies across the line that leaves at azimuth, at the line's
// point nearest TO about length from FROM (metres, positive to the right).
// length is moved to that point.
double Across(double lat1, double lon1, double lat2, double lon2, double azimuth, double& length) {
  const GeographicLib::Geodesic& clarke = ClarkeGeodesic();
  double across = 0;
  for (int step = 0; step < 4; ++step) {
    double lat = 0, lon = 0, arrival = 0, miss = 0, towards = 0, unused = 0;
    clarke.Direct(lat1, lon1, azimuth, length, lat, lon, arrival);
    clarke.Inverse(lat, lon, lat2, lon2, miss, towards, unused);
    const double angle = (towards - arrival) / DegreesPerRadian;
    across = miss * std::sin(angle);
    length += miss * std::cos(angle);
  }
  return across;
}

}  // namespace

void ExactLongPath(Degrees lat1, Degrees lon1, Degrees lat2, Degrees lon2, long double& forwardAzimuth,
                   long double& reverseAzimuth, long double& distanceKm) {
  const GeographicLib::Geodesic& clarke = ClarkeGeodesic();
  NormalizePoint(lat1, lon1);
  NormalizePoint(lat2, lon2);
  const double la1 = static_cast<double>(lat1), lo1 = static_cast<double>(lon1);
  const double la2 = static_cast<double>(lat2), lo2 = static_cast<double>(lon2);
  double s12 = 0, azi1 = 0, azi2 = 0;
  clarke.Inverse(la1, lo1, la2, lo2, s12, azi1, azi2);
  if (s12 == 0 || (lat1 == lat2 && lon1 == lon2)) {
    // Once round a meridian, back from the south.
    double quarter = 0, a1 = 0, a2 = 0;
    clarke.Inverse(0, 0, 90, 0, quarter, a1, a2);
    distanceKm = 4 * quarter / 1000;
    forwardAzimuth = 0;
    reverseAzimuth = 180;
    return;
  }
  const double reverse = azi1 + 180;
  LongLine best = Newton(la1, lo1, la2, lo2, reverse, OnceRound - s12);
  if (best.miss >= LongPathAccepted || std::fabs(Turn(reverse, best.azimuth)) > NearReverse) {
    // Points closer together than a geodesic's drift in one turn round the
    // earth (some tens of km), or nearly antipodal ones: the line near the
    // reverse direction may not reach TO.  Every line that does is found
    // between the steps where TO changes sides, and the one leaving
    // nearest the reverse direction is taken.
    bool found = best.miss < LongPathAccepted;
    double previous = 0, previousAzimuth = 0;
    for (int i = 0; i <= static_cast<int>(360 / ScanStep); ++i) {
      const double azimuth = reverse - 180 + i * ScanStep;
      double length = OnceRound - s12;
      const double across = Across(la1, lo1, la2, lo2, azimuth, length);
      if (i > 0 && (across > 0) != (previous > 0)) {
        const LongLine root = Newton(la1, lo1, la2, lo2, (azimuth + previousAzimuth) / 2, length);
        if (root.miss < LongPathAccepted &&
            (!found || std::fabs(Turn(reverse, root.azimuth)) < std::fabs(Turn(reverse, best.azimuth)))) {
          best = root;
          found = true;
        }
      }
      previous = across;
      previousAzimuth = azimuth;
    }
  }
  forwardAzimuth = Bearing(best.azimuth);
  reverseAzimuth = Bearing(best.arrival + 180.0);
  distanceKm = best.length / 1000;
}
