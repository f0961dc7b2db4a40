#include "rotator/azimuth.h"

#include <cmath>

namespace {

// Values this close to a range end are taken as the end: a bearing that
// is 360 - 1e-12 after its arithmetic still reaches a 0..360 rotator.
constexpr double EndSlack = 1e-9;

}  // namespace

bool ChooseAzimuth(double bearing, AzimuthRange range, double current, double& azimuth) {
  if (!std::isfinite(bearing) || !std::isfinite(range.min) || !std::isfinite(range.max) ||
      !(range.min <= range.max))
    return false;
  if (!std::isfinite(current)) current = range.min;
  // The first value at or above the range's start that points along the
  // bearing, then every 360 degrees up to its end.
  double value = range.min + std::fmod(std::fmod(bearing - range.min, FullCircle) + FullCircle, FullCircle);
  if (value - range.min > FullCircle - EndSlack) value -= FullCircle;
  bool found = false;
  double best = 0;
  for (; value <= range.max + EndSlack; value += FullCircle) {
    const double inside = value < range.min ? range.min : value > range.max ? range.max : value;
    if (!found || std::fabs(inside - current) < std::fabs(best - current)) best = inside;
    found = true;
  }
  if (found) azimuth = best;
  return found;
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
