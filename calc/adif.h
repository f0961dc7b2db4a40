// ADIF logs in their text form (ADI): an optional header ending in <EOH>,
// then records of fields <NAME:LENGTH>DATA or <NAME:LENGTH:TYPE>DATA, each
// record ending in <EOR>.  Names in any case; LENGTH counts the bytes of
// DATA, which may hold any byte, "<" included.  Text between fields is kept
// as it stands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "calc/point.h"

// One field of a record: offsets into the log.
struct AdifField {
  std::size_t tagStart = 0;   // the "<"
  std::size_t dataStart = 0;  // just after the ">"
  std::size_t dataLength = 0;
  std::string_view name;  // as written
  std::string_view type;  // the type indicator, empty when none
};

// One record: its bytes run from start (just after the previous <EOR> or
// <EOH>, or the start of the log) to the end of its <EOR> tag.
struct AdifRecord {
  std::size_t start = 0;
  std::size_t eorStart = 0;
  std::size_t eorEnd = 0;
  std::string_view eorName;  // "EOR" as written (its case)
  std::vector<AdifField> fields;
};

// Why a log could not be read: the record it happened in (0: the header)
// and the byte offset (from 0) of the tag at fault.
struct AdifFault {
  long record = 0;
  std::size_t offset = 0;
  std::string what;
};

// Reads the log record by record, handing each to the visitor as soon as
// its <EOR> is read.  The header ends at the first <EOH> met before any
// <EOR>; fields before it are the header's.  False with fault filled for a
// malformed log:
//   * a tag never closed ("<" with no ">" before the next "<" or the end);
//   * a bad length (no digits, other characters, or too large);
//   * a field cut off by the end of the log;
//   * a tag without a length other than <EOH> and <EOR>, a tag without a
//     name, an <EOH> after the first record;
//   * fields after the last <EOR> (a record never ended).
// headerEnd is the offset just after <EOH>, or 0 without a header.
template <class Visitor>
bool ReadAdif(std::string_view log, Visitor&& visit, std::size_t& headerEnd, AdifFault& fault);

// The settings of --adif.
struct AdifSettings {
  bool exact = false;               // the exact geodesic
  bool replace = false;             // recompute a DISTANCE already there
  const CalcPoint* home = nullptr;  // stands in for a missing MY_GRIDSQUARE
};

struct AdifSummary {
  long records = 0;
  long written = 0;       // distances set
  long keptDistance = 0;  // had a DISTANCE, no --replace
  long noGrid = 0;        // no GRIDSQUARE, or an empty one
  long badGrid = 0;       // a GRIDSQUARE that is not a 4, 6 or 8-character square
  long noMyGrid = 0;      // no MY_GRIDSQUARE, and no --home
  long badMyGrid = 0;     // a MY_GRIDSQUARE that is not a square
};

// The log with each record's DISTANCE (kilometres, 3 decimals) set from its
// MY_GRIDSQUARE (or the home station) to its GRIDSQUARE; every other byte as
// it was.  A record without DISTANCE gets "<DISTANCE:n>km " just before its
// <EOR> (the tag in lower case when the <EOR> is); with replace a DISTANCE
// already there is rewritten in place, its name and type kept.  The grids
// are read with surrounding blanks trimmed.
// False for a malformed log: fault is filled and out is left empty.
bool FillDistances(std::string_view log, const AdifSettings& settings, std::string& out, AdifSummary& summary,
                   AdifFault& fault);

// "12 records read, 10 distances written, 2 skipped (1 without GRIDSQUARE,
// 1 with a DISTANCE already)".
std::string SummaryText(const AdifSummary& summary);
// "record 3, byte offset 118: a field cut off by the end of the file".
std::string FaultText(const AdifFault& fault);

#include "calc/adif_read.h"
