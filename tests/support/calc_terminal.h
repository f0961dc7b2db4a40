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
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_dir.h"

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
  TempDir io("tavo-calc-tty");
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128] = {};
  if (!io.Made() || master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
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
  const std::string in = (io.Path() / "in").string(), err = (io.Path() / "err").string();
  WriteFile(in, "");
  std::vector<char*> argv{const_cast<char*>(TAVO_CALC_EXECUTABLE)};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int inFd = open(in.c_str(), O_RDONLY);
    const int errFd = errorsOnTerminal ? slave : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (inFd < 0 || errFd < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(inFd, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    // The write end of alive stays open in the program until it ends.
    const int kept = fcntl(alive[1], F_DUPFD, 3);
    if (kept < 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(alive[1]);
  if (pid < 0) run.failed = true;
  // Read while the program runs; once it has ended, a mark written to the
  // terminal after its output tells when all of that has been read.
  const std::string_view mark = "\n[tavo-calc-test: the end]\n";
  bool ended = pid < 0, marked = false;
  char buffer[4096];
  while (!run.failed) {
    if (ended && !marked) {
      int raw_status = 0;
      if (pid > 0 && waitpid(pid, &raw_status, 0) == pid && WIFEXITED(raw_status)) {
        run.status = WEXITSTATUS(raw_status);
      }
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
  if (!ended && pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  close(alive[0]);
  close(slave);
  close(master);
  if (!errorsOnTerminal) run.err = ReadFile(err);
  return run;
}
