// The rotctld client against a fake daemon: the answers it reads, the ones
// it refuses, and every wait ending (no answer, a closed connection, the
// stop flag).
#include "rotator/rotctld.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <thread>

#include "rotator/follow.h"
#include "tests/support/rotctld_peers.h"

namespace {

// A link connected to the fake daemon (or failing the test).
void Connect(RotatorLink& link, int port, double answerSeconds = 2) {
  // ASSERT_TRUE needs a function that returns void, so the link comes back through the reference.
  // The answer time is set first and is separate from the 2 given to RotatorConnect.
  link.answerSeconds = answerSeconds;
  RotatorError error;
  ASSERT_TRUE(RotatorConnect("127.0.0.1", std::to_string(port), 2, link, error)) << error.text;
}

// Accepted texts must yield both parts, with localhost and 4533 filling in for a missing host or
// port. Refused texts must leave a reason that names the faulty part.
TEST(RotatorAddress, HostAndPort) {
  // In the refused rows host and port stay empty and are not compared.
  struct Case {
    const char* text;
    bool good;
    const char* host;
    const char* port;
  } cases[] = {
      {"shack", true, "shack", "4533"},
      {"shack:4534", true, "shack", "4534"},
      {":4534", true, "localhost", "4534"},
      {"10.0.0.7:1", true, "10.0.0.7", "1"},
      {"[::1]:4533", true, "::1", "4533"},
      {"[::1]", true, "::1", "4533"},
      {"::1", true, "::1", "4533"},  // more than one colon: an address without a port
      {"shack:", false, "", ""},
      {"shack:0", false, "", ""},
      {"shack:65536", false, "", ""},
      {"shack:45x", false, "", ""},
      {"shack:+45", false, "", ""},
      {"[]:4533", false, "", ""},
      {"[::1", false, "", ""},
      {"[::1]4533", false, "", ""},
  };
  for (const Case& c : cases) {
    // The question marks match no expected value, so a parser that returns true without setting a
    // part still fails the row.
    std::string host = "?", port = "?", why;
    EXPECT_EQ(ParseRotatorAddress(c.text, host, port, why), c.good) << c.text;
    if (c.good) {
      EXPECT_EQ(host, c.host) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    } else {
      // A text that opens with a bracket must be blamed on its address, the others on their port:
      // "[]:4533" needs "address" in the reason, "shack:0" needs "port".
      EXPECT_NE(why.find(c.text[0] == '[' ? "address" : "port"), std::string::npos) << c.text << ": " << why;
    }
  }
}

TEST(RotatorClient, ReadsTheProtocolsAnswers) {
  // The handler gets one command and returns the raw reply, line ends included.
  FakeRotctld daemon([](const std::string& command) -> std::string {
    if (command == "\\dump_state")
      return "1\n1\nmin_az=-180.000000\nmax_az=450.000000\nmin_el=0.000000\nmax_el=90.000000\nsouth_zero=0\n"
             "rot_type=AzEl\ndone\n";
    if (command == "p") return "123.450000\r\n-5.5\r\n";  // carriage returns are dropped
    // P carries its two numbers, so only the start of the command is compared; rfind with position
    // 0 can match nowhere else.
    if (command.rfind("P ", 0) == 0) return "RPRT 0\n";
    if (command == "S") return "RPRT 0\n";
    // A command the test does not foresee is rejected, so it cannot pass as a success.
    return "RPRT -4\n";
  });
  ASSERT_TRUE(daemon.Listening());
  RotatorLink link;
  Connect(link, daemon.Port());
  RotatorError error;
  AzimuthRange range;
  ASSERT_TRUE(RotatorGetRange(link, range, error)) << error.text;
  EXPECT_EQ(range.min, -180);
  EXPECT_EQ(range.max, 450);
  double az = 0, el = 0;
  ASSERT_TRUE(RotatorGetPosition(link, az, el, error)) << error.text;
  EXPECT_EQ(az, 123.45);
  EXPECT_EQ(el, -5.5);
  // Both numbers go out with two decimals: -159.996 is rounded to -160.00 and 12.5 is padded to
  // 12.50, as the recorded commands below show.
  ASSERT_TRUE(RotatorSetPosition(link, -159.996, 12.5, error)) << error.text;
  ASSERT_TRUE(RotatorStop(link, 1, error)) << error.text;
  // One command for each call, in call order. The list starts with \dump_state, so connecting by
  // itself sends no command.
  const std::vector<std::string> expected = {"\\dump_state", "p", "P -160.00 12.50", "S"};
  EXPECT_EQ(daemon.Commands(), expected);
}

// Each answer that is not the protocol's, and RPRT -n, ends the command
// with its own fault and a message that names the command.
TEST(RotatorClient, FaultsOfTheAnswers) {
  struct Case {
    const char* state;     // the answer to \dump_state
    const char* position;  // the answer to p
    const char* set;       // the answer to P
    RotatorFault fault;
    int code;
    const char* shown;
  };
  const std::string hugeCode = "RPRT -" + std::string(900, '9') + "\n";
  const Case cases[] = {
      {"min_az=0\nmax_az=360\ndone\n", "10\n0\n", "RPRT -1\n", RotatorFault::Rejected, 1,
       "'P 10.00 0.00' with RPRT -1: invalid parameter"},
      {"min_az=0\nmax_az=360\ndone\n", "10\n0\n", "RPRT -5\n", RotatorFault::Rejected, 5,
       "RPRT -5: communication timed out"},
      {"min_az=0\nmax_az=360\ndone\n", "10\n0\n", "RPRT -99\n", RotatorFault::Rejected, 99, "unknown error"},
      {"min_az=0\nmax_az=360\ndone\n", "10\n0\n", "OK\n", RotatorFault::Garbled, 0, "with 'OK'"},
      {"min_az=0\nmax_az=360\ndone\n", "RPRT -11\n", "", RotatorFault::Rejected, 11,
       "function not available"},
      {"min_az=0\nmax_az=360\ndone\n", "north\n0\n", "", RotatorFault::Garbled, 0, "'p' with 'north'"},
      {"min_az=0\nmax_az=360\ndone\n", "nan\n0\n", "", RotatorFault::Garbled, 0, "'p' with 'nan'"},
      {"min_az=0\nmax_az=360\ndone\n", "10\x1b[2J\n0\n", "", RotatorFault::Garbled, 0, "'10?[2J'"},
      {"max_az=360\ndone\n", "", "", RotatorFault::Garbled, 0, "no azimuth range"},
      {"min_az=400\nmax_az=360\ndone\n", "", "", RotatorFault::Garbled, 0, "no azimuth range"},
      {"min_az=zero\n", "", "", RotatorFault::Garbled, 0, "with 'min_az=zero'"},
      {"RPRT -8\n", "", "", RotatorFault::Rejected, 8, "protocol error"},
      // An azimuth outside the range \dump_state gave (by more than the
      // daemon's rounding), or an elevation beyond a full turn, is not the
      // rotator's; the daemon's text is quoted to 16 characters.
      {"min_az=-180\nmax_az=450\ndone\n", "1e300\n0\n", "", RotatorFault::Garbled, 0,
       "'p' with the azimuth '1e300', outside the rotator's range -180..450"},
      {"min_az=0\nmax_az=360\ndone\n", "360.02\n0\n", "", RotatorFault::Garbled, 0, "azimuth '360.02'"},
      {"min_az=0\nmax_az=360\ndone\n", "-1000000000000000000000000000000000\n0\n", "", RotatorFault::Garbled,
       0, "'-100000000000000\xE2\x80\xA6', outside"},
      {"min_az=0\nmax_az=360\ndone\n", "10\n-400\n", "", RotatorFault::Garbled, 0,
       "the elevation '-400', beyond a full turn"},
      {"min_az=0\nmax_az=1e300\ndone\n", "", "", RotatorFault::Garbled, 0, "range 0..1e+300"},
      // p answers a position: RPRT 0 is no answer to it.
      {"min_az=0\nmax_az=360\ndone\n", "RPRT 0\n", "", RotatorFault::Garbled, 0, "'p' with 'RPRT 0'"},
      {"min_az=0\nmax_az=360\ndone\n", "north\n", "", RotatorFault::Garbled, 0, "'p' with 'north'"},
      // Lines that are not the protocol's end \dump_state at once, with or
      // without a "done" after them: words, bare numbers past the first two
      // lines, an empty line.
      {"Welcome to the shack\n", "", "", RotatorFault::Garbled, 0,
       "'\\dump_state' with 'Welcome to the s\xE2\x80\xA6'"},
      {"1\n1\n-180.000000\n450.000000\n", "", "", RotatorFault::Garbled, 0, "with '-180.000000'"},
      {"min_az=0\nmax_az=360\n\ndone\n", "", "", RotatorFault::Garbled, 0, "with ''"},
      // RPRT codes of any size, read without overflow.
      {"RPRT -2147483648\n", "", "", RotatorFault::Rejected, INT_MAX, "RPRT -2147483648: unknown error"},
      {"min_az=0\nmax_az=360\ndone\n", "RPRT -99999999999\n", "", RotatorFault::Rejected, INT_MAX,
       "'p' with RPRT -99999999999: unknown error"},
      {"min_az=0\nmax_az=360\ndone\n", "10\n0\n", "RPRT -0005\n", RotatorFault::Rejected, 5,
       "RPRT -5: communication timed out"},
      {"min_az=0\nmax_az=360\ndone\n", "10\n0\n", hugeCode.c_str(), RotatorFault::Rejected, INT_MAX,
       "RPRT -999999999999999\xE2\x80\xA6: unknown error"},
  };
  for (const Case& c : cases) {
    FakeRotctld daemon([&c](const std::string& command) -> std::string {
      if (command == "\\dump_state") return c.state;
      if (command == "p") return c.position;
      return c.set;
    });
    RotatorLink link;
    Connect(link, daemon.Port());
    RotatorError error;
    AzimuthRange range;
    double az = 0, el = 0;
    const bool good = RotatorGetRange(link, range, error) && RotatorGetPosition(link, az, el, error) &&
                      RotatorSetPosition(link, az, el, error);
    EXPECT_FALSE(good) << c.shown;
    EXPECT_EQ(error.fault, c.fault) << c.shown << ": " << error.text;
    EXPECT_EQ(error.code, c.code) << c.shown;
    EXPECT_NE(error.text.find(c.shown), std::string::npos) << error.text;
    EXPECT_NE(error.text.find("127.0.0.1:" + std::to_string(daemon.Port())), std::string::npos) << error.text;
  }
}

// Readings within the daemon's rounding (to hundredths) of the range's
// ends are the rotator's; so is any elevation up to a full turn.
TEST(RotatorClient, ReadingsAtTheEndsOfTheRange) {
  const std::vector<std::string> readings = {"450.005\n0\n", "-180.005\n-360\n", "0\n360\n"};
  std::size_t next = 0;
  FakeRotctld daemon([&](const std::string& command) -> std::string {
    if (command == "\\dump_state") return "min_az=-180\nmax_az=450\ndone\n";
    return readings[std::min(next++, readings.size() - 1)];
  });
  RotatorLink link;
  Connect(link, daemon.Port());
  RotatorError error;
  AzimuthRange range;
  ASSERT_TRUE(RotatorGetRange(link, range, error)) << error.text;
  for (const std::string& reading : readings) {
    double az = 0, el = 0;
    EXPECT_TRUE(RotatorGetPosition(link, az, el, error)) << reading << error.text;
    EXPECT_EQ(az, std::stod(reading)) << reading;
  }
}

TEST(RotatorClient, AnOverlongLineIsNotTheProtocols) {
  // 5000 digits without a line end: the read has to give up by length. Garbled instead of NoAnswer
  // shows that it was not the answer time that ended it.
  const std::string endless(5000, '9');
  FakeRotctld daemon([&](const std::string&) { return endless; });
  RotatorLink link;
  Connect(link, daemon.Port());
  RotatorError error;
  double az = 0, el = 0;
  EXPECT_FALSE(RotatorGetPosition(link, az, el, error));
  EXPECT_EQ(error.fault, RotatorFault::Garbled) << error.text;
}

// A host by name: resolved, and its addresses tried in turn (where
// localhost gives ::1 first, the fake daemon, on 127.0.0.1 only, refuses
// there and the next address is taken).
TEST(RotatorClient, ConnectsByNameToTheAddressThatListens) {
  FakeRotctld daemon([](const std::string&) -> std::string { return "RPRT 0\n"; });
  RotatorLink link;
  RotatorError error;
  ASSERT_TRUE(RotatorConnect("localhost", std::to_string(daemon.Port()), 2, link, error)) << error.text;
  // The link keeps the name it was given, not the address that was finally reached.
  EXPECT_EQ(link.name, "localhost:" + std::to_string(daemon.Port()));
  EXPECT_TRUE(RotatorStop(link, 1, error)) << error.text;
}

TEST(RotatorClient, ConnectingFails) {
  RotatorLink refused;
  RotatorError error;
  EXPECT_FALSE(RotatorConnect("127.0.0.1", std::to_string(FreePort()), 2, refused, error));
  EXPECT_EQ(error.fault, RotatorFault::Unreachable);
  EXPECT_NE(error.text.find("Connection refused"), std::string::npos) << error.text;

  // A refusal is there as soon as connect returns: no time left, or a
  // deadline already past, still tells it from no answer.
  RotatorLink noTime;
  EXPECT_FALSE(RotatorConnect("127.0.0.1", std::to_string(FreePort()), 0, noTime, error));
  EXPECT_EQ(error.fault, RotatorFault::Unreachable) << error.text;
  RotatorLink late;
  late.deadline = RotatorClock::now() - std::chrono::seconds(1);
  EXPECT_FALSE(RotatorConnect("127.0.0.1", std::to_string(FreePort()), 2, late, error));
  EXPECT_EQ(error.fault, RotatorFault::Unreachable) << error.text;

  RotatorLink unknown;
  EXPECT_FALSE(RotatorConnect("no-such-host.invalid", "4533", 2, unknown, error));
  EXPECT_EQ(error.fault, RotatorFault::Unreachable);
  EXPECT_NE(error.text.find("no-such-host.invalid"), std::string::npos) << error.text;
}

// A host that never completes the connection: connecting ends at its time.
TEST(RotatorClient, ConnectingTimesOut) {
  FullQueuePort full;
  ASSERT_TRUE(full.Listening());
  RotatorLink link;
  RotatorError error;
  const auto began = RotatorClock::now();
  EXPECT_FALSE(RotatorConnect("127.0.0.1", std::to_string(full.Port()), 0.5, link, error));
  EXPECT_EQ(error.fault, RotatorFault::NoAnswer) << error.text;
  EXPECT_NE(error.text.find("connecting took more than 0.5 s"), std::string::npos) << error.text;
  // The bound is loose enough for a slow machine, yet ten times the 0.5 s allowed.
  EXPECT_LT(RotatorClock::now() - began, std::chrono::seconds(5));
}

// The three ends of a wait for an answer: the answer time, the link's
// deadline, and the stop flag raised meanwhile (a signal handler's job).
TEST(RotatorClient, WaitsEndWithoutAnAnswer) {
  SilentPort silent;
  ASSERT_TRUE(silent.Listening());
  {
    RotatorLink link;
    // No deadline and no stop flag here, so the 0.3 s answer time alone ends the wait.
    Connect(link, silent.Port(), 0.3);
    RotatorError error;
    double az = 0, el = 0;
    EXPECT_FALSE(RotatorGetPosition(link, az, el, error));
    EXPECT_EQ(error.fault, RotatorFault::NoAnswer);
    EXPECT_NE(error.text.find("no answer"), std::string::npos) << error.text;
  }
  {
    RotatorLink link;
    Connect(link, silent.Port(), 30);
    // Set after connecting, so the 300 ms cover only the command. The answer time of 30 s is far
    // longer and cannot end the wait first.
    link.deadline = RotatorClock::now() + std::chrono::milliseconds(300);
    const auto began = RotatorClock::now();
    RotatorError error;
    AzimuthRange range;
    EXPECT_FALSE(RotatorGetRange(link, range, error));
    EXPECT_EQ(error.fault, RotatorFault::NoAnswer);
    // Deadline and answer time give the same fault; only the elapsed time tells which one ended
    // the wait.
    EXPECT_LT(RotatorClock::now() - began, std::chrono::seconds(10)) << "the deadline, not the answer time";
  }
  {
    // The link holds a pointer to this flag, so it must outlive both the link's use of it and the
    // thread that raises it.
    volatile std::sig_atomic_t stop = 0;
    RotatorLink link;
    Connect(link, silent.Port(), 30);
    link.stop = &stop;
    std::thread raise([&stop] {
      // The delay lets the command start waiting, so the flag is raised in the middle of the wait.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      stop = 1;
    });
    RotatorError error;
    double az = 0, el = 0;
    // EXPECT, not ASSERT: an early return would destroy a thread that is still joinable, which
    // terminates the program.
    EXPECT_FALSE(RotatorGetPosition(link, az, el, error));
    raise.join();
    EXPECT_EQ(error.fault, RotatorFault::Interrupted);
  }
}

TEST(RotatorClient, TheDaemonClosesTheConnection) {
  FakeRotctld daemon([](const std::string& command) -> std::string {
    return command == "p" ? "10.0\n" + FakeClose : FakeClose;  // one line of two, then gone
  });
  RotatorLink link;
  Connect(link, daemon.Port());
  RotatorError error;
  double az = 0, el = 0;
  EXPECT_FALSE(RotatorGetPosition(link, az, el, error));
  // Half an answer followed by the end of the connection counts as closed, not as garbled.
  EXPECT_EQ(error.fault, RotatorFault::Closed);
  EXPECT_NE(error.text.find("closed the connection"), std::string::npos) << error.text;
}

// FollowTurn on a scripted rotator: arrival within the tolerance (modulo
// 360), a stall, and the progress it reports.
TEST(FollowTurn, ArrivesStallsAndReports) {
  struct Case {
    std::vector<const char*> readings;  // the azimuths p gives, the last one repeated
    double target;
    FollowEnd end;
  } cases[] = {
      {{"0", "5", "9.2"}, 10, FollowEnd::Arrived},
      {{"300", "340", "9.5"}, 370, FollowEnd::Arrived},  // a daemon that reports 370 as 9.5
      {{"0", "4", "4.01"}, 10, FollowEnd::Stalled},      // less than the stall motion is no motion
      {{"0", "-1"}, 10, FollowEnd::Stalled},             // turning away, then standing
  };
  for (const Case& c : cases) {
    std::size_t next = 0;
    FakeRotctld daemon([&](const std::string& command) -> std::string {
      if (command != "p") return "RPRT 0\n";
      // The index stops at the last reading: three readings are served as 0, 1, 2, 2 and so on,
      // which makes the rotator stand still there.
      const char* az = c.readings[std::min(next++, c.readings.size() - 1)];
      return std::string(az) + "\n0\n";
    });
    RotatorLink link;
    Connect(link, daemon.Port());
    FollowSettings settings;
    // At 0.02 s a poll, a stall of 0.3 s spans about 15 readings, so the script runs out well
    // before a stall can be declared.
    settings.pollSeconds = 0.02;
    settings.stallSeconds = 0.3;
    std::vector<double> shares;
    double az = 0, el = 0;
    RotatorError error;
    // The turn starts from the first scripted azimuth. A target of 370 is met by 9.5 because 370
    // is 10 modulo 360, half a degree away.
    const FollowEnd end = FollowTurn(
        link, std::stod(c.readings[0]), c.target, settings,
        [&](double, double share) { shares.push_back(share); }, az, el, error);
    EXPECT_EQ(static_cast<int>(end), static_cast<int>(c.end)) << c.readings.back() << " " << error.text;
    // The caller gets the last azimuth read, after a stall as well as on arrival.
    EXPECT_EQ(az, std::stod(c.readings.back()));
    ASSERT_FALSE(shares.empty());
    // The first reading equals the start, so no share of the turn is done yet.
    EXPECT_EQ(shares.front(), 0);
    // Turning away must not report a negative share: -1 on the way from 0 to 10 would otherwise be
    // -0.1.
    for (std::size_t i = 1; i < shares.size(); ++i) EXPECT_GE(shares[i], 0);
  }
}

TEST(FollowTurn, TheDeadlineAndTheStopFlag) {
  // Declared before the daemon, whose handler changes it, and shared by both blocks: the second
  // goes on from where the first stopped.
  double reading = 0;
  FakeRotctld daemon([&](const std::string&) {
    // A step of 1 at each poll keeps the turn from counting as stalled. The target 1e6 is 280
    // modulo 360, and the two short blocks together make only some 25 polls, so the readings stay
    // far below that.
    reading += 1;  // moving, never arriving
    return std::to_string(reading) + "\n0\n";
  });
  FollowSettings settings;
  settings.pollSeconds = 0.02;
  double az = 0, el = 0;
  RotatorError error;
  {
    RotatorLink link;
    Connect(link, daemon.Port());
    link.deadline = RotatorClock::now() + std::chrono::milliseconds(300);
    // The empty braces pass no progress callback, which FollowTurn accepts.
    EXPECT_EQ(static_cast<int>(FollowTurn(link, 0, 1e6, settings, {}, az, el, error)),
              static_cast<int>(FollowEnd::TimedOut));
  }
  {
    volatile std::sig_atomic_t stop = 0;
    RotatorLink link;
    Connect(link, daemon.Port());
    // No deadline is set on this link, so the flag has to end the turn.
    link.stop = &stop;
    std::thread raise([&stop] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      stop = 1;
    });
    EXPECT_EQ(static_cast<int>(FollowTurn(link, 0, 1e6, settings, {}, az, el, error)),
              static_cast<int>(FollowEnd::Interrupted));
    // Joined before stop goes out of scope, since the thread writes to it.
    raise.join();
  }
}

}  // namespace
