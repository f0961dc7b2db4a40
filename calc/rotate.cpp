#include "calc/rotate.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <string>

#include "coords/degrees.h"
#include "rotator/follow.h"
#include "text/escape.h"
#include "text/write_all.h"

namespace {

// Connecting gives up after this (or the --timeout, when shorter); one
// answer is waited for at most this long; the stop after an interruption
// or a timeout gets this long for its answer.
constexpr double ConnectSeconds = 5;
constexpr double AnswerSeconds = 10;
constexpr double StopSeconds = 3;

volatile std::sig_atomic_t StopRequested = 0;

extern "C" void RequestStop(int) { StopRequested = 1; }

// SIGINT and SIGTERM raise StopRequested while the object lives; the
// previous actions come back afterwards.  No SA_RESTART: a blocked wait
// returns at once.  A signal the program was started with ignored (a
// background job's SIGINT) stays ignored.
class CatchStopSignals {
 public:
  CatchStopSignals() {
    StopRequested = 0;
    Catch(SIGINT, oldInt_);
    Catch(SIGTERM, oldTerm_);
  }
  ~CatchStopSignals() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
  }
  CatchStopSignals(const CatchStopSignals&) = delete;
  CatchStopSignals& operator=(const CatchStopSignals&) = delete;

 private:
  static void Catch(int signal, struct sigaction& old) {
    sigaction(signal, nullptr, &old);
    if (old.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }

  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

void Say(const std::string& message) {
  WriteAll(STDERR_FILENO, "tavo-calc: " + EscapeMessage(message) + "\n");
}

// A rotator azimuth as the bearing it points along, 0 <= b < 360.
long double AsBearing(double azimuth) { return NormalizeBearing(azimuth); }

std::string BearingText(long double bearing) { return FormatBearing(bearing) + DegreeSignUtf8; }

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string Short(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string RangeText(AzimuthRange range) {
  char text[64];
  std::snprintf(text, sizeof text, "%g..%g", range.min, range.max);
  return text;
}

int StatusOf(const RotatorError& error) {
  switch (error.fault) {
    case RotatorFault::Unreachable:
      return StatusRotatorUnreachable;
    case RotatorFault::NoAnswer:
      return StatusRotatorNoAnswer;
    case RotatorFault::Rejected:
      return StatusRotatorRejected;
    case RotatorFault::Interrupted:
      return StatusRotatorInterrupted;
    default:
      return StatusRotatorClosed;
  }
}

// The one progress line on a terminal, rewritten in place: a carriage
// return, the text, and blanks over the rest of a longer line before.
class ProgressLine {
  // The columns of a UTF-8 text of narrow characters: its bytes but the
  // continuation bytes.
  static std::size_t Columns(const std::string& text) {
    std::size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  }

 public:
  explicit ProgressLine(bool shown) : shown_(shown) {}
  void Show(const std::string& text) {
    if (!shown_) return;
    std::string line = "\r" + text;
    const std::size_t columns = Columns(text);
    if (columns < width_) line.append(width_ - columns, ' ');
    width_ = columns;
    WriteAll(STDERR_FILENO, line);
  }
  // Clears the line, so that the message after it starts at its left.
  void Clear() {
    if (!shown_ || width_ == 0) return;
    WriteAll(STDERR_FILENO, "\r" + std::string(width_, ' ') + "\r");
    width_ = 0;
  }

 private:
  bool shown_;
  std::size_t width_ = 0;
};

// After an interruption, a timeout or a stall: S, then one more reading of
// where the rotator stopped (azimuth kept when it cannot be read).
void StopTurn(RotatorLink& link, double& azimuth, std::string& note) {
  link.stop = nullptr;
  RotatorError error;
  if (!RotatorStop(link, StopSeconds, error)) {
    note = "; the stop failed: " + error.text;
    return;
  }
  link.deadline = RotatorClock::now() + std::chrono::seconds(static_cast<int>(StopSeconds));
  double el = 0;
  RotatorGetPosition(link, azimuth, el, error);
}

}  // namespace

int RunRotate(const CalcOptions& options, const CalcLine& line) {
  std::string host(RotctldDefaultHost), port(RotctldDefaultPort), why;
  if (!options.rotator.empty() && !ParseRotatorAddress(options.rotator, host, port, why)) {
    Say(why);
    return StatusRotatorUnreachable;
  }
  const CatchStopSignals catching;
  RotatorLink link;
  link.stop = &StopRequested;
  link.answerSeconds = AnswerSeconds;
  // Connecting has the shorter of its own time and the --timeout, so that
  // its message gives the time as the user set it; the deadline of all
  // that follows counts from the start.
  const auto started = RotatorClock::now();
  RotatorError error;
  AzimuthRange range;
  double azimuth = 0, elevation = 0;
  const bool connected = RotatorConnect(host, port, std::min(ConnectSeconds, options.timeout), link, error);
  link.deadline = started + std::chrono::duration_cast<RotatorClock::duration>(
                                std::chrono::duration<double>(options.timeout));
  if (!connected || !RotatorGetRange(link, range, error) ||
      !RotatorGetPosition(link, azimuth, elevation, error)) {
    Say(error.fault == RotatorFault::Interrupted
            ? "interrupted before the rotator at " + link.name + " was turned"
            : error.text);
    return StatusOf(error);
  }
  const long double bearing = line.forward;
  double target = 0;
  if (!ChooseAzimuth(static_cast<double>(bearing), range, azimuth, target)) {
    Say("the bearing " + BearingText(bearing) + " is outside the range " + RangeText(range) +
        " of the rotator at " + link.name + "; not turned");
    return StatusOutsideRange;
  }
  target = SentAzimuth(target, range);
  const double start = azimuth;
  const std::string where = "the rotator at " + link.name;
  if (!RotatorSetPosition(link, target, elevation, error)) {
    if (error.fault == RotatorFault::Interrupted || error.fault == RotatorFault::NoAnswer) {
      std::string note;
      StopTurn(link, azimuth, note);
      Say((error.fault == RotatorFault::Interrupted ? "interrupted: " + where + " was stopped" : error.text) +
          note);
    } else {
      Say(error.text);
    }
    return StatusOf(error);
  }
  const std::string sent = " (azimuth " + Number(target) + " of its range " + RangeText(range) + ")";
  if (!options.wait) {
    Say(where + " is turning to " + BearingText(bearing) + sent);
    return 0;
  }
  ProgressLine progress(isatty(STDERR_FILENO) == 1);
  const std::string heading = "turning to " + BearingText(bearing) + " (" + Number(target) + "): at ";
  FollowSettings settings;
  settings.tolerance = options.tolerance;
  const FollowEnd end = FollowTurn(
      link, start, target, settings,
      [&](double now, double share) {
        progress.Show(heading + BearingText(AsBearing(now)) + " (" + Number(now) + "), " +
                      std::to_string(static_cast<int>(std::floor(share * 100))) + "% done");
      },
      azimuth, elevation, error);
  progress.Clear();
  const std::string standing = BearingText(AsBearing(azimuth)) + " (azimuth " + Number(azimuth) + ")";
  std::string note;
  switch (end) {
    case FollowEnd::Arrived:
      Say(where + " stands at " + standing + ", within " + Short(options.tolerance) + DegreeSignUtf8 +
          " of " + BearingText(bearing));
      return 0;
    case FollowEnd::Failed: {
      // A daemon still there (it answered RPRT -n, or something else) is
      // told to stop; a closed connection can take nothing more.
      const RotatorError failure = error;
      if (failure.fault == RotatorFault::Rejected || failure.fault == RotatorFault::Garbled) {
        double at = azimuth;
        StopTurn(link, at, note);
      }
      Say(failure.text + "; " + where + " was last at " + standing + note);
      return StatusOf(failure);
    }
    case FollowEnd::TimedOut:
      StopTurn(link, azimuth, note);
      Say(where + " did not reach " + BearingText(bearing) + " in " + Short(options.timeout) +
          " s: stopped at " + BearingText(AsBearing(azimuth)) + " (azimuth " + Number(azimuth) + ")" + note);
      return StatusRotatorTimedOut;
    case FollowEnd::Stalled:
      StopTurn(link, azimuth, note);
      Say(where + " stopped moving at " + standing + ", short of " + BearingText(bearing) + sent + note);
      return StatusRotatorStalled;
    case FollowEnd::Interrupted:
      StopTurn(link, azimuth, note);
      Say("interrupted: " + where + " was stopped at " + BearingText(AsBearing(azimuth)) + " (azimuth " +
          Number(azimuth) + "), short of " + BearingText(bearing) + note);
      return StatusRotatorInterrupted;
  }
  return StatusRotatorClosed;
}
