// tavo-calc: tavo's distances, bearings and grid squares as a command, for
// scripts, batch files and ADIF logs.
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cmath>
#include <string>

#include "calc/log_list.h"
#include "calc/log_stats.h"
#include "calc/log_update.h"
#include "calc/batch.h"
#include "calc/beam_chart.h"
#include "calc/calls.h"
#include "calc/log_map.h"
#include "calc/map_memory.h"
#include "calc/map_module.h"
#include "calc/map_request.h"
#include "calc/command_line.h"
#include "calc/log_file.h"
#include "calc/memory_left.h"
#include "calc/output.h"
#include "cty/call_lookup.h"
#include "text/escape.h"
#include "geodesy/ellipsoid.h"
#include "text/format.h"
#include "station/station_file.h"
#include "calc/rotate.h"
#include "calc/status.h"
#include "calc/out_of_memory.h"
#include "cty/load.h"
#include "text/output_file.h"
#include "text/replace_file.h"
#include "text/standard_descriptors.h"
#include "text/write_all.h"

#ifndef TAVO_VERSION
#error "TAVO_VERSION must come from the build (the project version)"
#endif

namespace {

// Messages quote the command line and the input, so their control
// characters are shown as escapes rather than sent to the terminal.
void Complain(const std::string& message) {
  const std::string line = "tavo-calc: " + EscapeMessage(message) + "\n";
  WriteAll(STDERR_FILENO, line);
}

// True, with the message said, when standard output was closed at the
// start where output is due: what would be written there goes nowhere.
bool StandardOutputClosed() {
  if (!StandardDescriptorWasClosed(STDOUT_FILENO)) return false;
  Complain("standard output is closed");
  return true;
}

int Output(const std::string& text) {
  if (StandardOutputClosed()) return StatusIoFailure;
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

// The bytes [from, from + size) of the file open on fd added at the end of
// the file named path; 0 or the errno of the failure.
int AppendTail(int fd, std::uint64_t from, std::uint64_t size, const std::string& path) {
  const int to = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
  if (to < 0) return errno;
  char buffer[1 << 16];
  int error = 0;
  for (std::uint64_t done = 0; done < size && error == 0;) {
    const ssize_t n =
        pread(fd, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, size - done)),
              static_cast<off_t>(from + done));
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    error = WriteAll(to, buffer, static_cast<std::size_t>(n));
    done += static_cast<std::uint64_t>(n);
  }
  if (close(to) != 0 && error == 0 && errno != EINTR) error = errno;
  return error;
}

