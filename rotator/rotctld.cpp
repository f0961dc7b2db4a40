/*
 * Speaks rotctld's line protocol over a non-blocking TCP socket. RotatorConnect opens the socket
 * into the link; the calls after it each send one line with SendLine and take the answer with
 * ReadLine, which keeps surplus bytes in link.pending for the next read. Waits on the socket go
 * through WaitReady, which watches a time limit and, unless told otherwise, the stop flag; one
 * command shares a single limit between sending and reading. Failures reach RotatorError through
 * Fail, with Rejected and Garbled wording the two kinds of bad answer.
 */
#include "rotator/rotctld.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// An answer line longer than this is not the protocol's.
constexpr std::size_t MaxLineLength = 1024;
// \dump_state answers a few dozen lines; more is not the protocol's.
constexpr int MaxStateLines = 200;
// The longest single poll, so that a raised stop flag is seen soon even
// when its signal came just before the poll began.
constexpr int PollSliceMs = 100;

// Hamlib's error numbers (enum rig_errcode_e), 1 to 20, in Hamlib's words.
constexpr const char* HamlibErrors[] = {
    "invalid parameter",
    "invalid configuration",
    "memory shortage",
    "function not implemented",
    "communication timed out",
    "input/output error",
    "internal Hamlib error",
    "protocol error",
    "command rejected by the rotator",
    "command performed, but an argument truncated",
    "function not available",
    "VFO not targetable",
    "error talking on the bus",
    "collision on the bus",
    "invalid handle or pointer argument",
    "invalid VFO",
    "argument out of the function's domain",
    "function deprecated",
    "security error",
    "rotator not powered on",
};

// Returns false in every case, so that a caller can fill error and leave with one return
// statement.
bool Fail(RotatorError& error, RotatorFault fault, std::string text, int code = 0) {
  error.fault = fault;
  error.code = code;
  error.text = std::move(text);
  return false;
}

std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

RotatorClock::time_point After(double seconds) {
  return RotatorClock::now() + std::chrono::duration_cast<RotatorClock::duration>(
                                   std::chrono::duration<double>(std::max(0.0, seconds)));
}

bool Stopped(const RotatorLink& link) { return link.stop != nullptr && *link.stop != 0; }

// Waits until fd is ready for events, or until, or the stop flag (when
// heedStop).  0 ready, 1 time ran out, 2 stopped, -1 poll failed (errno).
int WaitReady(const RotatorLink& link, short events, RotatorClock::time_point until, bool heedStop) {
  for (;;) {
    if (heedStop && Stopped(link)) return 2;
    const auto now = RotatorClock::now();
    if (now >= until) return 1;
    // Rounded up by one millisecond: the cast truncates, and 0.4 ms would become a poll of 0 that
    // spins until the limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
    pollfd p{link.fd, events, 0};
    const int n = poll(&p, 1, static_cast<int>(std::min<long long>(left, PollSliceMs)));
    // poll also returns a positive count for an error or a hang-up on fd; that counts as ready,
    // and the send, recv or SO_ERROR that follows finds out what happened.
    if (n > 0) return 0;
    // A signal ends poll with EINTR; the loop goes round and sees the stop flag the handler may
    // have set.
    if (n < 0 && errno != EINTR) return -1;
  }
}

// The answer deadline of one command: answerSeconds from now, not past the
// link's deadline.
RotatorClock::time_point AnswerDeadline(const RotatorLink& link) {
  return std::min(link.deadline, After(link.answerSeconds));
}

// Sends the command and its line end, in however many pieces the socket takes them. The socket is
// non-blocking, so a full send buffer shows as EAGAIN and is waited out until the limit.
bool SendLine(RotatorLink& link, const std::string& command, RotatorClock::time_point until, bool heedStop,
              RotatorError& error) {
  const std::string line = command + "\n";
  std::size_t sent = 0;
  while (sent < line.size()) {
    // MSG_NOSIGNAL turns a send on a closed connection into EPIPE; without it SIGPIPE would by
    // default end the program.
    const ssize_t n = send(link.fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const int w = WaitReady(link, POLLOUT, until, heedStop);
      if (w == 2) return Fail(error, RotatorFault::Interrupted, "interrupted");
      if (w == 1)
        return Fail(error, RotatorFault::NoAnswer,
                    "the rotator's daemon at " + link.name + " took no command");
      if (w == 0) continue;
    }
    if (n < 0 && (errno == EPIPE || errno == ECONNRESET))
      return Fail(error, RotatorFault::Closed,
                  "the rotator's daemon at " + link.name + " closed the connection");
    return Fail(error, RotatorFault::Closed,
                "cannot send to the rotator's daemon at " + link.name + ": " + std::strerror(errno));
  }
  return true;
}

