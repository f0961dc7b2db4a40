// tavo-calc --rotate: the antenna rotator behind Hamlib's rotctld turned to
// the true bearing of a line, and with --wait the turn followed to its end.
#pragma once

#include "calc/command_line.h"
#include "calc/output.h"
#include "calc/status.h"

// The statuses of --rotate are calc/status.h's, one for each cause (0 when
// the rotator was sent, or with --wait stands within the tolerance).

// Turns the rotator to line.forward, the true bearing at FROM (of the long
// path when the line was computed as the long path, --long-path).
// Connects to the daemon named in options (rotctld's default when none),
// reads the rotator's range and position, sends the azimuth of its range
// nearest the current position that points along the bearing (keeping the
// elevation), and with options.wait follows the turn.  What happened goes
// to standard error as one line; with --wait on a terminal, one progress
// line before it, rewritten in place.  SIGINT and SIGTERM are caught while
// it runs, and then the turn is stopped.  Returns 0 or one of the statuses
// above.
int RunRotate(const CalcOptions& options, const CalcLine& line);
