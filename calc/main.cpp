// tavo-calc: tavo's distances, bearings and grid squares as a command, for
// scripts, batch files and ADIF logs.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "calc/adif.h"
#include "calc/batch.h"
#include "calc/map_request.h"
#include "calc/command_line.h"
#include "calc/output.h"
#include "text/escape.h"
#include "station/station_file.h"
#include "calc/rotate.h"
#include "text/replace_file.h"
#include "text/standard_descriptors.h"
#include "text/write_all.h"

#ifndef TAVO_VERSION
#error "TAVO_VERSION must come from the build (the project version)"
#endif

namespace {

// One status for one kind of failure, in every mode (tavo-calc(1), EXIT
// STATUS): 1 the input's content (a point, a batch line, an ADIF log) could
// not be read as such; 2 the command line, or no usable TAVO.DAT with
// --home; 3 a file or standard input could not be opened or read, or the
// output or a map could not be written.
constexpr int StatusGood = 0;
constexpr int StatusBadInput = 1;
constexpr int StatusUsage = 2;
constexpr int StatusIoFailure = 3;

// Messages quote the command line and the input, so their control
// characters are shown as escapes rather than sent to the terminal.
void Complain(const std::string& message) {
  const std::string line = "tavo-calc: " + EscapeMessage(message) + "\n";
  WriteAll(STDERR_FILENO, line);
}

int Output(const std::string& text) {
  if (const int failed = WriteAll(STDOUT_FILENO, text); failed != 0) {
    Complain(std::string("cannot write the output: ") + std::strerror(failed));
    return StatusIoFailure;
  }
  return StatusGood;
}

// The whole of a file, or of standard input for "-".
bool ReadWhole(const std::string& name, std::string& data, std::string& why) {
  const bool standardInput = name == "-";
  const int fd = standardInput ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = name + ": " + std::strerror(errno);
    return false;
  }
  char block[1 << 16];
  for (;;) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n < 0) {
      if (errno == EINTR) continue;
      why = (standardInput ? std::string("standard input") : name) + ": " + std::strerror(errno);
      if (!standardInput) close(fd);
      return false;
    }
    if (n == 0) break;
    data.append(block, static_cast<std::size_t>(n));
  }
  if (!standardInput) close(fd);
  return true;
}

int RunAdif(const CalcOptions& options, const CalcPoint* home) {
  const std::string name = options.words.empty() ? "-" : options.words[0];
  std::string log, why;
  if (!ReadWhole(name, log, why)) {
    Complain(why);
    return StatusIoFailure;
  }
  AdifSettings settings;
  settings.exact = options.exact;
  settings.replace = options.replace;
  settings.home = home;
  settings.squares = options.Squares();
  std::string out;
  AdifSummary summary;
  AdifFault fault;
  if (!FillDistances(log, settings, out, summary, fault)) {
    Complain((name == "-" ? std::string("standard input") : name) + ": malformed ADIF log, " +
             AdifFaultText(fault) + "; nothing written");
    return StatusBadInput;
  }
  const int status = Output(out);
  if (status == StatusGood) Complain(SummaryText(summary));
  return status;
}

int RunOne(const CalcOptions& options, const CalcPoint* home) {
  std::string why, out;
  CalcPoint first, second;
  if (!ParsePoint(options.words[0], first, why, options.Squares())) {
    Complain(why);
    return StatusBadInput;
  }
  if (options.mode == CalcMode::Point) {
    if (options.tsv) {
      if (options.header) out += std::string(PointHeader) + "\n";
      AppendPointRow(out, first);
    } else {
      AppendPointReport(out, first);
    }
    return Output(out);
  }
  const CalcPoint* from = home;
  const CalcPoint* to = &first;
  if (home == nullptr) {
    if (!ParsePoint(options.words[1], second, why, options.Squares())) {
      Complain(why);
      return StatusBadInput;
    }
    from = &first;
    to = &second;
  }
  CalcLine line;
  ComputeLine(*from, *to, options.exact, line);
  if (options.tsv) {
    if (options.header) out += std::string(PairHeader) + "\n";
    AppendPairRow(out, *from, *to, line);
  } else {
    AppendPairReport(out, *from, *to, line);
  }
  const int status = Output(out);
  if (status != StatusGood || !options.rotate) return status;
  return RunRotate(options, line);
}

// --map: every point read first (each bad one named), then the map drawn
// and written whole, or not at all.
int RunMap(const CalcOptions& options, const CalcPoint* home) {
  MapRequest request;
  std::vector<std::string> errors;
  if (!BuildMapRequest(options.words, home, options.exact, options.miles, request, errors,
                       options.Squares())) {
    for (const std::string& why : errors) Complain(why);
    return StatusBadInput;
  }
  request.size = options.mapSize;
  request.title = options.title;
  request.path = options.map;
  const std::string failure = WriteMap(request);
  if (!failure.empty()) {
    Complain(failure);
    return StatusIoFailure;
  }
  return StatusGood;
}

int Run(int argc, char** argv) {
  CalcOptions options;
  std::string error;
  if (!ParseCommandLine(argc, argv, options, error)) {
    Complain(error);
    WriteAll(STDERR_FILENO, std::string(UsageText) + "Try 'tavo-calc --help' for more.\n");
    return StatusUsage;
  }
  if (options.mode == CalcMode::Help) return Output(HelpText);
  if (options.mode == CalcMode::Version) return Output(std::string("tavo-calc ") + TAVO_VERSION + "\n");

  CalcPoint homePoint;
  const CalcPoint* home = nullptr;
  if (options.home) {
    GridSquare homeGrid;
    Degrees westLon = 0;
    if (!ReadStationPoint(homePoint.lat, westLon, homeGrid, error)) {
      Complain(error);
      return StatusUsage;
    }
    homePoint.lon = -westLon;
    homePoint.grid = DisplayGrid(homeGrid).Str();
    home = &homePoint;
  }
  switch (options.mode) {
    case CalcMode::Adif:
      return RunAdif(options, home);
    case CalcMode::Map:
      return RunMap(options, home);
    case CalcMode::Batch: {
      BatchSettings settings;
      settings.exact = options.exact;
      settings.header = options.header;
      settings.home = home;
      settings.squares = options.Squares();
      const int status = RunBatch(STDIN_FILENO, STDOUT_FILENO, settings, error);
      if (status == StatusIoFailure) Complain(error);
      return status;
    }
    default:
      return RunOne(options, home);
  }
}

}  // namespace

int main(int argc, char** argv) {
  OpenMissingStandardDescriptors();
  // A map being written when the program is told to end leaves no named
  // temporary file; a write past the file size limit fails with EFBIG
  // ("File too large") instead of ending the program.
  UnlinkPendingTemporaryOnSignals();
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Said without making a text, since memory has run out.
    WriteAll(STDERR_FILENO, std::string_view("tavo-calc: out of memory\n"));
    return StatusIoFailure;
  }
}
