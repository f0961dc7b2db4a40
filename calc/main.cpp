// tavo-calc: tavo's distances, bearings and grid squares as a command, for
// scripts, batch files and ADIF logs.
#include <fcntl.h>
#include <malloc.h>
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
#include "calc/map_memory.h"
#include "calc/map_module.h"
#include "calc/map_request.h"
#include "calc/command_line.h"
#include "calc/log_file.h"
#include "calc/memory_left.h"
#include "calc/output.h"
#include "text/escape.h"
#include "station/station_file.h"
#include "calc/rotate.h"
#include "calc/out_of_memory.h"
#include "text/output_file.h"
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
  if (StandardDescriptorWasClosed(STDOUT_FILENO)) {
    Complain("standard output is closed");
    return StatusIoFailure;
  }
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

// The output of a mode, resolved (text/output_file.h) before anything is
// read; false, with the message said, when it cannot be written at all.
bool ResolveNamedOutput(const std::string& name, OutputFile& out) {
  if (const int error = ResolveOutput(name, out); error != 0) {
    Complain("cannot write " + name + ": " + std::strerror(error));
    return false;
  }
  if (out.kind == OutputKind::Descriptor && StandardDescriptorWasClosed(out.descriptor)) {
    Complain(out.descriptor == STDOUT_FILENO ? std::string("standard output is closed")
                                             : "cannot write " + name + ": the descriptor is closed");
    return false;
  }
  return true;
}

// A regular file with other names is not replaced: the new file would have
// this name only, and the others would keep the old content.  Why not
// ("has 2 hard links: ..."), or "" when the output may be replaced.
std::string SharedFileRefusal(const OutputFile& out, bool log) {
  if (out.kind != OutputKind::File || !out.exists || out.info.st_nlink <= 1) return "";
  return "has " + std::to_string(out.info.st_nlink) +
         " hard links: replacing it would leave the other names with the old content; " +
         (log ? "write the log elsewhere with -o FILE" : "remove the other links, or write to another file");
}

// The status of a replacement's check that the log is the one read: the
// log changed meanwhile (an errno has no such value).
constexpr int LogChanged = -1001;