// One answer line, without its line end (a carriage return before it is
// dropped too).
bool ReadLine(RotatorLink& link, const std::string& command, RotatorClock::time_point until, bool heedStop,
              std::string& line, RotatorError& error) {
  const auto began = RotatorClock::now();
  for (;;) {
    // Bytes left by an earlier recv come first: both lines of a "p" answer may arrive in one
    // block, and the second call then returns without touching the socket.
    const std::size_t end = link.pending.find('\n');
    if (end != std::string::npos) {
      line = link.pending.substr(0, end);
      link.pending.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    // Checked only while no line end has come, so that endless text cannot grow pending without
    // bound. A pending of exactly 1024 bytes still passes and may take one more block of up to
    // 512.
    if (link.pending.size() > MaxLineLength)
      return Fail(
          error, RotatorFault::Garbled,
          "the rotator's daemon at " + link.name + " answered '" + command + "' with an overlong line");
    const int w = WaitReady(link, POLLIN, until, heedStop);
    if (w == 2) return Fail(error, RotatorFault::Interrupted, "interrupted");
    if (w == 1) {
      const std::chrono::duration<double> waited = RotatorClock::now() - began;
      return Fail(error, RotatorFault::NoAnswer,
                  "no answer from the rotator's daemon at " + link.name + " to '" + command + "' (waited " +
                      SecondsText(std::round(waited.count() * 10) / 10) + ")");
    }
    if (w < 0)
      return Fail(error, RotatorFault::Closed, "cannot read from " + link.name + ": " + std::strerror(errno));
    char block[512];
    const ssize_t n = recv(link.fd, block, sizeof block, 0);
    if (n > 0) {
      link.pending.append(block, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    // recv gives 0 when the peer closed in an orderly way, and errno means nothing then.
    if (n == 0 || errno == ECONNRESET)
      return Fail(
          error, RotatorFault::Closed,
          "the rotator's daemon at " + link.name + " closed the connection (after '" + command + "')");
    return Fail(error, RotatorFault::Closed, "cannot read from " + link.name + ": " + std::strerror(errno));
  }
}

// Accepts one finite number with blanks around it and nothing else. "180.0 deg" fails because
// from_chars stops before the end; "nan" and "inf", which from_chars reads, fail on isfinite.
bool ParseNumber(std::string_view text, double& value) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // from_chars takes a minus sign but no plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

// A line "RPRT n": true with n in code.
bool IsReport(std::string_view line, int& code) {
  if (line.substr(0, 5) != "RPRT ") return false;
  std::string_view digits = line.substr(5);
  while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
  return ec == std::errc() && ptr == digits.data() + digits.size();
}

// Turns the signed report into a positive error number: for -5 the message keeps RPRT -5, while
// error.code is 5 and picks the text.
bool Rejected(const RotatorLink& link, const std::string& command, int code, RotatorError& error) {
  const int n = code < 0 ? -code : code;
  return Fail(error, RotatorFault::Rejected,
              "the rotator's daemon at " + link.name + " answered '" + command + "' with RPRT " +
                  std::to_string(code) + ": " + HamlibErrorText(n),
              n);
}

// The quoted answer is cut to 40 characters, and bytes outside printable ASCII become '?', so that
// the message stays one line whatever the daemon sent.
bool Garbled(const RotatorLink& link, const std::string& command, const std::string& line,
             RotatorError& error) {
  std::string shown;
  for (const char c : line.substr(0, 40)) shown += (c >= ' ' && c <= '~') ? c : '?';
  return Fail(error, RotatorFault::Garbled,
              "the rotator's daemon at " + link.name + " answered '" + command + "' with '" + shown +
                  "', not a value the protocol gives");
}

// A command whose whole answer is "RPRT n".
bool Command(RotatorLink& link, const std::string& command, RotatorClock::time_point until, bool heedStop,
             RotatorError& error) {
  std::string line;
  if (!SendLine(link, command, until, heedStop, error)) return false;
  if (!ReadLine(link, command, until, heedStop, line, error)) return false;
  int code = 0;
  if (!IsReport(line, code)) return Garbled(link, command, line, error);
  if (code != 0) return Rejected(link, command, code, error);
  return true;
}

// A host with a colon is an IPv6 address and needs brackets to set off the port: "::1" and "4533"
// give "[::1]:4533".
std::string ShownAddress(const std::string& host, const std::string& port) {
  return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + port;
}

}  // namespace

RotatorLink::~RotatorLink() {
  if (fd >= 0) close(fd);
}

bool ParseRotatorAddress(std::string_view text, std::string& host, std::string& port, std::string& why) {
  std::string_view h = text, p;
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos || close == 1 ||
        (close + 1 < text.size() && text[close + 1] != ':')) {
      why = "the rotator's address '" + std::string(text) + "' is not [IPV6]:PORT";
      return false;
    }
    // For "[::1]:4533" close is 4: the host is the three characters from 1, and the port starts at
    // 6.
    h = text.substr(1, close - 1);
    if (close + 1 < text.size()) p = text.substr(close + 2);
    // A colon with nothing after it is refused here, since an empty p below stands for the default
    // port.
    if (close + 1 < text.size() && p.empty()) {
      why = "the rotator's address '" + std::string(text) + "' has an empty port";
      return false;
    }
  } else if (std::count(text.begin(), text.end(), ':') == 1) {
    // Exactly one colon parts host from port. With two or more, as in "::1", the whole text stays
    // the host.
    const std::size_t colon = text.find(':');
    h = text.substr(0, colon);
    p = text.substr(colon + 1);
    if (p.empty()) {
      why = "the rotator's address '" + std::string(text) + "' has an empty port";
      return false;
    }
  }
  if (!p.empty()) {
    unsigned value = 0;
    const auto [ptr, ec] = std::from_chars(p.data(), p.data() + p.size(), value);
    if (ec != std::errc() || ptr != p.data() + p.size() || value < 1 || value > 65535 || p.front() == '+') {
      why = "the rotator's port '" + std::string(p) + "' is not a number from 1 to 65535";
      return false;
    }
  }
  // Written only once all checks have passed, so a refused address leaves host and port as they
  // were.
  host = h.empty() ? std::string(RotctldDefaultHost) : std::string(h);
  port = p.empty() ? std::string(RotctldDefaultPort) : std::string(p);
  return true;
}

