// tavo-calc run as a user runs it, for the unit and end-to-end tests: in a
// directory, with arguments, standard input given and standard output and
// error collected.  The test's CMake target defines TAVO_CALC_EXECUTABLE.
// Nothing here needs GoogleTest.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

struct CalcRun {
  int status;  // the exit status; -1 when it did not exit (a signal)
  std::string out, err;
};

// tavo-calc started in dir with these arguments (each one word) and input
// on its standard input.  The input and the outputs go through files of a
// directory of their own, so dir holds only what tavo-calc makes there.
// The destructor waits for a process not waited for.
class CalcProcess {
 public:
  CalcProcess(const std::filesystem::path& dir, const std::vector<std::string>& arguments,
              const std::string& input = "")
      : CalcProcess(dir, TAVO_CALC_EXECUTABLE, arguments, input) {}
  ~CalcProcess() {
    if (pid_ > 0) Wait();
  }
  CalcProcess(const CalcProcess&) = delete;
  CalcProcess& operator=(const CalcProcess&) = delete;

  // The process id; -1 when it could not be started.
  pid_t Pid() const { return pid_; }

  // Waits for the end, and returns the status and what it wrote.
  CalcRun Wait() {
    int raw = 0;
    const bool waited = pid_ > 0 && waitpid(pid_, &raw, 0) == pid_;
    pid_ = -1;
    return {waited && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(io_.Path() / "out"),
            ReadFile(io_.Path() / "err")};
  }

  // Another build of tavo-calc (a copy of it, say) run the same way.
  static CalcProcess Program(const std::filesystem::path& dir, const std::string& program,
                             const std::vector<std::string>& arguments) {
    return CalcProcess(dir, program, arguments, "");
  }

  // The shell runs tavo-calc with the arguments as shell words.
  static CalcProcess Shell(const std::filesystem::path& dir, const std::string& words,
                           const std::string& input) {
    return CalcProcess(dir, "/bin/sh", {"-c", "exec '" TAVO_CALC_EXECUTABLE "' " + words}, input);
  }

 private:
  CalcProcess(const std::filesystem::path& dir, const std::string& program,
              const std::vector<std::string>& arguments, const std::string& input)
      : io_("tavo-calc-io") {
    if (!io_.Made()) return;
    const std::string in = (io_.Path() / "in").string(), out = (io_.Path() / "out").string(),
                      err = (io_.Path() / "err").string();
    WriteFile(in, input);
    // Built before the fork: the child only calls what is safe after one.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ != 0) return;
    const int inFd = open(in.c_str(), O_RDONLY);
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (inFd < 0 || outFd < 0 || errFd < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(inFd, STDIN_FILENO);
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }

  TempDir io_;
  pid_t pid_ = -1;
};

// Runs tavo-calc in dir with these arguments (shell words: quotes, $(...))
// and input on its standard input, and waits for it.
inline CalcRun RunCalc(const std::filesystem::path& dir, const std::string& words,
                       const std::string& input = "") {
  return CalcProcess::Shell(dir, words, input).Wait();
}
