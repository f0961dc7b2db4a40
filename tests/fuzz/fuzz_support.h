// Helpers shared by the fuzz targets: a private working directory for the
// station data file, and the screen checks.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "console/console.h"

// Report a broken property and abort, so that libFuzzer keeps the input.
[[noreturn]] inline void FuzzFailure(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "FUZZ PROPERTY BROKEN: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// The process works in a fresh temporary directory of its own, so that the
// station data file TAVO.DAT the targets read and write never touches the
// caller's directory.  Removed again when the process ends normally.
//
// Called from LLVMFuzzerInitialize with its arguments, before libFuzzer
// reads them: relative paths among them (corpus directories, inputs to
// run, -artifact_prefix=, -exact_artifact_path=) are made absolute first,
// so they still name what the caller meant.
inline void EnterPrivateDirectory(int* argc, char*** argv) {
  static std::string dir;
  if (!dir.empty()) return;
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) FuzzFailure("cannot read the current directory");
  static std::vector<std::string> args;
  static std::vector<char*> pointers;
  for (int i = 0; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    std::string prefix;
    for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
      if (arg.rfind(flag, 0) == 0) prefix = flag;
    }
    std::string path = arg.substr(prefix.size());
    const bool isPath = i > 0 && (!prefix.empty() || (!arg.empty() && arg[0] != '-'));
    if (isPath && !path.empty() && path[0] != '/') arg = prefix + cwd + "/" + path;
    args.push_back(arg);
  }
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  *argv = pointers.data();

  char pattern[] = "/tmp/tavo-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) FuzzFailure("cannot make a working directory");
  dir = pattern;
  std::atexit([] {
    unlink((dir + "/TAVO.DAT").c_str());
    rmdir(dir.c_str());
  });
}

// Whether a word (a run of characters above 32, at most 64) is a number
// that ReadNumber accepts: an optional sign, digits with an optional point
// and digits, or a point and optional digits, then an optional exponent
// below 4999 in magnitude, the value within the extended range.  value is
// then its value.
inline bool AcceptedNumber(const std::string& word, long double& value) {
  static const std::regex syntax(R"(([+-]?)(\d+\.?\d*|\.\d*)(?:[eE]([+-]?)(\d+))?)");
  std::smatch match;
  if (!std::regex_match(word, match, syntax)) return false;
  if (match[4].matched) {
    std::string digits = match[4].str();
    digits.erase(0, digits.find_first_not_of('0'));
    if (digits.size() > 4 || (!digits.empty() && std::stoi(digits) >= 4999)) return false;
  }
  value = std::strtold(word.c_str(), nullptr);
  return std::isfinite(value);
}

// The checks below run after every write of the whole-program target, so
// they are kept lean and out of the coverage that guides the fuzzer.
#define TAVO_FUZZ_UNCOVERED __attribute__((no_sanitize("coverage", "address")))

// The cursor is on the 80x25 screen.
TAVO_FUZZ_UNCOVERED inline void CheckCursor(const ConsoleModel& m) {
  if (m.cursorColumn < 1 || m.cursorColumn > ScreenColumns || m.cursorRow < 1 || m.cursorRow > ScreenRows) {
    FuzzFailure("cursor off the screen",
                "column " + std::to_string(m.cursorColumn) + ", row " + std::to_string(m.cursorRow));
  }
}

TAVO_FUZZ_UNCOVERED inline char LowerLetter(std::uint8_t c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
}

TAVO_FUZZ_UNCOVERED inline bool IsAsciiLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether row holds the word at column (from 0), in any case, with no letter
// just before or after it.
TAVO_FUZZ_UNCOVERED inline bool WordAt(const Cell* row, int column, const char* word) {
  if (column < 0 || column + 3 > ScreenColumns) return false;
  for (int i = 0; i < 3; ++i) {
    if (LowerLetter(row[column + i].ch) != word[i]) return false;
  }
  const bool letterBefore = column > 0 && IsAsciiLetter(row[column - 1].ch);
  const bool letterAfter = column + 3 < ScreenColumns && IsAsciiLetter(row[column + 3].ch);
  return !letterBefore && !letterAfter;
}

// The cursor is on the screen and no row shows the word "nan" or "inf", in
// any case ("NAN", "-INF", "inf", "-nan": what the number formats make of a
// NaN or an infinity).  Only whole words count: a NaN or an infinity always
// shows as a word of its own, while letters that happen to meet inside a
// longer run of text are no number.
TAVO_FUZZ_UNCOVERED inline void CheckScreen(const ConsoleModel& m) {
  CheckCursor(m);
  // Both words have an "n" in their first two letters: look for each "n"
  // and then at the words around it.
  for (int row = 0; row < ScreenRows; ++row) {
    const Cell* cells = m.cells[row];
    for (int column = 0; column < ScreenColumns; ++column) {
      if (LowerLetter(cells[column].ch) != 'n') continue;
      if (WordAt(cells, column, "nan") || WordAt(cells, column - 1, "inf")) {
        std::string screen;
        for (int r = 0; r < ScreenRows; ++r) {
          for (int k = 0; k < ScreenColumns; ++k) screen += static_cast<char>(m.cells[r][k].ch);
          screen += '\n';
        }
        FuzzFailure("the screen shows nan or inf", screen);
      }
    }
  }
}

// Close the descriptors still open on the station data file.  A run that
// ends in the headless backend's exit unwinds past the code that would
// close the file (a real run ends the process there); without this the
// descriptors would pile up over the runs of one process.
inline void CloseLeftoverStationFiles() {
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) return;
  const std::string station = std::string(cwd) + "/TAVO.DAT";
  std::vector<int> leftover;
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) return;
  while (const dirent* entry = readdir(fds)) {
    char target[4096];
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = 0;
    if (std::string(target).rfind(station, 0) == 0) leftover.push_back(std::atoi(entry->d_name));
  }
  closedir(fds);
  for (int fd : leftover) close(fd);
}

// Write the station data file with exactly these bytes.
inline void WriteStationFile(const void* data, std::size_t size) {
  std::FILE* f = std::fopen("TAVO.DAT", "wb");
  if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
    FuzzFailure("cannot write TAVO.DAT");
  }
}
