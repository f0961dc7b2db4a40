// tavo-calc --rotate as a user runs it: against the real rotctld with its
// dummy rotator (which turns at a few degrees a second, so --wait really
// waits), and against a fake daemon for the answers the dummy never gives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/calc_run.h"
#include "tests/support/rotctld_peers.h"
#include "tests/support/temp_dir.h"

namespace {

// The true bearing in a --tsv row (its fifth column); NaN when absent.
double BearingOf(const std::string& row) {
  std::size_t at = 0;
  for (int tab = 0; tab < 4 && at != std::string::npos; ++tab) at = row.find('\t', at + 1);
  return at == std::string::npos ? std::nan("") : std::stod(row.substr(at + 1));
}

// The difference of two directions, 0 to 180.
double Apart(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180 ? 360 - d : d;
}

// The azimuth of the last set_position in a rotctld log; NaN when none.
double LastSetAzimuth(const std::string& log) {
  const std::string mark = "rot_set_position called az=";
  const std::size_t at = log.rfind(mark);
  return at == std::string::npos ? std::nan("") : std::stod(log.substr(at + mark.size()));
}

class Rotate : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.Made()); }

  std::string Path(const char* name) const { return (temp_.Path() / name).string(); }

  CalcRun Calc(const std::vector<std::string>& arguments) {
    return CalcProcess(temp_.Path(), arguments).Wait();
  }

  static std::string At(int port) { return "127.0.0.1:" + std::to_string(port); }

  TempDir temp_{"tavo-rotate"};
};

TEST_F(Rotate, WaitEndsWithinTheToleranceOfThePrintedBearing) {
  RealRotctld daemon(ROTCTLD_EXECUTABLE, "min_az=-180,max_az=450", Path("rotctld.log"));
  ASSERT_TRUE(daemon.Started());
  const CalcRun r =
      Calc({"--tsv", "--rotate", At(daemon.Port()), "--wait", "--tolerance", "0.5", "0,0", "1,0.36"});
  EXPECT_EQ(r.status, 0) << r.err;
  const double bearing = BearingOf(r.out);
  double azimuth = 0;
  ASSERT_TRUE(AzimuthOf(daemon.Port(), azimuth));
  EXPECT_LE(Apart(azimuth, bearing), 0.5) << azimuth << " for " << bearing;
  // Not a terminal: no progress line, one line at the end.
  EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_NE(r.err.find("stands at"), std::string::npos) << r.err;
}

// Each range gets the value in it that points along the bearing and needs
// the shortest turn from where the dummy stands (0): the azimuth the
// daemon was told, from its own log, is the printed bearing plus turns
// times 360.
TEST_F(Rotate, TheRangeDecidesTheAzimuthSent) {
  struct Case {
    const char* range;
    const char* to;  // from 0,0: 1,-0.18 lies near 350 degrees, -1,-0.36 near 200
    int turns;
  } cases[] = {
      {"min_az=-180,max_az=180", "-1,-0.36", -1},  // 200 as -160
      {"min_az=0,max_az=360", "-1,-0.36", 0},
      {"min_az=-180,max_az=450", "-1,-0.36", -1},  // -160 is nearer than 200
      {"min_az=-180,max_az=180", "1,-0.18", -1},
      {"min_az=0,max_az=360", "1,-0.18", 0},
      {"min_az=-180,max_az=450", "1,-0.18", -1},  // the overlap: -10, not 350
  };
  for (const Case& c : cases) {
    RealRotctld daemon(ROTCTLD_EXECUTABLE, c.range, Path("rotctld.log"));
    ASSERT_TRUE(daemon.Started()) << c.range;
    const CalcRun r = Calc({"--tsv", "--rotate=" + At(daemon.Port()), "0,0", c.to});
    EXPECT_EQ(r.status, 0) << c.range << " " << c.to << ": " << r.err;
    const double expected = BearingOf(r.out) + 360.0 * c.turns;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NEAR(LastSetAzimuth(ReadFile(Path("rotctld.log"))), expected, 0.006) << c.range << " " << c.to;
    char shown[32];
    std::snprintf(shown, sizeof shown, "azimuth %.2f", expected);
    EXPECT_NE(r.err.find(shown), std::string::npos) << r.err;
  }
}

