// tavo-calc run with its standard output on a terminal: a pseudo-terminal
// of the test's own (posix_openpt), in raw mode so that the bytes read at
// its master are exactly those the program wrote.  The test's CMake target
// defines TAVO_CALC_EXECUTABLE.  Nothing here needs GoogleTest.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/calc_run.h"

struct TerminalRun {
  int status = -1;      // the exit status; -1 when it did not exit (a signal), or did not start
  std::string shown;    // what reached the terminal
  std::string err;      // standard error, when it went to a file
  bool failed = false;  // the terminal could not be made or read
};

// Runs tavo-calc in dir with these arguments (each one word), standard
// input an empty file; standard error on the terminal as well when
// errorsOnTerminal, else to a file (TerminalRun::err).
inline TerminalRun RunCalcOnTerminal(const std::filesystem::path& dir,
                                     const std::vector<std::string>& arguments, bool errorsOnTerminal) {
  TerminalRun run;
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128] = {};
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
      ptsname_r(master, name, sizeof name) != 0) {
    if (master >= 0) close(master);
    run.failed = true;
    return run;
  }
  const int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios raw{};
  int alive[2] = {-1, -1};
  if (slave < 0 || tcgetattr(slave, &raw) != 0 || pipe2(alive, O_CLOEXEC) != 0) {
    if (slave >= 0) close(slave);
    close(master);
    run.failed = true;
    return run;
  }
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  CalcStart start;
  start.outFd = slave;
  if (errorsOnTerminal) start.errFd = slave;
  // The write end of alive stays open in the program until it ends.
  const int aliveEnd = alive[1];
  start.beforeExec = [aliveEnd] {
    if (fcntl(aliveEnd, F_DUPFD, 3) < 0) _exit(126);
  };
  CalcProcess calc(dir, arguments, start);
  close(alive[1]);
  const pid_t pid = calc.Pid();
  if (pid < 0) run.failed = true;
  // Read while the program runs; once it has ended, a mark written to the
  // terminal after its output tells when all of that has been read.
  const std::string_view mark = "\n[tavo-calc-test: the end]\n";
  bool ended = pid < 0, marked = false;
  CalcRun finished;
  char buffer[4096];
  while (!run.failed) {
    if (ended && !marked) {
      finished = calc.Wait();
      run.status = finished.status;
      marked = true;
      if (write(slave, mark.data(), mark.size()) != static_cast<ssize_t>(mark.size())) run.failed = true;
      continue;
    }
    pollfd fds[2] = {{master, POLLIN, 0}, {alive[0], POLLIN, 0}};
    const int ready = poll(fds, ended ? 1 : 2, 10000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      run.failed = true;  // neither output nor the end for 10 seconds
    } else if (fds[0].revents & POLLIN) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) {
        run.failed = true;
        continue;
      }
      run.shown.append(buffer, static_cast<std::size_t>(n));
      if (marked && run.shown.size() >= mark.size() &&
          std::string_view(run.shown).substr(run.shown.size() - mark.size()) == mark) {
        run.shown.resize(run.shown.size() - mark.size());
        break;
      }
    } else if (!ended && (fds[1].revents & (POLLIN | POLLHUP))) {
      ended = true;
    }
  }
  if (calc.Pid() > 0) {
    if (!ended) kill(calc.Pid(), SIGKILL);
    finished = calc.Wait();
  }
  close(alive[0]);
  close(slave);
  close(master);
  if (!errorsOnTerminal) run.err = finished.err;
  return run;
}
