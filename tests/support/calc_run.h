// tavo-calc run as a user runs it, for the unit and end-to-end tests: in a
// directory, with arguments, standard input given and standard output and
// error collected.  The test's CMake target defines TAVO_CALC_EXECUTABLE.
// Nothing here needs GoogleTest.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

struct CalcRun {
  int status;  // the exit status; -1 when it did not exit (a signal)
  std::string out, err;
};

// Runs tavo-calc in dir with these arguments (shell words) and input on its
// standard input.  The input and the outputs go through files of a
// directory of their own, so dir holds only what tavo-calc makes there.
inline CalcRun RunCalc(const std::filesystem::path& dir, const std::string& arguments,
                       const std::string& input = "") {
  TempDir io("tavo-calc-io");
  if (!io.Made()) return {-1, "", "cannot make a directory for the input and outputs"};
  const std::filesystem::path in = io.Path() / "in", out = io.Path() / "out", err = io.Path() / "err";
  WriteFile(in, input);
  const std::string command = "cd '" + dir.string() + "' && '" TAVO_CALC_EXECUTABLE "' " + arguments + " <'" +
                              in.string() + "' >'" + out.string() + "' 2>'" + err.string() + "'";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
}