// A signal during --wait stops the rotator where it is: it stands still
// afterwards, short of the target.
TEST_F(Rotate, SignalsDuringTheWaitStopTheRotator) {
  for (const int signal : {SIGINT, SIGTERM}) {
    RealRotctld daemon(ROTCTLD_EXECUTABLE, "min_az=-180,max_az=450", Path("rotctld.log"));
    ASSERT_TRUE(daemon.Started());
    CalcProcess calc(temp_.Path(),
                     {"--tsv", "--rotate", At(daemon.Port()), "--wait", "0,0", "0,1"});  // 90 degrees
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(calc.Pid(), signal);
    const CalcRun r = calc.Wait();
    EXPECT_EQ(r.status, 17) << r.err;
    EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
    double first = 0, later = 0;
    ASSERT_TRUE(AzimuthOf(daemon.Port(), first));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_TRUE(AzimuthOf(daemon.Port(), later));
    EXPECT_NEAR(first, later, 0.01) << "still turning after the stop";
    EXPECT_GT(first, 1);
    EXPECT_LT(first, BearingOf(r.out) - 10) << "short of the target";
  }
}

TEST_F(Rotate, ConnectionsThatFail) {
  // Above 0, and below the least long double: 1e-5001.
  const std::string tiny = "0." + std::string(5000, '0') + "1";
  SilentPort silent;
  ASSERT_TRUE(silent.Listening());
  FullQueuePort full;
  ASSERT_TRUE(full.Listening());
  struct Case {
    std::string address;
    const char* timeout;
    int status;
    std::string shown;
  } cases[] = {
      {At(FreePort()), "120", 10, "Connection refused"},
      {At(silent.Port()), "0.5", 11, "no answer from the rotator's daemon at " + At(silent.Port())},
      {At(full.Port()), "0.5", 11, "connecting took more than 0.5 s"},  // --timeout cuts the 5 s short
      {"no-such-host.invalid", "120", 10, "cannot find the rotator's host 'no-such-host.invalid'"},
      // A refusal is known at once, however short the time; the shortest
      // time is said as given.
      {At(FreePort()), "0.0001", 10, "Connection refused"},
      {At(FreePort()), tiny.c_str(), 10, "Connection refused"},
      {At(full.Port()), "0.0001", 11, "connecting took more than 0.0001 s"},
  };
  for (const Case& c : cases) {
    const auto began = std::chrono::steady_clock::now();
    const CalcRun r = Calc({"--rotate", c.address, "--timeout", c.timeout, "0,0", "1,0.36"});
    EXPECT_EQ(r.status, c.status) << c.address << ": " << r.err;
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("True bearing"), std::string::npos) << "the report comes first";
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10)) << c.address;
  }
}

TEST_F(Rotate, ABearingOutsideTheRangeIsNotSent) {
  RealRotctld daemon(ROTCTLD_EXECUTABLE, "min_az=0,max_az=180", Path("rotctld.log"));
  ASSERT_TRUE(daemon.Started());
  const CalcRun r = Calc({"--rotate", At(daemon.Port()), "0,0", "0,-1"});  // 270 degrees
  EXPECT_EQ(r.status, 14) << r.err;
  EXPECT_NE(r.err.find("270.00\xC2\xB0 is outside the range 0..180"), std::string::npos) << r.err;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(std::isnan(LastSetAzimuth(ReadFile(Path("rotctld.log"))))) << "no P sent";
}

