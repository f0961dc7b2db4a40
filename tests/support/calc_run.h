// tavo-calc run as a user runs it, for the unit and end-to-end tests: in a
// directory, with arguments, standard input given and standard output and
// error collected, or each of them where the test says (a file, a pipe, a
// terminal, closed).  Every test that starts tavo-calc starts it here.  The
// test's CMake target defines TAVO_CALC_EXECUTABLE.  Nothing here needs
// GoogleTest.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

struct CalcRun {
  int status = -1;       // the exit status; -1 when it did not exit (a signal) or did not start
  int signal = 0;        // the signal that ended it; 0 when it exited
  std::string out, err;  // what it wrote, where the run collected it
  rusage usage{};        // what it used, from wait4: ru_maxrss is the most memory it held
};

// How a run is started, beyond its directory and arguments.  By default
// standard input is empty and standard output and error are collected
// (CalcRun::out and err).
struct CalcStart {
  // The program: the built tavo-calc when empty, else another (a copy of
  // it, the shell, the emulator) started the same way.
  std::string program;
  // Standard input's bytes: from a file of the run's own, or through a
  // pipe when inputThroughPipe (as from `cat FILE |`).  A file named in
  // inputFile is standard input instead; a descriptor in inputFd (0 or
  // more) is, before both.
  std::string input;
  bool inputThroughPipe = false;
  std::filesystem::path inputFile;
  int inputFd = -1;
  // Standard output and error into these files (made, or emptied as `>`
  // does; outFile appended to as `>>` does when appendOut), or onto these
  // descriptors (0 or more); neither given: collected.
  std::filesystem::path outFile, errFile;
  bool appendOut = false;
  int outFd = -1, errFd = -1;
  // One of 0, 1 and 2 closed when the program starts; -1: none.
  int closedFd = -1;
  // Called in the child just before the program is started, its
  // descriptors and directory in place: the environment (LD_PRELOAD), a
  // limit, another user, a descriptor to keep open.  It may _exit.
  std::function<void()> beforeExec;
};

// tavo-calc started in dir with these arguments (each one word), as start
// says.  The collected input and outputs go through files of a directory
// of their own, so dir holds only what tavo-calc makes there.  The
// constructor returns once the process is started (a test may signal it,
// Pid()); Wait waits for its end.  The destructor waits for a process not
// waited for.
class CalcProcess {
 public:
  CalcProcess(const std::filesystem::path& dir, const std::vector<std::string>& arguments,
              const CalcStart& start = {})
      : io_("tavo-calc-io"),
        collectOut_(start.outFile.empty() && start.outFd < 0),
        collectErr_(start.errFile.empty() && start.errFd < 0) {
    if (!io_.Made()) return;
    const std::string program = start.program.empty() ? std::string(TAVO_CALC_EXECUTABLE) : start.program;
    const bool ownInput = start.inputFd < 0 && start.inputFile.empty() && !start.inputThroughPipe;
    const std::string in = start.inputFile.empty() ? (io_.Path() / "in").string() : start.inputFile.string();
    const std::string out = collectOut_ ? (io_.Path() / "out").string() : start.outFile.string();
    const std::string err = collectErr_ ? (io_.Path() / "err").string() : start.errFile.string();
    if (ownInput) WriteFile(in, start.input);
    int feed[2] = {-1, -1};
    const bool piped = start.inputFd < 0 && start.inputThroughPipe;
    if (piped && pipe2(feed, O_CLOEXEC) != 0) return;
    // Built before the fork: the child only calls what is safe after one
    // (and what beforeExec calls).
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int outFlags = O_WRONLY | O_CREAT | O_CLOEXEC | (start.appendOut ? O_APPEND : O_TRUNC);
    pid_ = fork();
    if (pid_ == 0) {
      const int inFd = start.inputFd >= 0 ? start.inputFd
                       : piped            ? feed[0]
                                          : open(in.c_str(), O_RDONLY | O_CLOEXEC);
      const int outFd = start.outFd >= 0 ? start.outFd : open(out.c_str(), outFlags, 0600);
      const int errFd =
          start.errFd >= 0 ? start.errFd : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (inFd < 0 || outFd < 0 || errFd < 0 || chdir(dir.c_str()) != 0) _exit(126);
      // A copy made by dup2 is kept open across the exec.
      dup2(inFd, STDIN_FILENO);
      dup2(outFd, STDOUT_FILENO);
      dup2(errFd, STDERR_FILENO);
      if (start.closedFd >= 0) close(start.closedFd);
      if (start.beforeExec) start.beforeExec();
      execv(argv[0], argv.data());
      _exit(127);
    }
    if (piped) {
      close(feed[0]);
      // The bytes are written by a process of their own, as cat would,
      // so that a program that stops reading never blocks the test.
      if (pid_ > 0) feeder_ = fork();
      if (feeder_ == 0) {
        signal(SIGPIPE, SIG_IGN);
        const char* data = start.input.data();
        std::size_t left = start.input.size();
        while (left > 0) {
          const ssize_t n = write(feed[1], data, left);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) break;
          data += n;
          left -= static_cast<std::size_t>(n);
        }
        _exit(0);
      }
      close(feed[1]);
    }
  }
  ~CalcProcess() {
    if (pid_ > 0) Wait();
  }
  CalcProcess(const CalcProcess&) = delete;
  CalcProcess& operator=(const CalcProcess&) = delete;

  // The process id; -1 when it could not be started.
  pid_t Pid() const { return pid_; }

  // Waits for the end, and returns the status and what it wrote.
  CalcRun Wait() {
    CalcRun run;
    int raw = 0;
    const bool waited = pid_ > 0 && wait4(pid_, &raw, 0, &run.usage) == pid_;
    pid_ = -1;
    if (feeder_ > 0) waitpid(feeder_, nullptr, 0);
    feeder_ = -1;
    if (waited && WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
    if (waited && WIFSIGNALED(raw)) run.signal = WTERMSIG(raw);
    if (collectOut_) run.out = ReadFile(io_.Path() / "out");
    if (collectErr_) run.err = ReadFile(io_.Path() / "err");
    return run;
  }

  // Another build of tavo-calc (a copy of it, say) run the same way.
  static CalcProcess Program(const std::filesystem::path& dir, const std::string& program,
                             const std::vector<std::string>& arguments) {
    CalcStart start;
    start.program = program;
    return CalcProcess(dir, arguments, start);
  }

  // The shell runs tavo-calc with the arguments as shell words.
  static CalcProcess Shell(const std::filesystem::path& dir, const std::string& words, CalcStart start = {}) {
    start.program = "/bin/sh";
    return CalcProcess(dir, {"-c", "exec '" TAVO_CALC_EXECUTABLE "' " + words}, start);
  }

 private:
  TempDir io_;
  bool collectOut_, collectErr_;
  pid_t pid_ = -1;
  pid_t feeder_ = -1;  // the process writing a piped input
};

// Runs tavo-calc in dir with these arguments (shell words: quotes, $(...))
// and input on its standard input, and waits for it.
inline CalcRun RunCalc(const std::filesystem::path& dir, const std::string& words,
                       const std::string& input = "") {
  CalcStart start;
  start.input = input;
  return CalcProcess::Shell(dir, words, start).Wait();
}
