// tavo-calc: tavo's distances, bearings and grid squares as a command, for
// scripts, batch files and ADIF logs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "calc/adif.h"
#include "calc/batch.h"
#include "calc/log_map.h"
#include "calc/map_module.h"
#include "calc/map_request.h"
#include "calc/command_line.h"
#include "calc/log_file.h"
#include "calc/output.h"
#include "text/escape.h"
#include "station/station_file.h"
#include "calc/rotate.h"
#include "calc/out_of_memory.h"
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

// What --adif writes: the log with its distances, a listing or the table
// by band, into out; false as CheckAdif.
bool WriteAdif(const CalcOptions& options, const AdifSettings& settings, AdifSource& source, AdifSink& out,
               AdifSummary& summary, AdifFault& fault, bool& readFailed) {
  if (options.stats) return AdifStats(source, settings, options.header, out, summary, fault, readFailed);
  if (options.tsv) return ListAdif(source, settings, options.header, out, summary, fault, readFailed);
  return FillDistances(source, settings, out, summary, fault, readFailed);
}

// A descriptor closed when it goes out of scope, where it is the
// program's own.
struct Closer {
  int fd;
  bool own;
  ~Closer() {
    if (own && fd >= 0) close(fd);
  }
};

// The log named on the command line, "-" for standard input, open for
// reading and closed at the end of the scope; a log that cannot be opened
// is named with the reason, and fd is -1.
struct LogInput {
  explicit LogInput(const std::string& name)
      : label(name == "-" ? std::string("standard input") : name),
        fd(name == "-" ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC)),
        closer{fd, name != "-"} {
    if (fd < 0) Complain(name + ": " + std::strerror(errno));
  }
  const std::string label;
  const int fd;
  const Closer closer;
};

