// tavo-calc --adif: what the log's commands share.  The update of a log's
// DISTANCE (calc/log_update.h), its listing (calc/log_list.h) and its
// table by band (calc/log_stats.h) each read the log record by record
// (adif/record.h) and judge each record here: its distance from its squares,
// or why there is none, counted in a summary.
//
// Memory does not grow with the log: the log is read through the streaming
// reader, first whole to check it (CheckAdif: a malformed log writes
// nothing), then record by record (EachLogRecord), each record's values
// kept to a bound (AdifValueBytes).
#pragma once

#include <functional>
#include <string>

#include "adif/record.h"
#include "calc/output.h"
#include "calc/point.h"

// The settings of --adif.
struct AdifSettings {
  bool exact = false;               // the exact geodesic for the short path
  bool replace = false;             // recompute a DISTANCE already there
  const CalcPoint* home = nullptr;  // stands in for a missing MY_GRIDSQUARE
  SquareCompletion squares = SquareCompletion::Centre;
  // --verbose: called once for every record skipped, with its line
  // (without a line end): "record 3 (CALL G5, QSO_DATE 20261222, TIME_ON
  // 1200): a DISTANCE already".
  std::function<void(const std::string&)> skipped;
  // --by-call: for a record without a valid GRIDSQUARE, the point of its
  // CALL's entity in the country file, and its primary prefix; false when
  // the call has none.  Not set: such a record is skipped.
  std::function<bool(const std::string& call, CalcPoint& point, std::string& prefix)> byCall;
  // The reader's buffer.  A record it holds whole is copied from there; one
  // that runs across its end is read again (tests make it small to take
  // that way).
  std::size_t bufferBytes = 1 << 16;
};

// The farthest contact of those given a distance, by the short path's
// length (the station's distance, also for a contact on the long path).
struct AdifBestDx {
  bool any = false;
  long double km = 0;
  std::string call, grid;  // as the record gives them
};

// A run's counts: the records, the distances set (listed, for a listing),
// the records skipped by reason (AdifSkipCounts), and the paths taken.
struct AdifSummary : AdifSkipCounts {
  long records = 0;
  long written = 0;
  long longPath = 0;   // of written: ANT_PATH L
  long grayline = 0;   // of written: ANT_PATH G, the short path
  long otherPath = 0;  // of written: ANT_PATH O, the short path
  long byCall = 0;     // of written: from the country file (--by-call)
  AdifBestDx best;
};

// One record's result.
struct LogOutcome {
  AdifSkip skip = AdifSkip::None;
  AdifPath path = AdifPath::Short;
  CalcPoint from, to;
  CalcLine line;              // along path: the long path's for L
  long double stationKm = 0;  // the short path's length, however the signal went
  std::string display, what;  // of the squares' decoding, unused: kept for their room
  bool byCall = false;        // to is the CALL's entity (--by-call), not GRIDSQUARE
  std::string prefix;         // that entity's primary prefix
};

// The record's distance from its MY_GRIDSQUARE (or the home station, when
// it has none) to its GRIDSQUARE, the squares decoded as settings.squares
// says, via the path of its ANT_PATH; or why there is none
// (JudgeAdifRecord).  keepDistance: a DISTANCE that holds a number is kept
// unless settings.replace (a listing computes every record).  outcome's
// strings keep their room from record to record.
void JudgeLogRecord(const AdifRecord& record, const AdifSettings& settings, bool keepDistance,
                    LogOutcome& outcome);

// The record counted in summary: a skip by its reason (and named to
// settings.skipped), a distance with its path and as the best DX so far.
void CountLogRecord(const AdifRecord& record, const LogOutcome& outcome, const AdifSettings& settings,
                    AdifSummary& summary);

// The first pass: true when the whole log reads.  False with fault filled
// when it is malformed, or when a read failed (readFailed, fault.what the
// reason).
bool CheckAdif(AdifSource& source, AdifFault& fault, bool& readFailed);

// The second pass's loop: each unit read (ReadAdifRecord, the values of
// fields) and handed to step(reader, mark, end, record), mark the reader's
// place at the unit's start, end the token that ended it; step may rewind
// to mark and read the unit again.  True at the log's end; false as
// CheckAdif when the log faults or step returns false.
template <class Step>
bool EachLogRecord(AdifSource& source, std::size_t bufferBytes, const AdifFields& fields, AdifFault& fault,
                   bool& readFailed, Step&& step) {
  readFailed = false;
  AdifReader reader(source, bufferBytes);
  AdifRecord record;
  for (;;) {
    const AdifReader::Mark mark = reader.Here();
    const AdifToken end = ReadAdifRecord(reader, fields, record);
    if (end == AdifToken::Fault || !step(reader, mark, end, record)) {
      fault = reader.Fault();
      readFailed = reader.ReadFailed();
      return false;
    }
    if (end == AdifToken::End) return true;
  }
}

// "12 records read, 10 distances written, 2 skipped (1 without GRIDSQUARE,
// 1 with a DISTANCE already); 1 on the long path; best DX JA1XX in PM95 at
// 10867.302 km".
std::string SummaryText(const AdifSummary& summary);
