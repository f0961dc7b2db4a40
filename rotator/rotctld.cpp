#include "rotator/rotctld.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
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
// A daemon's text quoted in a message is cut after this many characters.
constexpr std::size_t QuotedLength = 16;
// rotctld writes the position with two decimals, so a rotator at the end
// of its range may read up to half a hundredth past it.
constexpr double ReadingSlack = 0.01;
// No elevation is more than a full turn either way.
constexpr double MaxElevation = 360;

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

// A time waited, to a tenth of a second; a wait shorter than that (the
// deadline was already near) is not said as 0 s.
std::string WaitedText(RotatorClock::duration waited) {
  const double seconds = std::chrono::duration<double>(waited).count();
  if (seconds < 0.05) return "less than 0.1 s";
  return SecondsText(std::round(seconds * 10) / 10);
}

// The daemon's text as a message quotes it: printable ASCII (anything else
// a '?'), cut after QuotedLength characters with an ellipsis.
std::string Quoted(std::string_view text) {
  std::string shown;
  for (const char c : text.substr(0, QuotedLength)) shown += (c >= ' ' && c <= '~') ? c : '?';
  if (text.size() > QuotedLength) shown += "\xE2\x80\xA6";  // U+2026, the ellipsis
  return shown;
}

std::string RangeText(AzimuthRange range) {
  char text[64];
  std::snprintf(text, sizeof text, "%g..%g", range.min, range.max);
  return text;
}

RotatorClock::time_point After(double seconds) {
  return RotatorClock::now() + std::chrono::duration_cast<RotatorClock::duration>(
                                   std::chrono::duration<double>(std::max(0.0, seconds)));
}

bool Stopped(const RotatorLink& link) { return link.stop != nullptr && *link.stop != 0; }

// Waits until fd is ready for events, or until, or the stop flag (when
// heedStop).  0 ready, 1 time ran out, 2 stopped, -1 poll failed (errno).
// fd is looked at once even when the time is already up: what is there by
// then (an answer, a refused connection) counts.
int WaitReady(const RotatorLink& link, short events, RotatorClock::time_point until, bool heedStop) {
  for (;;) {
    if (heedStop && Stopped(link)) return 2;
    const auto now = RotatorClock::now();
    const long long left =
        now >= until ? 0 : std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
    pollfd p{link.fd, events, 0};
    const int n = poll(&p, 1, static_cast<int>(std::min<long long>(left, PollSliceMs)));
    if (n > 0) return 0;
    if (n < 0 && errno != EINTR) return -1;
    if (left == 0) return 1;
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
    const std::size_t end = link.pending.find('\n');
    if (end != std::string::npos) {
      line = link.pending.substr(0, end);
      link.pending.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    if (link.pending.size() > MaxLineLength)
      return Fail(
          error, RotatorFault::Garbled,
          "the rotator's daemon at " + link.name + " answered '" + command + "' with an overlong line");
    const int w = WaitReady(link, POLLIN, until, heedStop);
    if (w == 2) return Fail(error, RotatorFault::Interrupted, "interrupted");
    if (w == 1) {
      return Fail(error, RotatorFault::NoAnswer,
                  "no answer from the rotator's daemon at " + link.name + " to '" + command + "' (waited " +
                      WaitedText(RotatorClock::now() - began) + ")");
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

// The n of a line "RPRT n": an integer of any length, read digit by digit
// so that none overflows.
struct Report {
  int code = 0;       // |n|, INT_MAX when larger: 0 is success
  std::string shown;  // n without its leading zeros, as messages show it
};

// A line "RPRT n": true with n in report.
bool IsReport(std::string_view line, Report& report) {
  if (line.substr(0, 5) != "RPRT ") return false;
  std::string_view digits = line.substr(5);
  while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
  const bool negative = !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const std::size_t first = digits.find_first_not_of('0');
  digits = first == std::string_view::npos ? digits.substr(digits.size() - 1) : digits.substr(first);
  long long magnitude = 0;
  for (const char c : digits) {
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > INT_MAX) break;
  }
  report.code = static_cast<int>(std::min<long long>(magnitude, INT_MAX));
  report.shown = (negative && report.code != 0 ? "-" : "") + std::string(digits);
  return true;
}

bool Rejected(const RotatorLink& link, const std::string& command, const Report& report,
              RotatorError& error) {
  return Fail(error, RotatorFault::Rejected,
              "the rotator's daemon at " + link.name + " answered '" + command + "' with RPRT " +
                  Quoted(report.shown) + ": " + HamlibErrorText(report.code),
              report.code);
}

bool Garbled(const RotatorLink& link, const std::string& command, std::string_view line, RotatorError& error,
             const char* why = "not a value the protocol gives") {
  return Fail(error, RotatorFault::Garbled,
              "the rotator's daemon at " + link.name + " answered '" + command + "' with '" + Quoted(line) +
                  "', " + why);
}

// A line of \dump_state's answer besides "done" and RPRT: NAME=VALUE, NAME
// of letters, digits and '_'.
bool IsStateValue(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == 0 || equals == std::string_view::npos) return false;
  for (const char c : line.substr(0, equals)) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  }
  return true;
}

bool IsWholeNumber(std::string_view line) {
  return !line.empty() && line.find_first_not_of("0123456789") == std::string_view::npos;
}

// A command whose whole answer is "RPRT n".
bool Command(RotatorLink& link, const std::string& command, RotatorClock::time_point until, bool heedStop,
             RotatorError& error) {
  std::string line;
  if (!SendLine(link, command, until, heedStop, error)) return false;
  if (!ReadLine(link, command, until, heedStop, line, error)) return false;
  Report report;
  if (!IsReport(line, report)) return Garbled(link, command, line, error);
  if (report.code != 0) return Rejected(link, command, report, error);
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
  const auto connectEnd = After(connectSeconds);
  const auto until = std::min(link.deadline, connectEnd);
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
      lastErrno = errno;
      close(fd);
      link.fd = -1;
      continue;
    }
    const int w = WaitReady(link, POLLOUT, until, true);
    if (w == 0) {
      int soError = 0;
      socklen_t size = sizeof soError;
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &size);
      if (soError == 0) break;
      lastErrno = soError;
    } else if (w == 2) {
      freeaddrinfo(found);
      return Fail(error, RotatorFault::Interrupted, "interrupted");
    } else if (w == 1) {
      timedOut = true;
    } else {
      lastErrno = errno;
    }
    close(fd);
    link.fd = -1;
    if (timedOut) break;
  }
  freeaddrinfo(found);
  if (link.fd >= 0) return true;
  if (timedOut) {
    // The time allowed as the caller gave it, however short; the time
    // left to the link's deadline when that came first.
    return Fail(error, RotatorFault::NoAnswer,
                "no answer from the rotator's daemon at " + link.name + ": connecting took more than " +
                    (until == connectEnd ? SecondsText(connectSeconds) : WaitedText(until - began)));
  }
  std::string text =
      "cannot connect to the rotator's daemon at " + link.name + ": " + std::strerror(lastErrno);
  if (lastErrno == ECONNREFUSED) text += " (is rotctld running there?)";
  return Fail(error, RotatorFault::Unreachable, text);
}