bool RotatorConnect(const std::string& host, const std::string& port, double connectSeconds,
                    RotatorLink& link, RotatorError& error) {
  link.name = ShownAddress(host, port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_ADDRCONFIG;
  addrinfo* found = nullptr;
  const int lookup = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  if (lookup != 0) {
    return Fail(error, RotatorFault::Unreachable,
                "cannot find the rotator's host '" + host + "': " + gai_strerror(lookup));
  }
  const auto began = RotatorClock::now();
  // One limit for all addresses together, not one each: time spent on the first is missing for the
  // next.
  const auto until = std::min(link.deadline, After(connectSeconds));
  int lastErrno = ECONNREFUSED;
  bool timedOut = false;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) {
      lastErrno = errno;
      continue;
    }
    if (link.fd >= 0) close(link.fd);
    link.fd = fd;
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
    if (errno != EINPROGRESS) {
      // Saved before close, which may change errno.
      lastErrno = errno;
      close(fd);
      link.fd = -1;
      continue;
    }
    const int w = WaitReady(link, POLLOUT, until, true);
    if (w == 0) {
      int soError = 0;
      socklen_t size = sizeof soError;
      // Writable only says that the attempt has ended; SO_ERROR tells whether it succeeded.
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &size);
      if (soError == 0) break;
      lastErrno = soError;
    } else if (w == 2) {
      // The address list is freed on this early way out too; the socket stays in link.fd, which
      // the link's destructor closes.
      freeaddrinfo(found);
      return Fail(error, RotatorFault::Interrupted, "interrupted");
    } else if (w == 1) {
      timedOut = true;
    } else {
      lastErrno = errno;
    }
    close(fd);
    link.fd = -1;
    // The shared limit is used up, so further addresses would have no time left.
    if (timedOut) break;
  }
  freeaddrinfo(found);
  if (link.fd >= 0) return true;
  if (timedOut) {
    return Fail(error, RotatorFault::NoAnswer,
                "no answer from the rotator's daemon at " + link.name + ": connecting took more than " +
                    SecondsText(std::round(std::chrono::duration<double>(until - began).count() * 10) / 10));
  }
  std::string text =
      "cannot connect to the rotator's daemon at " + link.name + ": " + std::strerror(lastErrno);
  if (lastErrno == ECONNREFUSED) text += " (is rotctld running there?)";
  return Fail(error, RotatorFault::Unreachable, text);
}

