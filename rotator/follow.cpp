/*
 * Polls the rotator's position through RotatorGetPosition until one of five ends is reached,
 * passing each reading to the progress callback. Nothing here sends a stop command. Deadline and
 * stop flag live in the link; they are checked before each reading, and Pause watches them between
 * readings.
 */
#include "rotator/follow.h"

#include <poll.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int PauseSliceMs = 50;

std::chrono::duration<double> Since(RotatorClock::time_point t) { return RotatorClock::now() - t; }

// Waits seconds, less when the deadline comes first; false when the stop
// flag was raised meanwhile.
bool Pause(const RotatorLink& link, double seconds) {
  const auto until =
      std::min(link.deadline, RotatorClock::now() + std::chrono::duration_cast<RotatorClock::duration>(
                                                        std::chrono::duration<double>(seconds)));
  for (;;) {
    if (link.stop != nullptr && *link.stop != 0) return false;
    const auto now = RotatorClock::now();
    if (now >= until) return true;
    // The cast drops the fraction, so 0.4 ms left would poll for 0 and spin; the added millisecond
    // prevents that.
    const long long left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
    poll(nullptr, 0, static_cast<int>(std::min<long long>(left, PauseSliceMs)));
  }
}

}  // namespace

FollowEnd FollowTurn(RotatorLink& link, double start, double target, const FollowSettings& settings,
                     const std::function<void(double azimuth, double shareDone)>& progress, double& azimuth,
                     double& elevation, RotatorError& error) {
  azimuth = start;
  elevation = 0;
  double still = start;  // the reading since which it has not moved
  auto stillSince = RotatorClock::now();
  for (;;) {
    if (link.stop != nullptr && *link.stop != 0) return FollowEnd::Interrupted;
    if (RotatorClock::now() >= link.deadline) return FollowEnd::TimedOut;
    double az = 0, el = 0;
    if (!RotatorGetPosition(link, az, el, error)) {
      if (error.fault == RotatorFault::Interrupted) return FollowEnd::Interrupted;
      // A reading that used up answerSeconds while the deadline is still ahead counts as Failed,
      // not TimedOut.
      if (error.fault == RotatorFault::NoAnswer && RotatorClock::now() >= link.deadline)
        return FollowEnd::TimedOut;
      return FollowEnd::Failed;
    }
    azimuth = az;
    elevation = el;
    if (progress) progress(az, TurnShareDone(start, target, az));
    if (AngleBetween(az, target) <= settings.tolerance) return FollowEnd::Arrived;
    // Measured from the last noted position, not the previous reading: at 0.02 degrees a reading
    // the third makes 0.06, passes the default 0.05 and restarts the stall clock.
    if (std::fabs(az - still) > settings.stallMotion) {
      still = az;
      stillSince = RotatorClock::now();
    } else if (Since(stillSince).count() >= settings.stallSeconds) {
      return FollowEnd::Stalled;
    }
    if (!Pause(link, settings.pollSeconds)) return FollowEnd::Interrupted;
  }
}
