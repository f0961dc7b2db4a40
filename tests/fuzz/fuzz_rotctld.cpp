// The rotctld client on arbitrary answers: the input is all a daemon says,
// read after \dump_state, p, P and S in turn.  Properties: no crash, no
// hang and no overflow (RPRT codes of any length among the seeds); a range
// read has finite ends in order, within any rotator's, and is the link's;
// a position has an azimuth in the link's range (within the daemon's
// rounding) and an elevation within a turn; every failure has a fault and
// a message without control characters (the daemon's bytes never reach
// the terminal as they are), and RPRT -n a positive n; the azimuth chosen
// in a range read points along the bearing and lies in the range.
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "rotator/rotctld.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void CheckFailure(const RotatorError& error, const char* command) {
  if (error.fault == RotatorFault::None) FuzzFailure("a failure without a fault", command);
  if (error.text.empty()) FuzzFailure("a failure without a message", command);
  if (error.fault == RotatorFault::Rejected && error.code < 1) FuzzFailure("RPRT without its n", error.text);
  for (const char c : error.text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) FuzzFailure("a control character in a message", error.text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) FuzzFailure("no socket pair");
  // The daemon's side: everything it says, then the end of what it sends.
  // Its receiving side stays open, so the client's commands are taken.
  if (size > 0 && write(pair[1], data, size) != static_cast<ssize_t>(size)) FuzzFailure("short write");
  shutdown(pair[1], SHUT_WR);
  {
    RotatorLink link;
    link.fd = pair[0];
    link.name = "fuzz";
    link.answerSeconds = 1;
    RotatorError error;
    AzimuthRange range;
    const bool haveRange = RotatorGetRange(link, range, error);
    if (haveRange) {
      if (!std::isfinite(range.min) || !std::isfinite(range.max) || range.min > range.max)
        FuzzFailure("a range out of order or not finite");
      if (std::fabs(range.min) > MaxRotatorDegrees || std::fabs(range.max) > MaxRotatorDegrees)
        FuzzFailure("a range no rotator has");
      if (link.range.min != range.min || link.range.max != range.max) FuzzFailure("a range not kept");
    } else {
      CheckFailure(error, "\\dump_state");
    }
    double az = 0, el = 0;
    if (RotatorGetPosition(link, az, el, error)) {
      if (!std::isfinite(az) || !std::isfinite(el)) FuzzFailure("a position not finite");
      if (az < link.range.min - 0.01 || az > link.range.max + 0.01)
        FuzzFailure("an azimuth outside the range");
      if (std::fabs(el) > 360) FuzzFailure("an elevation beyond a turn");
      const double bearing = std::fmod(std::fabs(az), 360.0);
      double chosen = 0;
      if (haveRange && ChooseAzimuth(bearing, range, az, chosen)) {
        if (chosen < range.min || chosen > range.max) FuzzFailure("an azimuth outside the range");
        if (AngleBetween(chosen, bearing) > 1e-6) FuzzFailure("an azimuth off the bearing");
      }
    } else {
      CheckFailure(error, "p");
    }
    if (!RotatorSetPosition(link, az, el, error)) CheckFailure(error, "P");
    if (!RotatorStop(link, 1, error)) CheckFailure(error, "S");
  }  // the link closes pair[0]
  close(pair[1]);
  return 0;
}