bool RotatorGetRange(RotatorLink& link, AzimuthRange& range, RotatorError& error) {
  const std::string command = "\\dump_state";
  const auto until = AnswerDeadline(link);
  if (!SendLine(link, command, until, true, error)) return false;
  bool haveMin = false, haveMax = false;
  AzimuthRange got;
  std::string line;
  int values = 0;  // NAME=VALUE lines so far
  for (int lines = 0;; ++lines) {
    if (lines == MaxStateLines) return Garbled(link, command, line, error);
    if (!ReadLine(link, command, until, true, line, error)) return false;
    Report report;
    if (IsReport(line, report)) {
      if (report.code != 0) return Rejected(link, command, report, error);
      break;
    }
    if (line == "done") break;
    // The protocol's version and the rotator's model come first.
    if (values == 0 && lines < 2 && IsWholeNumber(line)) continue;
    if (!IsStateValue(line)) return Garbled(link, command, line, error);
    ++values;
    if (line.rfind("min_az=", 0) == 0) {
      if (!ParseNumber(line.substr(7), got.min)) return Garbled(link, command, line, error);
      haveMin = true;
    } else if (line.rfind("max_az=", 0) == 0) {
      if (!ParseNumber(line.substr(7), got.max)) return Garbled(link, command, line, error);
      haveMax = true;
    }
  }
  if (!haveMin || !haveMax || got.min > got.max) {
    return Fail(error, RotatorFault::Garbled,
                "the rotator's daemon at " + link.name +
                    " gave no azimuth range (min_az and max_az) in its answer to '\\dump_state'");
  }
  if (std::fabs(got.min) > MaxRotatorDegrees || std::fabs(got.max) > MaxRotatorDegrees) {
    return Fail(error, RotatorFault::Garbled,
                "the rotator's daemon at " + link.name + " gave the azimuth range " + RangeText(got) +
                    " in its answer to '\\dump_state', no rotator's");
  }
  range = got;
  link.range = got;
  return true;
}

bool RotatorGetPosition(RotatorLink& link, double& azimuth, double& elevation, RotatorError& error) {
  const std::string command = "p";
  const auto until = AnswerDeadline(link);
  if (!SendLine(link, command, until, true, error)) return false;
  std::string first, second;
  if (!ReadLine(link, command, until, true, first, error)) return false;
  Report report;
  if (IsReport(first, report)) {
    if (report.code == 0) return Garbled(link, command, first, error, "not a position");
    return Rejected(link, command, report, error);
  }
  // Each line judged as it comes: a first line that is no azimuth is not
  // followed by a wait for the second.
  double az = 0, el = 0;
  if (!ParseNumber(first, az)) return Garbled(link, command, first, error);
  if (az < link.range.min - ReadingSlack || az > link.range.max + ReadingSlack) {
    return Fail(error, RotatorFault::Garbled,
                "the rotator's daemon at " + link.name + " answered '" + command + "' with the azimuth '" +
                    Quoted(first) + "', outside the rotator's range " + RangeText(link.range));
  }
  if (!ReadLine(link, command, until, true, second, error)) return false;
  if (!ParseNumber(second, el)) return Garbled(link, command, second, error);
  if (std::fabs(el) > MaxElevation) {
    return Fail(error, RotatorFault::Garbled,
                "the rotator's daemon at " + link.name + " answered '" + command + "' with the elevation '" +
                    Quoted(second) + "', beyond a full turn either way");
  }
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