// A fake daemon with a range, a position and an elevation, answering P as
// told and p from a script of azimuths (the last one repeated; an "RPRT n"
// among them is the whole answer).
struct Script {
  std::string range = "min_az=-180.000000\nmax_az=450.000000\n";
  std::string state;  // when not empty, the whole answer to \dump_state (range unused)
  std::vector<std::string> positions = {"0"};
  std::string elevation = "0";
  std::string setAnswer = "RPRT 0\n";
  std::size_t closeAfter = 1000;  // the p answers before the connection closes
};

FakeRotctld::Handler Serve(const Script& script) {
  auto next = std::make_shared<std::size_t>(0);
  return [script, next](const std::string& command) -> std::string {
    if (command == "\\dump_state")
      return script.state.empty() ? "1\n1\n" + script.range + "done\n" : script.state;
    if (command.rfind("P ", 0) == 0) return script.setAnswer;
    if (command == "p") {
      if (*next >= script.closeAfter) return FakeClose;
      const std::size_t i = std::min((*next)++, script.positions.size() - 1);
      const std::string& az = script.positions[i];
      return az.rfind("RPRT", 0) == 0 ? az + "\n" : az + "\n" + script.elevation + "\n";
    }
    return "RPRT 0\n";
  };
}

// The value after "P " in the commands the fake received; NaN when none.
double SentAzimuth(const std::vector<std::string>& commands, double& elevation) {
  for (const std::string& c : commands) {
    if (c.rfind("P ", 0) == 0) {
      std::size_t used = 0;
      const double az = std::stod(c.substr(2), &used);
      elevation = std::stod(c.substr(2 + used));
      return az;
    }
  }
  return std::nan("");
}

// A program started with SIGINT ignored (a background job) keeps ignoring
// it, and the turn goes on to its end.
TEST_F(Rotate, AnIgnoredSigintStaysIgnored) {
  Script script;
  script.positions = {"0", "5", "10", "15", "19.92"};
  FakeRotctld daemon(Serve(script));
  // Ignored here while the child starts, which keeps it ignored.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &previous);
  CalcProcess calc(temp_.Path(), {"--tsv", "--rotate", At(daemon.Port()), "--wait", "0,0", "1,0.36"});
  sigaction(SIGINT, &previous, nullptr);
  ASSERT_GT(calc.Pid(), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  kill(calc.Pid(), SIGINT);
  const CalcRun r = calc.Wait();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("stands at 19.92"), std::string::npos) << r.err;
}

TEST_F(Rotate, TheFakeDaemonsOtherRangesAndTheLongPath) {
  struct Case {
    const char* range;
    const char* position;
    bool longPath;
    int turns;  // the azimuth sent: the bearing (or the long path's) plus turns times 360
  } cases[] = {
      {"min_az=0.000000\nmax_az=450.000000\n", "300", false, 1},  // from 300 on past north to 379.92
      {"min_az=0.000000\nmax_az=450.000000\n", "100", false, 0},
      {"min_az=-180.000000\nmax_az=450.000000\n", "0", true, -1},  // the long path's 189.31 as -170.69
      {"min_az=0.000000\nmax_az=360.000000\n", "0", true, 0},
  };
  for (const Case& c : cases) {
    Script script;
    script.range = c.range;
    script.positions = {c.position};
    script.elevation = "45.5";  // kept
    FakeRotctld daemon(Serve(script));
    std::vector<std::string> args = {"--tsv", "--rotate", At(daemon.Port()), "0,0", "1,0.36"};
    if (c.longPath) args.push_back("--long-path");
    const CalcRun r = Calc(args);
    EXPECT_EQ(r.status, 0) << r.err;
    double elevation = 0;
    // With --long-path the row is the long path's, and its bearing is sent.
    const double bearing = BearingOf(r.out);
    EXPECT_NEAR(SentAzimuth(daemon.Commands(), elevation), bearing + 360.0 * c.turns, 0.006) << c.position;
    EXPECT_EQ(elevation, 45.5);
  }
}

