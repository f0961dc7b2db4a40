#include "rotator/azimuth.h"

#include <cmath>

namespace {

// Degrees in a turn: azimuths that differ by this point the same way.
constexpr double FullCircle = static_cast<double>(FullTurnDegrees);

// Values this close to a range end are taken as the end: a bearing that
// is 360 - 1e-12 after its arithmetic still reaches a 0..360 rotator.
constexpr double EndSlack = 1e-9;
}  // namespace

bool ChooseAzimuth(double bearing, AzimuthRange range, double current, double& azimuth) {
  if (!std::isfinite(bearing) || !(range.min <= range.max) || std::fabs(range.min) > MaxRotatorDegrees ||
      std::fabs(range.max) > MaxRotatorDegrees)
    return false;
  if (!std::isfinite(current)) current = range.min;
  // The first value at or above the range's start that points along the
  // bearing; the others follow every 360 degrees up to the range's end.
  double first = range.min + std::fmod(std::fmod(bearing - range.min, FullCircle) + FullCircle, FullCircle);
  if (first - range.min > FullCircle - EndSlack) first -= FullCircle;
  if (first > range.max + EndSlack) return false;
  const double last = std::floor((range.max + EndSlack - first) / FullCircle);
  // The nearest of them to current, and the one below it on a tie.
  double k = std::round((current - first) / FullCircle);
  k = k < 0 ? 0 : k > last ? last : k;
  auto inside = [&](double n) {
    const double v = first + FullCircle * n;
    return v < range.min ? range.min : v > range.max ? range.max : v;
  };
  double best = inside(k);
  if (k > 0 && std::fabs(inside(k - 1) - current) <= std::fabs(best - current)) best = inside(k - 1);
  azimuth = best;
  return true;
}

double SentAzimuth(double azimuth, AzimuthRange range) {
  double value = std::round(azimuth * 100) / 100;
  if (value > range.max) value = std::floor(range.max * 100) / 100;
  if (value < range.min) value = std::ceil(range.min * 100) / 100;
  return value;
}

double TurnShareDone(double start, double target, double now) {
  const double whole = std::fabs(target - start);
  if (!(whole > 0)) return 1;
  const double share = 1 - std::fabs(target - now) / whole;
  return share < 0 ? 0 : share > 1 ? 1 : share;
}

double AngleBetween(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), FullCircle);
  return d > FullCircle / 2 ? FullCircle - d : d;
}