// --adif: the log is checked whole in a first pass and written in a second,
// so that memory stays small however long it is; a log on a pipe is
// spooled to a temporary file in the first pass.  A malformed log writes
// nothing; with --in-place or -o the file written is replaced whole or
// left as it was.
int RunAdif(const CalcOptions& options, const CalcPoint* home) {
  const std::string name = options.words.empty() ? "-" : options.words[0];
  const LogInput input(name);
  if (input.fd < 0) return StatusIoFailure;
  const int fd = input.fd;
  const std::string& label = input.label;
  const bool toStandardOutput = options.output.empty() && !options.inPlace;
  if (toStandardOutput && IsRegularFile(fd) && SameFile(fd, STDOUT_FILENO)) {
    // ">" has emptied the log already; ">>" would add the log to itself
    // while it is read.
    struct stat log {};
    const char* what = fstat(fd, &log) == 0 && log.st_size == 0
                           ? "it was emptied before tavo-calc started"
                           : "writing it would change the log while it is read";
    Complain(label + ": the output is the input file; " + what +
             " (to update a log in place, give --in-place, or -o FILE for another file)");
    return StatusUsage;
  }

  // The first pass, spooling a pipe.
  AdifFault fault;
  bool readFailed = false;
  const bool regular = IsRegularFile(fd);
  const int spoolFd = regular ? -1 : OpenSpoolFile();
  if (!regular && spoolFd < 0) {
    Complain(std::string("cannot make a temporary file for the log: ") + std::strerror(errno));
    return StatusIoFailure;
  }
  const Closer spool{spoolFd, spoolFd >= 0};
  FileSource file(regular ? fd : spoolFd);
  bool checked = false;
  if (regular) {
    checked = CheckAdif(file, fault, readFailed);
  } else {
    SpoolSource pipe(fd, spoolFd);
    checked = CheckAdif(pipe, fault, readFailed);
  }
  if (!checked) {
    if (readFailed) {
      Complain(label + ": cannot read the log: " + fault.what + "; nothing written");
      return StatusIoFailure;
    }
    Complain(label + ": malformed ADIF log, " + AdifFaultText(fault) + "; nothing written");
    return StatusBadInput;
  }

  // The second pass.
  AdifSettings settings;
  settings.exact = options.exact;
  settings.replace = options.replace;
  settings.home = home;
  settings.squares = options.Squares();
  if (options.verbose) settings.skipped = [](const std::string& line) { Complain(line); };
  AdifSummary summary;
  bool written = false;
  int writeError = 0;
  if (toStandardOutput) {
    FdSink out(STDOUT_FILENO);
    written = WriteAdif(options, settings, file, out, summary, fault, readFailed);
    writeError = out.Flush();
  } else {
    const std::string target = options.inPlace ? name : options.output;
    bool ran = false;
    const ReplaceResult result = ReplaceFile(target, [&](int outFd) {
      ran = true;
      FdSink out(outFd);
      written = WriteAdif(options, settings, file, out, summary, fault, readFailed);
      if (!written) return EIO;
      return out.Flush();
    });
    if (!ran || (written && result.error != 0)) {
      Complain("cannot write " + target + ": " + std::strerror(result.error) + "; " + target +
               (options.inPlace ? " is as it was" : " is as it was, or absent"));
      return StatusIoFailure;
    }
  }
  if (!written) {
    Complain(label + ": cannot read the log a second time: " + fault.what + "; nothing written");
    return StatusIoFailure;
  }
  if (writeError != 0) {
    Complain(std::string("cannot write the output: ") + std::strerror(writeError));
    return StatusIoFailure;
  }
  Complain(SummaryText(summary));
  return StatusGood;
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
  ComputeLine(*from, *to, options.exact, line, options.longPath);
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

// The page options of the command line into a built map request, then the
// map drawn and written by the map's module: a map of points and a map of
// a log end the same way.
int WriteRequestedMap(const CalcOptions& options, MapRequest& request) {
  request.size = options.mapSize;
  request.title = options.title;
  request.paper = options.paper;
  request.borders = options.borders;
  request.fields = options.fields;
  request.path = options.map;
  std::string why;
  const MapFunctions* map = LoadMapModule(why);
  if (map == nullptr) {
    Complain(why);
    return StatusIoFailure;
  }
  const std::string failure = map->writeMap(request);
  if (!failure.empty()) {
    Complain(failure);
    return StatusIoFailure;
  }
  return StatusGood;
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
  return WriteRequestedMap(options, request);
}

// --map FILE --adif LOG: the log read once, its squares gathered, then the
// map drawn and written whole, or not at all.
int RunMapLog(const CalcOptions& options, const CalcPoint* home) {
  const LogInput input(options.words[0]);
  if (input.fd < 0) return StatusIoFailure;
  const int fd = input.fd;
  const std::string& label = input.label;
  LogContacts contacts;
  AdifFault fault;
  bool readFailed = false;
  bool read = false;
  if (IsRegularFile(fd)) {
    FileSource file(fd);
    read = ReadLogContacts(file, options.Squares(), contacts, fault, readFailed);
  } else {
    // A pipe is read once, as it comes, through the spool --adif uses.
    const int spool = OpenSpoolFile();
    if (spool < 0) {
      Complain(std::string("cannot make a temporary file for the log: ") + std::strerror(errno));
      return StatusIoFailure;
    }
    SpoolSource pipe(fd, spool);
    read = ReadLogContacts(pipe, options.Squares(), contacts, fault, readFailed);
    close(spool);
  }
  if (!read) {
    if (readFailed) {
      Complain(label + ": cannot read the log: " + fault.what + "; no map written");
      return StatusIoFailure;
    }
    Complain(label + ": malformed ADIF log, " + AdifFaultText(fault) + "; no map written");
    return StatusBadInput;
  }
  CalcPoint from, centre;
  const CalcPoint* given = home;
  if (home == nullptr && options.words.size() > 1) {
    std::string why;
    if (!ParsePoint(options.words[1], from, why, options.Squares())) {
      Complain(why);
      return StatusBadInput;
    }
    given = &from;
  }
  std::string why;
  if (!LogMapCentre(contacts, given, centre, why, options.Squares())) {
    Complain(label + ": " + why);
    return StatusUsage;
  }
  LogMapOptions settings;
  settings.exact = options.exact;
  settings.miles = options.miles;
  settings.paths = options.paths;
  settings.labels = options.labels;
  MapRequest request;
  LogMapSummary summary;
  BuildLogMapRequest(contacts, centre, settings, request, summary);
  const int status = WriteRequestedMap(options, request);
  if (status != StatusGood) return status;
  Complain(LogMapSummaryText(summary));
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
    case CalcMode::MapLog:
      return RunMapLog(options, home);
    case CalcMode::Batch: {
      BatchSettings settings;
      settings.exact = options.exact;
      settings.header = options.header;
      settings.home = home;
      settings.squares = options.Squares();
      settings.longPath = options.longPath;
      settings.jobs = options.jobs;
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
  return RunSayingOutOfMemory(Run, argc, argv, StatusIoFailure);
}