// The answers the dummy never gives: RPRT -1 to P, RPRT -5 to p during the
// turn, the connection closed during the turn, a rotator that stops short,
// and answers that are there but wrong, which end the run at once: a
// reading outside the range, RPRT 0 for a position, lines that are not the
// protocol, RPRT codes past any int.  S goes to a daemon still there, once
// the turn was sent.
TEST_F(Rotate, TheFakeDaemonsFailures) {
  struct Case {
    Script script;
    int status;
    std::string shown;
    bool stopSent;
    int seconds = 3;  // the longest the run may take
  };
  Script rejected;
  rejected.setAnswer = "RPRT -1\n";
  Script closed;
  closed.positions = {"0", "3", "6"};
  closed.closeAfter = 3;
  Script stalled;
  stalled.positions = {"0", "3", "6", "8"};
  Script failing;  // the rotator's controller stops answering its daemon mid-turn
  failing.positions = {"0", "3", "RPRT -5"};
  Script far;
  far.positions = {"1e300"};
  Script farMidTurn;
  farMidTurn.positions = {"0", "3", "-1000000000000000000000000000000000"};
  Script noPosition;
  noPosition.positions = {"RPRT 0"};
  Script notRotctld;
  notRotctld.state = "HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n";
  Script hugeCode;
  hugeCode.positions = {"RPRT -99999999999"};
  Script intMinCode;
  intMinCode.setAnswer = "RPRT -2147483648\n";
  const Case cases[] = {
      {rejected, 13, "with RPRT -1: invalid parameter", false},
      {failing, 13, "'p' with RPRT -5: communication timed out; the rotator at", true},
      {closed, 12, "closed the connection", false},
      {stalled, 16, "stopped moving at 8.00\xC2\xB0", true, 8},
      {far, 12, "answered 'p' with the azimuth '1e300', outside the rotator's range -180..450", false},
      {farMidTurn, 12, "azimuth '-100000000000000\xE2\x80\xA6', outside", true},
      {noPosition, 12, "answered 'p' with 'RPRT 0'", false},
      {notRotctld, 12, "answered '\\dump_state' with 'HTTP/1.1 400 Bad\xE2\x80\xA6'", false},
      {hugeCode, 13, "answered 'p' with RPRT -99999999999: unknown error", false},
      {intMinCode, 13, "with RPRT -2147483648: unknown error", false},
  };
  for (const Case& c : cases) {
    FakeRotctld daemon(Serve(c.script));
    const auto began = std::chrono::steady_clock::now();
    const CalcRun r = Calc({"--tsv", "--rotate", At(daemon.Port()), "--wait", "0,0", "1,0.36"});
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(c.seconds)) << c.shown;
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
    const std::vector<std::string> commands = daemon.Commands();
    const auto set = std::find_if(commands.begin(), commands.end(),
                                  [](const std::string& command) { return command.rfind("P ", 0) == 0; });
    EXPECT_EQ(std::find(set, commands.end(), "S") != commands.end(), c.stopSent) << r.err;
  }
}

// Any --tolerance above 0 is taken, however many zeros its decimal has,
// and stays above 0 on its way to a double: a rotator that stands exactly
// at the target arrives, within the least double there is.
TEST_F(Rotate, TheLeastToleranceIsAboveZero) {
  for (const std::size_t zeros :
       {std::size_t{400}, std::size_t{5000}}) {  // 1e-401 is no double; 1e-5001 no long double
    Script script;
    script.positions = {"0", "19.92"};
    FakeRotctld daemon(Serve(script));
    const CalcRun r = Calc({"--tsv", "--rotate", At(daemon.Port()), "--wait", "--tolerance",
                            "0." + std::string(zeros, '0') + "1", "0,0", "1,0.36"});
    EXPECT_EQ(r.status, 0) << zeros << ": " << r.err;
    EXPECT_NE(r.err.find("stands at 19.92\xC2\xB0 (azimuth 19.92), within 4.94066e-324\xC2\xB0 of 19.92"),
              std::string::npos)
        << r.err;
  }
}