bool RotatorGetRange(RotatorLink& link, AzimuthRange& range, RotatorError& error) {
  const std::string command = "\\dump_state";
  // One limit covers the whole answer, not each line, so a daemon that trickles lines still runs
  // into it.
  const auto until = AnswerDeadline(link);
  if (!SendLine(link, command, until, true, error)) return false;
  bool haveMin = false, haveMax = false;
  AzimuthRange got;
  std::string line;
  for (int lines = 0;; ++lines) {
    if (lines == MaxStateLines) return Garbled(link, command, line, error);
    if (!ReadLine(link, command, until, true, line, error)) return false;
    int code = 0;
    if (IsReport(line, code)) {
      if (code != 0) return Rejected(link, command, code, error);
      break;
    }
    if (line == "done") break;
    // rfind with position 0 tests the start of the line only, and the 7 below is the length of
    // "min_az=". Lines with other keys are passed over.
    if (line.rfind("min_az=", 0) == 0) {
      if (!ParseNumber(line.substr(7), got.min)) return Garbled(link, command, line, error);
      haveMin = true;
    } else if (line.rfind("max_az=", 0) == 0) {
      if (!ParseNumber(line.substr(7), got.max)) return Garbled(link, command, line, error);
      haveMax = true;
    }
  }
  // got starts as 0..360, so the two flags are what tells a reported range from the default.
  if (!haveMin || !haveMax || got.min > got.max) {
    return Fail(error, RotatorFault::Garbled,
                "the rotator's daemon at " + link.name +
                    " gave no azimuth range (min_az and max_az) in its answer to '\\dump_state'");
  }
  range = got;
  return true;
}

bool RotatorGetPosition(RotatorLink& link, double& azimuth, double& elevation, RotatorError& error) {
  const std::string command = "p";
  const auto until = AnswerDeadline(link);
  if (!SendLine(link, command, until, true, error)) return false;
  std::string first, second;
  if (!ReadLine(link, command, until, true, first, error)) return false;
  int code = 0;
  if (IsReport(first, code)) return Rejected(link, command, code, error);
  // Read before either number is checked: a bad first line would otherwise leave the elevation in
  // pending, to be taken for the next command's answer.
  if (!ReadLine(link, command, until, true, second, error)) return false;
  double az = 0, el = 0;
  if (!ParseNumber(first, az)) return Garbled(link, command, first, error);
  if (!ParseNumber(second, el)) return Garbled(link, command, second, error);
  azimuth = az;
  elevation = el;
  return true;
}

bool RotatorSetPosition(RotatorLink& link, double azimuth, double elevation, RotatorError& error) {
  char command[96];
  // The format rounds to the nearest hundredth without knowing the range: 179.999 goes out as
  // 180.00. SentAzimuth is what picks a hundredth inside the range.
  std::snprintf(command, sizeof command, "P %.2f %.2f", azimuth, elevation);
  return Command(link, command, AnswerDeadline(link), true, error);
}

bool RotatorStop(RotatorLink& link, double seconds, RotatorError& error) {
  // With heedStop true, a flag raised earlier would end the first wait at once, and the answer to
  // S would go unread.
  return Command(link, "S", After(seconds), false, error);
}

std::string HamlibErrorText(int n) {
  constexpr int count = static_cast<int>(sizeof HamlibErrors / sizeof HamlibErrors[0]);
  return n >= 1 && n <= count ? HamlibErrors[n - 1] : "unknown error";
}
