// A client of Hamlib's rotator daemon rotctld over TCP, in its default
// protocol: one command a line, answers one value a line, and "RPRT n"
// for the outcome of a command that returns nothing (n = 0) or for any
// failure (n < 0, Hamlib's error number).  The commands used:
//   \dump_state  the azimuth range: up to two numbers (the protocol's
//                version, the rotator's model), then NAME=VALUE lines
//                (min_az=..., max_az=...) up to "done"
//   p            the position: the azimuth, then the elevation
//   P az el      turn to az, el (degrees; the answer comes at once, the
//                turn goes on)
//   S            stop
// No Hamlib library is linked: the daemon is the peer.  Every wait is
// bounded (the link's deadline and its longest answer time) and ends early
// when the link's stop flag is raised (a signal handler sets it).  Every
// answer is judged as soon as it is there: one that is not the protocol's
// ends the command at once, without waiting for more.
#pragma once

#include <chrono>
#include <csignal>
#include <string>
#include <string_view>

#include "rotator/azimuth.h"

// rotctld's own default port.
inline constexpr std::string_view RotctldDefaultHost = "localhost";
inline constexpr std::string_view RotctldDefaultPort = "4533";

enum class RotatorFault {
  None,
  Unreachable,  // refused (nothing listens), host unknown, network unreachable
  NoAnswer,     // connecting, or an answer, took longer than allowed
  Closed,       // the daemon closed the connection
  Garbled,      // an answer that is not the protocol's
  Rejected,     // "RPRT -n": the daemon or the rotator failed the command
  Interrupted,  // the stop flag was raised during a wait
};

struct RotatorError {
  RotatorFault fault = RotatorFault::None;
  int code = 0;      // with Rejected: Hamlib's error number n (positive; INT_MAX for a larger n)
  std::string text;  // one line, no line end: what failed and why
};

using RotatorClock = std::chrono::steady_clock;

// One connection to a daemon.  Owns its socket: closed by the destructor.
struct RotatorLink {
  RotatorLink() = default;
  ~RotatorLink();
  RotatorLink(const RotatorLink&) = delete;
  RotatorLink& operator=(const RotatorLink&) = delete;

  int fd = -1;
  std::string name;     // HOST:PORT as messages show it
  std::string pending;  // bytes received past the last whole line
  // No wait goes past the deadline, and none waits longer than
  // answerSeconds for one answer.
  RotatorClock::time_point deadline = RotatorClock::time_point::max();
  double answerSeconds = 10;
  // When set and non-zero, a wait ends with Interrupted (RotatorStop
  // excepted).
  const volatile std::sig_atomic_t* stop = nullptr;
  // The azimuths the rotator reaches: RotatorGetRange sets them from the
  // daemon's answer; until then, the widest any rotator has.
  AzimuthRange range{-MaxRotatorDegrees, MaxRotatorDegrees};
};

// HOST, HOST:PORT, :PORT, [IPV6]:PORT or [IPV6]; a text with more than one
// colon and no brackets is an IPv6 address without a port.  The missing
// parts are rotctld's defaults.  False with why for an empty host in
// brackets or a port that is not a number from 1 to 65535.
bool ParseRotatorAddress(std::string_view text, std::string& host, std::string& port, std::string& why);

// Connects to host and port (each address getaddrinfo gives, in turn),
// waiting at most connectSeconds and not past link.deadline.  Fills
// link.fd and link.name.  Unreachable when every address refused or none
// could be reached (a refusal already there counts even when the time is
// up), NoAnswer when the time ran out.
bool RotatorConnect(const std::string& host, const std::string& port, double connectSeconds,
                    RotatorLink& link, RotatorError& error);

// \dump_state: the azimuth range, kept in link.range too.  Garbled, as
// soon as it comes, for a line that is none of the answer's (see above),
// and for an answer without min_az and max_az, with min_az > max_az or
// with an end beyond MaxRotatorDegrees.
bool RotatorGetRange(RotatorLink& link, AzimuthRange& range, RotatorError& error);

// p: the azimuth and elevation the rotator stands at.  Garbled for RPRT 0
// (p answers a position), for an azimuth outside link.range by more than
// the daemon's rounding to hundredths, and for an elevation beyond a full
// turn either way; Rejected for RPRT -n.
bool RotatorGetPosition(RotatorLink& link, double& azimuth, double& elevation, RotatorError& error);

// P az el, sent with two decimals; true on RPRT 0.
bool RotatorSetPosition(RotatorLink& link, double azimuth, double elevation, RotatorError& error);

// S: stop the turn.  Waits at most seconds for the answer, ignoring the
// link's deadline and stop flag (it is what runs after them).
bool RotatorStop(RotatorLink& link, double seconds, RotatorError& error);

// Hamlib's meaning of error number n (the n of RPRT -n): "communication
// timed out" for 5, "unknown error" for a number Hamlib does not define.
std::string HamlibErrorText(int n);
