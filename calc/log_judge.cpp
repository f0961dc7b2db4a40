/*
 * Turns one log record into a distance or a reason for having none, and adds the result to a run's
 * summary. JudgeLogRecord fills a LogOutcome that the caller reuses, and CountLogRecord then reads
 * that outcome together with the same record. SummaryText puts the totals into words at the end.
 * CheckAdif is a separate pass over the whole source, made before any record is judged.
 */
#include "calc/log_judge.h"

#include "grid/codec.h"
#include "text/format.h"

namespace {

// The centre of a locator, as ParseGridSquare gives it, without the
// display form of the square (no output of --adif shows it): display and
// what are the caller's, kept from record to record.
bool DecodeLocator(const std::string& text, const AdifSettings& settings, CalcPoint& point,
                   std::string& display, std::string& what) {
  Degrees westLon = 0, lat = 0;
  if (!DecodeGridText(text, settings.squares, westLon, lat, display, what)) return false;
  point.lat = lat;
  // DecodeGridText counts longitude positive to the west and CalcPoint positive to the east, so 73
  // degrees west comes in as 73 and is stored as -73.
  point.lon = -westLon;
  return true;
}

}  // namespace

void JudgeLogRecord(const AdifRecord& record, const AdifSettings& settings, bool keepDistance,
                    LogOutcome& outcome) {
  // The outcome still holds the previous record's values. After a skip, line, from and to may be
  // left from an earlier record, so callers have to look at skip before using them.
  outcome.stationKm = 0;
  outcome.byCall = false;
  const AdifFrom from = settings.home != nullptr ? AdifFrom::RecordOrHome : AdifFrom::Record;
  const bool keep = keepDistance && !settings.replace;
  outcome.skip = JudgeAdifRecord(record, keep, from, outcome.path);
  // Without a square, the call's entity, where asked: the rest of the
  // record judged as before.
  if ((outcome.skip == AdifSkip::NoGrid || outcome.skip == AdifSkip::BadGrid) && settings.byCall &&
      !record.call.Empty() && settings.byCall(record.call.text, outcome.to, outcome.prefix)) {
    // The lookup has already filled outcome.to and prefix. The second judgement can still skip the
    // record for another reason, and byCall is set only when it does not.
    outcome.skip = JudgeAdifRecord(record, keep, from, outcome.path, true);
    outcome.byCall = outcome.skip == AdifSkip::None;
  }
  if (outcome.skip != AdifSkip::None) return;
  // The squares are locators: each decodes.
  if (!outcome.byCall &&
      !DecodeLocator(record.grid.text, settings, outcome.to, outcome.display, outcome.what)) {
    outcome.skip = AdifSkip::BadGrid;
    return;
  }
  if (record.myGrid.Empty()) {
    // There is a home to copy only if settings.home is set; without one, from was
    // AdifFrom::Record, and this line relies on JudgeAdifRecord having skipped a record that has
    // no square of its own.
    outcome.from = *settings.home;
  } else if (!DecodeLocator(record.myGrid.text, settings, outcome.from, outcome.display, outcome.what)) {
    outcome.skip = AdifSkip::BadMyGrid;
    return;
  }
  const bool longPath = outcome.path == AdifPath::Long;
  ComputeLine(outcome.from, outcome.to, settings.exact, outcome.line, longPath);
  outcome.stationKm = outcome.line.km;
  if (longPath) {
    // The line's length is the long way round here, so the short one is computed apart: for
    // stations 10000 km apart the line is about 30000 km, yet stationKm stays 10000 and the best
    // DX is ranked by that.
    CalcLine shortLine;
    ComputeLine(outcome.from, outcome.to, settings.exact, shortLine);
    outcome.stationKm = shortLine.km;
  }
}

void CountLogRecord(const AdifRecord& record, const LogOutcome& outcome, const AdifSettings& settings,
                    AdifSummary& summary) {
  ++summary.records;
  if (outcome.skip != AdifSkip::None) {
    CountAdifSkip(summary, outcome.skip);
    if (settings.skipped) {
      const std::string line = "record " + std::to_string(record.number) + " (CALL " + record.call.text +
                               ", QSO_DATE " + record.date.text + ", TIME_ON " + record.time.text +
                               "): " + AdifSkipReason(outcome.skip);
      settings.skipped(line);
    }
    return;
  }
  ++summary.written;
  if (outcome.byCall) {
    ++summary.byCall;
    // The callback also gets a line for a record that was written, when its position came from the
    // country file.
    if (settings.skipped) {
      settings.skipped("record " + std::to_string(record.number) + " (CALL " + record.call.text +
                       ", QSO_DATE " + record.date.text + ", TIME_ON " + record.time.text +
                       "): from the country file, " + outcome.prefix);
    }
  }
  if (outcome.path == AdifPath::Long) ++summary.longPath;
  if (outcome.path == AdifPath::Grayline) ++summary.grayline;
  if (outcome.path == AdifPath::Other) ++summary.otherPath;
  // The any flag lets a first contact of 0 km count, which the comparison alone would refuse. On a
  // tie the earlier record stays.
  if (!summary.best.any || outcome.stationKm > summary.best.km) {
    summary.best.any = true;
    summary.best.km = outcome.stationKm;
    summary.best.call = record.call.text;
    summary.best.grid = outcome.byCall ? outcome.prefix : record.grid.text;
  }
}

bool CheckAdif(AdifSource& source, AdifFault& fault, bool& readFailed) {
  readFailed = false;
  AdifReader reader(source);
  // Skim runs through the log without handing out records; any token other than End means that it
  // stopped early.
  if (reader.Skim() == AdifToken::End) return true;
  fault = reader.Fault();
  readFailed = reader.ReadFailed();
  return false;
}

std::string SummaryText(const AdifSummary& s) {
  std::string text = FormatCount(s.records, "record", "records") + " read, " +
                     FormatCount(s.written, "distance", "distances") + " written";
  text += ", " + std::to_string(AdifSkipped(s)) + " skipped";
  const std::string reasons = AdifSkipCountsText(s);
  if (!reasons.empty()) text += " (" + reasons + ")";
  if (s.byCall > 0) text += "; " + std::to_string(s.byCall) + " from the country file";
  if (s.longPath > 0) text += "; " + std::to_string(s.longPath) + " on the long path";
  // Both counts appear when either is above zero, so 2 and 0 read "2 grayline and 0 other path".
  if (s.grayline + s.otherPath > 0) {
    text += "; " + std::to_string(s.grayline) + " grayline and " + std::to_string(s.otherPath) +
            " other path, given the short path";
  }
  if (s.best.any) {
    text += "; best DX " + (s.best.call.empty() ? std::string("(no CALL)") : s.best.call) + " in " +
            s.best.grid + " at " + FormatDistance(s.best.km) + " km";
  }
  return text;
}