// On a terminal the turn is shown on one line of standard error, rewritten
// in place: the target, where the rotator stands, and the share done.
TEST_F(Rotate, ProgressOnATerminal) {
  Script script;
  script.positions = {"0", "5", "10", "15", "19.92"};
  FakeRotctld daemon(Serve(script));
  int terminal = -1, slave = -1;
  ASSERT_EQ(openpty(&terminal, &slave, nullptr, nullptr, nullptr), 0);
  fcntl(terminal, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  // Standard input and error on the terminal, standard output to a file.
  CalcStart onTerminal;
  onTerminal.inputFd = slave;
  onTerminal.outFile = Path("stdout");
  onTerminal.errFd = slave;
  CalcProcess calc(temp_.Path(), {"--tsv", "--rotate", At(daemon.Port()), "--wait", "0,0", "1,0.36"},
                   onTerminal);
  // Once the program's copies are closed too, reading the terminal ends.
  close(slave);
  ASSERT_GT(calc.Pid(), 0);
  std::string seen;
  for (;;) {
    char block[512];
    const ssize_t n = read(terminal, block, sizeof block);
    if (n <= 0) break;
    seen.append(block, static_cast<std::size_t>(n));
  }
  close(terminal);
  EXPECT_EQ(calc.Wait().status, 0) << seen;
  EXPECT_NE(seen.find("\rturning to 19.92\xC2\xB0 (19.92): at 10.00\xC2\xB0 (10.00), 50% done"),
            std::string::npos)
      << seen;
  EXPECT_NE(seen.find("100% done"), std::string::npos) << seen;
  EXPECT_NE(seen.find("stands at 19.92\xC2\xB0"), std::string::npos) << seen;
  // The final message starts on the line cleared with one blank a column.
  const std::string last = "turning to 19.92\xC2\xB0 (19.92): at 19.92\xC2\xB0 (19.92), 100% done";
  const std::string cleared = "\r" + std::string(last.size() - 2, ' ') + "\r";
  EXPECT_NE(seen.find(last + cleared + "tavo-calc: the rotator"), std::string::npos) << seen;
}

TEST_F(Rotate, HelpNamesTheOptionsAndTheStatuses) {
  const CalcRun r = Calc({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* shown :
       {"--rotate [HOST[:PORT]]", "--wait", "--tolerance", "--timeout", "--long-path", "10 to 17 --rotate"}) {
    EXPECT_NE(r.out.find(shown), std::string::npos) << shown;
  }
}

TEST_F(Rotate, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {"--wait", "0,0", "1,1"},
      {"--long-path", "0,0"},  // the long path needs two points
      {"--timeout", "5", "0,0", "1,1"},
      {"--rotate", "--tolerance", "2", "0,0", "1,1"},  // --tolerance goes with --wait
      {"--rotate", "--wait", "--tolerance", "0", "0,0", "1,1"},
      {"--rotate", "--wait", "--tolerance", "0.000", "0,0", "1,1"},
      {"--rotate", "--wait", "--tolerance", "1e-300", "0,0", "1,1"},  // a decimal, as every number here
      {"--rotate", "--timeout", "-1", "0,0", "1,1"},
      {"--rotate", "--timeout", "1e3", "0,0", "1,1"},
      {"--rotate", "shack:0", "0,0", "1,1"},
      {"--rotate=shack:99999", "0,0", "1,1"},
      {"--rotate=", "0,0", "1,1"},
      {"--rotate", "0,0"},
      {"--rotate", "a", "b", "0,0", "1,1"},
      {"--rotate", "-"},
      {"--rotate", "--adif", "log.adi"},
      {"--rotate", "--map", "m.png", "0,0", "1,1"},
  };
  for (const std::vector<std::string>& args : cases) {
    const CalcRun r = Calc(args);
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    EXPECT_EQ(r.status, 2) << shown << r.err;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_NE(r.err.find("usage: tavo-calc"), std::string::npos) << shown << r.err;
  }
}

}  // namespace
