// The azimuth a rotator is sent for a true bearing, and the share of a turn
// that is done.  Pure arithmetic on degrees in double.
//
// A rotator's azimuth range is what its daemon reports (min_az..max_az).
// Common ranges: 0..360 (stop at north), -180..180 (stop at south), and
// ranges of more than a full circle, 0..450 or -180..450, in which some
// bearings can be reached two ways ("overlap").
#pragma once

#include "coords/degrees.h"

struct AzimuthRange {
  double min = 0;
  double max = 360;
};

// No rotator's range reaches beyond this many degrees (a hundred turns)
// either way: a range end or a reading past it is a broken daemon's.
inline constexpr double MaxRotatorDegrees = 36000;

// The azimuth in range that points along bearing (equal to it modulo 360)
// and needs the shortest turn from current, the position the rotator
// stands at now; on a tie the smaller azimuth.  True and azimuth set, or
// false when no value of the range points that way (a range narrower than
// a full circle, such as 0..180, misses some bearings).
//   * bearing 200 in -180..180 gives -160; in 0..360 gives 200;
//   * bearing 10 in -180..450 gives 10 from current 0 and 370 from 300;
//   * bearing 180 in -180..180 gives 180 or -180, whichever is nearer;
//   * a bearing of 360 (a rounded 359.999) is 0 (or 360 where that is
//     nearer and inside the range);
//   * the range ends count as inside; values within 1e-9 degree of an end
//     are taken as that end, so that 0..360 reaches 360 - 1e-12;
//   * a NaN or infinite bearing, min > max, or a range end beyond
//     MaxRotatorDegrees either way: false.
bool ChooseAzimuth(double bearing, AzimuthRange range, double current, double& azimuth);

// The value sent for azimuth, with the two decimals of the protocol's
// "P az el": the nearest hundredth inside range (rounded towards the
// inside at an end that has more decimals, so 179.999 in -180..179.999
// is 179.99).  azimuth must lie in range.
double SentAzimuth(double azimuth, AzimuthRange range);

// The share of the turn from start to target that is done when the
// rotator stands at now, from 0 to 1: 1 - |target - now| / |target - start|,
// clamped.  A turn of no length is done (1).
double TurnShareDone(double start, double target, double now);

// The angle between two azimuths, 0 to 180 (they point the same way when
// they differ by a multiple of 360).
double AngleBetween(double a, double b);