// What identifies a log's content at a moment: its file and inode, its
// size and its modification time to the nanosecond.
bool SameState(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// --adif: the log is checked whole in a first pass and written in a second,
// so that memory stays small however long it is; a log on a pipe is
// spooled to a temporary file in the first pass.  A malformed log writes
// nothing.  A regular file written (--in-place, -o) is replaced whole or
// left as it was; anything else is written as it is.  A log rewritten
// (--in-place, or -o naming the log) is replaced only if it is still the
// file that was read, and not at all when its bytes would not change.
int RunAdif(const CalcOptions& options, const CalcPoint* home) {
  const std::string name = options.words.empty() ? "-" : options.words[0];
  OutputFile out;
  if (!ResolveNamedOutput(options.inPlace ? name : options.output.empty() ? "-" : options.output, out)) {
    return StatusIoFailure;
  }
  const LogInput input(name);
  if (input.fd < 0) return StatusIoFailure;
  const int fd = input.fd;
  const std::string& label = input.label;
  struct stat before {};
  if (fstat(fd, &before) != 0) {
    Complain(label + ": " + std::strerror(errno));
    return StatusIoFailure;
  }
  const bool fill = !options.stats && !options.tsv;
  const bool sameFile = out.exists && SameRegularFile(out.info, before);
  // The log itself rewritten, by name: --in-place, or -o naming the log.
  const bool rewrite =
      options.inPlace ? out.kind == OutputKind::File : sameFile && fill && out.kind == OutputKind::File;
  if (options.inPlace && !rewrite && S_ISREG(before.st_mode)) {
    Complain(label +
             ": --in-place needs the log's own name, not a descriptor's (/dev/stdin, /proc/self/fd/N)");
    return StatusUsage;
  }
  if (sameFile && !rewrite) {
    std::string why;
    if (out.kind != OutputKind::File) {
      // ">" has emptied the log already; ">>" would add the log to itself
      // while it is read.
      why = before.st_size == 0 ? "it was emptied before tavo-calc started"
                                : "writing it would change the log while it is read";
    } else {
      why = std::string("writing it would replace the log with ") +
            (options.stats ? "its table by band" : "its listing");
    }
    Complain(label + ": the output is the input file; " + why +
             " (to update a log in place, give --in-place, or -o FILE for another file)");
    return StatusUsage;
  }
  if (const std::string refusal = SharedFileRefusal(out, rewrite); !refusal.empty()) {
    Complain(out.name + " " + refusal);
    return StatusUsage;
  }

  // The first pass, spooling a pipe.
  AdifFault fault;
  bool readFailed = false;
  const bool regular = S_ISREG(before.st_mode);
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
  bool written = false, unchanged = false;
  // The log rewritten must still be the file read, as it was: a logging
  // program that added a record meanwhile would lose it.
  const ReplaceCheck stillTheLog = [&]() {
    struct stat now {
    }, named{};
    if (fstat(fd, &now) != 0 || stat(out.path.c_str(), &named) != 0 || !SameState(now, before) ||
        !SameState(named, before)) {
      return LogChanged;
    }
    return unchanged ? ReplaceKeepOld : 0;
  };
  const ReplaceResult result = WriteOutput(
      out,
      [&](int outFd) {
        FdSink sink(outFd, rewrite ? &file : nullptr);
        written = WriteAdif(options, settings, file, sink, summary, fault, readFailed);
        if (!written) return EIO;
        const int error = sink.Flush();
        unchanged = error == 0 && sink.SameAsSource();
        return error;
      },
      rewrite ? stillTheLog : ReplaceCheck());
  if (result.stage == ReplaceStage::Verify && result.error == LogChanged) {
    Complain(
        label +
        ": the log changed while it was read (is a logging program writing to it?); nothing was replaced");
    return StatusIoFailure;
  }
  if (!written && result.stage == ReplaceStage::Write) {
    Complain(label + ": cannot read the log a second time: " + fault.what + "; nothing written");
    return StatusIoFailure;
  }
  if (result.error != 0) {
    if (out.kind == OutputKind::Descriptor && out.descriptor == STDOUT_FILENO) {
      Complain("cannot write the output: " + OutputFailureReason(out, result));
    } else if (out.kind == OutputKind::File) {
      Complain("cannot write " + out.name + ": " + OutputFailureReason(out, result) + "; " + out.name +
               (out.exists ? " is as it was" : " is as it was, or absent"));
    } else {
      Complain("cannot write " + out.name + ": " + OutputFailureReason(out, result));
    }
    return StatusIoFailure;
  }
  Complain(SummaryText(summary) +
           (result.stage == ReplaceStage::Kept ? "; the log held them already and is left as it was" : ""));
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

// The map's output, resolved before anything is read: StatusGood, or the
// status of the message said.  input, when not null, is the log the map is
// drawn from, which the map must not replace.
int ResolveMapOutput(const CalcOptions& options, const struct stat* input, OutputFile& out) {
  if (!ResolveNamedOutput(options.map, out)) return StatusIoFailure;
  if (input != nullptr && out.exists && SameRegularFile(out.info, *input)) {
    Complain("cannot write map " + options.map + ": it is the log the map is drawn from");
    return StatusUsage;
  }
  if (const std::string refusal = SharedFileRefusal(out, false); !refusal.empty()) {
    Complain("cannot write map " + options.map + ": it " + refusal);
    return StatusUsage;
  }
  return StatusGood;
}

// The page options of the command line into a built map request, then the
// map drawn and written by the map's module: a map of points and a map of
// a log end the same way.
int WriteRequestedMap(const CalcOptions& options, const OutputFile& out, MapRequest& request) {
  request.size = options.mapSize;
  request.title = options.title;
  request.paper = options.paper;
  request.borders = options.borders;
  request.fields = options.fields;
  request.path = out.path;
  request.output = out;
  request.format = options.mapFormat;
  // The map's libraries do not survive memory running out (calc/map_memory.h):
  // a map that the limits have no room for is refused before they are loaded.
  if (MapMemoryNeed(request) > MemoryLeft()) {
    Complain("out of memory");
    return StatusIoFailure;
  }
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
  OutputFile out;
  if (const int status = ResolveMapOutput(options, nullptr, out); status != StatusGood) return status;
  MapRequest request;
  std::vector<std::string> errors;
  if (!BuildMapRequest(options.words, home, options.exact, options.miles, request, errors,
                       options.Squares())) {
    for (const std::string& why : errors) Complain(why);
    return StatusBadInput;
  }
  return WriteRequestedMap(options, out, request);
}

// --map FILE --adif LOG: the log read once, its squares gathered, then the
// map drawn and written whole, or not at all.
int RunMapLog(const CalcOptions& options, const CalcPoint* home) {
  const LogInput input(options.words[0]);
  if (input.fd < 0) return StatusIoFailure;
  const int fd = input.fd;
  const std::string& label = input.label;
  struct stat log {};
  if (fstat(fd, &log) != 0) {
    Complain(label + ": " + std::strerror(errno));
    return StatusIoFailure;
  }
  OutputFile out;
  if (const int status = ResolveMapOutput(options, &log, out); status != StatusGood) return status;
  LogContacts contacts;
  AdifFault fault;
  bool readFailed = false;
  bool read = false;
  if (S_ISREG(log.st_mode)) {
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
  const int status = WriteRequestedMap(options, out, request);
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
      if (StandardDescriptorWasClosed(STDOUT_FILENO)) {
        Complain("standard output is closed");
        return StatusIoFailure;
      }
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
  // One heap for every thread.  glibc gives each new thread that allocates
  // a heap of its own, reserving 64 MiB of address space for it; tavo-calc's
  // threads (--jobs' workers, the map libraries' helpers) allocate only a
  // few buffers, and under an address-space limit (ulimit -v) those
  // reservations left no room to start threads or to allocate.
#ifdef M_ARENA_MAX
  mallopt(M_ARENA_MAX, 1);
#endif
  OpenMissingStandardDescriptors();
  // A map being written when the program is told to end leaves no named
  // temporary file; a write past the file size limit fails with EFBIG
  // ("File too large") instead of ending the program.
  UnlinkPendingTemporaryOnSignals();
  std::signal(SIGXFSZ, SIG_IGN);
  return RunSayingOutOfMemory(Run, argc, argv, StatusIoFailure);
}
