// Helpers shared by the fuzz targets: a private working directory for the
// station data file, and the screen checks.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/support/temp_dir.h"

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

  static InsideTempDir here("tavo-fuzz");
  if (!here.Entered()) FuzzFailure("cannot make a working directory");
  dir = here.Path().string();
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

// The character of the screen's cell i (0 to 1999, row after row, so that
// text written across column 80 reads on into the next row), in lower case;
// 0 for a cell the user typed.
TAVO_FUZZ_UNCOVERED inline char ProgramLetter(const ConsoleModel& m, int i) {
  const int row = i / ScreenColumns, column = i % ScreenColumns;
  return m.typed[row][column] ? 0 : LowerLetter(m.cells[row][column].ch);
}

// The cursor is on the screen, and the text the program wrote shows neither
// "nan" nor "inf", in any case ("NAN", "-INF", "inf", "-nan": what the
// number formats make of a NaN or an infinity), not even inside a longer
// run of letters.  The cells the user typed (ConsoleModel::typed) are no
// part of that text: the echo of a typed answer may spell either word, by
// itself or with the program's letters beside it.
TAVO_FUZZ_UNCOVERED inline void CheckScreen(const ConsoleModel& m) {
  CheckCursor(m);
  constexpr int Cells = ScreenRows * ScreenColumns;
  for (int i = 0; i + 2 < Cells; ++i) {
    const char c0 = ProgramLetter(m, i);
    if (c0 != 'n' && c0 != 'i') continue;
    const char c1 = ProgramLetter(m, i + 1), c2 = ProgramLetter(m, i + 2);
    if ((c0 == 'n' && c1 == 'a' && c2 == 'n') || (c0 == 'i' && c1 == 'n' && c2 == 'f')) {
      // The screen, with the typed cells' marks in a line under each row.
      std::string screen;
      for (int r = 0; r < ScreenRows; ++r) {
        std::string marks;
        for (int k = 0; k < ScreenColumns; ++k) {
          screen += static_cast<char>(m.cells[r][k].ch);
          marks += m.typed[r][k] ? '^' : ' ';
        }
        screen += '\n';
        if (marks.find('^') != std::string::npos) screen += marks + '\n';
      }
      FuzzFailure("the screen shows nan or inf", "row " + std::to_string(i / ScreenColumns + 1) +
                                                     ", column " + std::to_string(i % ScreenColumns + 1) +
                                                     " (^: typed)\n" + screen);
    }
  }
}

// Write the station data file with exactly these bytes.
inline void WriteStationFile(const void* data, std::size_t size) {
  std::FILE* f = std::fopen("TAVO.DAT", "wb");
  if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
    FuzzFailure("cannot write TAVO.DAT");
  }
}
