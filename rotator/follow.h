// Following a turn the rotator has been sent on: the position read with
// "p" until the rotator points at the target within a tolerance, the
// time runs out, it stops moving short of the target, or the link's stop
// flag is raised.  The caller sends "S" for every end but Arrived.
#pragma once

#include <functional>

#include "rotator/rotctld.h"

struct FollowSettings {
  double tolerance = 1;       // degrees either side of the target
  double pollSeconds = 0.25;  // between two readings of the position
  // No change of more than stallMotion degrees for stallSeconds is a
  // rotator that stopped moving.
  double stallSeconds = 4;
  double stallMotion = 0.05;
};

enum class FollowEnd {
  Arrived,      // within tolerance of the target
  TimedOut,     // the link's deadline passed first
  Stalled,      // no movement for stallSeconds, short of the target
  Interrupted,  // the link's stop flag was raised
  Failed,       // the daemon failed a reading: error says how
};

// start is the azimuth the turn began at and target the azimuth sent (in
// the rotator's own range).  Arrival compares directions (modulo 360), so
// a daemon that reports 10 for 370 still arrives; stalls compare the
// readings themselves.  progress (may be empty) gets every reading and the
// share of the turn done (TurnShareDone).  azimuth and elevation hold the
// last reading (start and 0 before the first).
FollowEnd FollowTurn(RotatorLink& link, double start, double target, const FollowSettings& settings,
                     const std::function<void(double azimuth, double shareDone)>& progress, double& azimuth,
                     double& elevation, RotatorError& error);