int LoadCalls(const CalcOptions& options, CountryFile& file);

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
  // A regular log is read up to the size it had at the start, in both
  // passes: what a logging program adds meanwhile is never half read.
  FileSource file(regular ? fd : spoolFd,
                  regular ? static_cast<std::uint64_t>(before.st_size) : FileSource::NoLimit);
  // A log that changed while it was read is told as such, whatever a pass
  // made of it.
  const auto changedMeanwhile = [&]() {
    struct stat now {};
    return regular && (fstat(fd, &now) != 0 || !SameState(now, before));
  };
  const std::string changedText =
      label +
      ": the log changed while it was read (is a logging program writing to it?); nothing was replaced";
  bool checked = false;
  if (regular) {
    checked = CheckAdif(file, fault, readFailed);
  } else {
    SpoolSource pipe(fd, spoolFd);
    checked = CheckAdif(pipe, fault, readFailed);
  }
  if (!checked) {
    if (changedMeanwhile()) {
      Complain(changedText);
      return StatusIoFailure;
    }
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
  CountryFile countries;
  if (options.byCall) {
    if (const int status = LoadCalls(options, countries); status != StatusGood) return status;
    settings.byCall = [&countries](const std::string& call, CalcPoint& point, std::string& prefix) {
      CallEntity entity;
      if (LookupCall(countries, call, entity) != CallOutcome::Found) return false;
      point.lat = entity.lat;
      point.lon = entity.lon;
      prefix = entity.entity->prefix;
      point.grid = prefix;
      return true;
    };
  }
  AdifSummary summary;
  bool written = false, unchanged = false;
  // The log rewritten must still be the file read, as it was: a logging
  // program that added a record meanwhile would lose it.
  // (A log rewritten is a regular file.)
  const ReplaceCheck stillTheLog = [&]() {
    struct stat named {};
    if (changedMeanwhile() || stat(out.path.c_str(), &named) != 0 || !SameState(named, before))
      return LogChanged;
    return unchanged ? ReplaceKeepOld : 0;
  };
  const ReplaceResult result = WriteOutput(
      out,
      [&](int outFd) {
        FdSink sink(outFd, rewrite ? &file : nullptr);
        // On a terminal the log's control characters are shown, not
        // obeyed; anywhere else every byte goes as it is.
        TerminalSink shown(sink);
        const bool terminal = isatty(outFd) == 1;
        written = WriteAdif(options, settings, file, terminal ? static_cast<AdifSink&>(shown) : sink, summary,
                            fault, readFailed);
        if (!written) return EIO;
        if (terminal) shown.Finish();
        const int error = sink.Flush();
        unchanged = error == 0 && sink.SameAsSource();
        return error;
      },
      rewrite ? stillTheLog : ReplaceCheck());
  if ((result.stage == ReplaceStage::Verify && result.error == LogChanged) ||
      (!written && result.stage == ReplaceStage::Write && changedMeanwhile())) {
    Complain(changedText);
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
  // Bytes a logging program added in the moment between the last check and
  // the rename went to the old file, which no longer has the name: they are
  // added, as they came, at the end of the new one, so that no record is
  // lost.
  if (rewrite && result.stage == ReplaceStage::Done) {
    struct stat after {};
    if (fstat(fd, &after) == 0 && after.st_size > before.st_size) {
      const std::uint64_t added = static_cast<std::uint64_t>(after.st_size - before.st_size);
      const int error = AppendTail(fd, static_cast<std::uint64_t>(before.st_size), added, out.path);
      Complain(label + ": the log changed as it was replaced (is a logging program writing to it?); the " +
               std::to_string(added) + " bytes written meanwhile " +
               (error == 0 ? "were added at its end, without distances"
                           : std::string("could not be added at its end: ") + std::strerror(error)));
      return StatusIoFailure;
    }
  }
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

// The progress line of a long map, on a terminal: shown from a second after
// the start, at most ten times a second, and cleared at the end.
std::chrono::steady_clock::time_point ProgressStart;
std::chrono::steady_clock::time_point ProgressLast;
bool ProgressShown = false;

void ShowMapProgress(double share) {
  const auto now = std::chrono::steady_clock::now();
  if (now - ProgressStart < std::chrono::seconds(1)) return;
  if (ProgressShown && share < 1 && now - ProgressLast < std::chrono::milliseconds(100)) return;
  ProgressLast = now;
  ProgressShown = true;
  WriteAll(STDERR_FILENO,
           "\rtavo-calc: placing the labels, " + std::to_string(static_cast<int>(share * 100)) + "%\x1b[K");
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
  if (!options.title.empty()) request.title = options.title;
  request.paper = options.paper;
  request.borders = options.borders;
  request.fields = options.fields;
  request.path = out.path;
  request.output = out;
  request.format = options.mapFormat;
  request.radiusKm = options.radiusKm;
  if (options.radiusAuto) {
    double held = 1;
    request.radiusKm = AutoMapRadiusKm(request, options.miles, held);
    const std::string share = std::to_string(static_cast<int>(std::floor(held * 100))) + "%";
    const std::string wanted = std::to_string(static_cast<int>(std::lround(AutoRadiusShare * 100))) + "%";
    Complain(
        request.radiusKm > 0
            ? "--radius auto: " +
                  FormatFixed(request.radiusKm / (options.miles ? static_cast<double>(KilometresPerMile) : 1),
                              0, 0) +
                  (options.miles ? " mi" : " km") + " holds " + share + " of the contacts (" + wanted +
                  " or more asked)"
            : "--radius auto: the whole earth; " + wanted + " of the contacts reach past " +
                  FormatFixed(AutoRadiusLargestKm, 0, 0) + " km");
  }
  request.greyline = options.greyline;
  request.greylineTime = options.timeGiven ? options.time : static_cast<long long>(std::time(nullptr));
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
  MapResult result;
  // On a terminal, a map that takes more than a second says how far its
  // labels are placed.
  if (isatty(STDERR_FILENO) != 0) {
    ProgressStart = std::chrono::steady_clock::now();
    ProgressShown = false;
    request.progress = ShowMapProgress;
  }
  const std::string failure = map->writeMap(request, &result);
  if (ProgressShown) WriteAll(STDERR_FILENO, "\r\x1b[K");
  if (!failure.empty()) {
    Complain(failure);
    return StatusIoFailure;
  }
  // As the map's footer says it; with --verbose, each of them.
  if (result.labelsDropped > 0) {
    Complain(std::to_string(result.labelsDropped) + (result.labelsDropped == 1 ? " label" : " labels") +
             " left out: no room" + (options.verbose ? "" : " (--verbose names them)"));
  }
  if (options.verbose) {
    for (const std::string& name : result.labelsLeftOut) Complain("label left out: " + name);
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

// The country file for --call and --beam-chart, read once: StatusGood, or
// the status of the message said (3 unreadable, 1 malformed).
int LoadCalls(const CalcOptions& options, CountryFile& file) {
  std::string where, message;
  const std::string path = ChooseCountryFile(options.cty, std::getenv("TAVO_CTY"), where);
  switch (LoadCountryFile(path, file, message)) {
    case CtyLoad::Loaded:
      return StatusGood;
    case CtyLoad::Unreadable:
      Complain(CountryFileFailure(message, where, false));
      return StatusIoFailure;
    case CtyLoad::Malformed:
      break;
  }
  Complain(CountryFileFailure(message, where, true));
  return StatusBadInput;
}

// --call CALL ...: every call answered, the others still when one has no
// entity (named on standard error, status 1).
int RunCalls(const CalcOptions& options, const CalcPoint* home) {
  CountryFile file;
  if (const int status = LoadCalls(options, file); status != StatusGood) return status;
  const CallAnswers answers(file, home, options.exact);
  std::string out, why;
  if (options.header) out += answers.Header() + "\n";
  int status = StatusGood;
  bool first = true;
  for (const std::string& call : options.words) {
    std::string answer;
    const bool found = options.tsv ? answers.Row(call, answer, why) : answers.Report(call, answer, why);
    if (!found) {
      Complain(why);
      status = StatusBadInput;
      continue;
    }
    if (!options.tsv && !first) out += '\n';
    out += answer;
    first = false;
  }
  const int written = Output(out);
  return written != StatusGood ? written : status;
}

// --call -: the batch loop (calc/batch.h) with the lines answered as calls.
int RunCallBatch(const CalcOptions& options, const CalcPoint* home) {
  if (StandardOutputClosed()) return StatusIoFailure;
  CountryFile file;
  if (const int status = LoadCalls(options, file); status != StatusGood) return status;
  const CallAnswers answers(file, home, options.exact);
  const std::string header = answers.Header();
  BatchSettings settings;
  settings.header = options.header;
  settings.jobs = options.jobs;
  settings.answerLine = [&answers](std::string_view line, std::string& out) {
    return answers.Line(line, out);
  };
  settings.answerHeader = header;
  std::string error;
  const int status = RunBatch(STDIN_FILENO, STDOUT_FILENO, settings, error);
  if (status == StatusIoFailure) Complain(error);
  return status;
}

// --beam-chart: every entity from the station, as text pages or rows.
int RunBeamChart(const CalcOptions& options, const CalcPoint& home) {
  CountryFile file;
  if (const int status = LoadCalls(options, file); status != StatusGood) return status;
  const std::vector<BeamChartRow> rows = BeamChartRows(file, home, options.exact, options.sort);
  std::string out;
  if (options.tsv) {
    if (options.header) out += BeamChartHeader() + "\n";
    AppendBeamChartTsv(out, rows);
  } else {
    AppendBeamChartPages(out, rows, home, file);
  }
  return Output(out);
}

// --map FILE --beam-chart: every entity's primary prefix at its point on the
// map centred on the station, placed as the targets' labels are (never
// overlapping; those that find no room are counted under the map).  No
// lines: the chart beside the great-circle map.
int RunMapBeamChart(const CalcOptions& options, const CalcPoint& home) {
  OutputFile out;
  if (const int status = ResolveMapOutput(options, nullptr, out); status != StatusGood) return status;
  CountryFile file;
  if (const int status = LoadCalls(options, file); status != StatusGood) return status;
  MapRequest request;
  MapPosition(home, request.centreLat, request.centreLon);
  request.centreGrid = home.grid;
  request.lines = false;
  request.miles = options.miles;
  const std::vector<BeamChartRow> rows = BeamChartRows(file, home, options.exact, BeamSort::Distance);
  for (const BeamChartRow& row : rows) {
    MapTarget target;
    CalcPoint point;
    point.lat = row.entity.lat;
    point.lon = row.entity.lon;
    MapPosition(point, target.lat, target.lon);
    const std::string& prefix = row.entity.entity->prefix;
    target.name = !prefix.empty() && prefix[0] == '*' ? prefix.substr(1) : prefix;
    target.shortPath = false;
    request.targets.push_back(std::move(target));
  }
  request.title = "DXCC prefixes from " + home.grid;
  const int status = WriteRequestedMap(options, out, request);
  if (status != StatusGood) return status;
  Complain(std::to_string(rows.size()) + " entities of the country file on the map");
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
  if (!options.from.empty()) {
    if (!ParsePoint(options.from, homePoint, error, options.Squares())) {
      Complain("--from " + error);
      return StatusBadInput;
    }
    home = &homePoint;
  } else if (options.home) {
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
    case CalcMode::Calls:
      return RunCalls(options, home);
    case CalcMode::CallBatch:
      return RunCallBatch(options, home);
    case CalcMode::BeamChart:
      return RunBeamChart(options, *home);
    case CalcMode::MapBeamChart:
      return RunMapBeamChart(options, *home);
    case CalcMode::Batch: {
      if (StandardOutputClosed()) return StatusIoFailure;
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
