// One record of an ADIF log as tavo-calc judges it: the few fields that a
// distance, a listing, a table by band and the log map are made of, each
// kept to a bound; the way its signal went (ANT_PATH); and why a record
// gets no distance, judged and worded here once for every output.
//
// ReadAdifRecord(reader, fields, record)
//   Reads one unit of the log from the reader's place: a record, the
//   header, or the text after the last record, up to the token that ends
//   it, which it returns: Eor (a record), Eoh (the header), End or Fault
//   (reader.Fault() says why).  A length-less tag between records passes.
//   The first field of each name counts; later ones of the same name pass
//   by.  record is emptied first, its strings keeping their room, so that
//   reading record after record into one AdifRecord allocates nothing once
//   its values have grown: the fill of a log reads millions.
//
// JudgeAdifRecord(record, keepDistance, from, path, contactElsewhere)
//   The first reason, in AdifSkip's order, why the record gets no
//   distance, or AdifSkip::None with path set.  The squares are judged as
//   text (IsAdifLocator); decoding them is the caller's.  With
//   contactElsewhere the caller has a point for the contact (its call's
//   entity) and GRIDSQUARE is not judged.
//
// AdifSkipReason(skip), AdifSkipCountsText(counts)
//   The reason as a row or a line gives it ("GRIDSQUARE not a valid
//   locator"), and the counts of a run as a summary gives them ("1 without
//   GRIDSQUARE, 2 with a GRIDSQUARE that is not a valid locator"; "" for no
//   skip), both from one table of words.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "adif/adif.h"
#include "adif/reader.h"

// The bound on each value a record is judged or listed by: a longer one is
// no locator, band or path.
inline constexpr std::size_t AdifValueBytes = 64;

// One value of a record: its field's data, leading and trailing blanks,
// tabs and line ends trimmed, at most AdifValueBytes of it kept; cut tells
// that more than blanks was dropped.
struct AdifValue {
  std::string text;
  bool cut = false;
  // No field of the name, or one that holds only blanks.
  bool Empty() const { return text.empty() && !cut; }
  // A locator as ADIF defines one (IsAdifLocator), not cut.
  bool Locator() const { return !cut && IsAdifLocator(text); }
};

// The values ReadAdifRecord keeps besides GRIDSQUARE, MY_GRIDSQUARE,
// ANT_PATH and CALL, which it always keeps: each command asks for what it
// shows.
struct AdifFields {
  bool band = false;      // BAND
  bool mode = false;      // MODE
  bool when = false;      // QSO_DATE and TIME_ON
  bool distance = false;  // DISTANCE: whether one holds a number, and where they lie
};

struct AdifRecord {
  long number = 0;  // the record's place in the log, 1 for the first
  AdifValue call, date, time, band, mode, grid, myGrid, antPath;
  // The DISTANCE fields (with AdifFields::distance): how many, and whether
  // one holds a number (digits with at most one decimal point, blanks and
  // line ends around them, of any length).
  int distanceFields = 0;
  bool distanceNumber = false;
  // Where the first MaxSpans DISTANCE fields and the record's <EOR> lie in
  // the log, so that a record the reader still holds is copied from there.
  struct Span {
    std::uint64_t start = 0, end = 0;  // the "<" of the tag, the end of the data
  };
  static constexpr int MaxSpans = 8;
  std::array<Span, MaxSpans> distances{};
  std::uint64_t eorStart = 0;  // the "<" of the <EOR>
  std::uint64_t end = 0;       // just past the token that ends the unit
};

AdifToken ReadAdifRecord(AdifReader& reader, const AdifFields& fields, AdifRecord& record);

// The way a record's signal went, from its ANT_PATH, in the order of the
// letters S, L, G, O (the table of ReadAdifPath and AdifPathLetter).
enum class AdifPath {
  Short,     // S, or no ANT_PATH
  Long,      // L: the long path's distance
  Grayline,  // G: the short path's
  Other,     // O: the short path's
};

// The path of an ANT_PATH: S (or none), L, G or O in either case; false
// for anything else, a cut value included.
bool ReadAdifPath(const AdifValue& antPath, AdifPath& path);
// "S", "L", "G" or "O".
const char* AdifPathLetter(AdifPath path);

// Why a record gets no distance, in the order a record is judged.
enum class AdifSkip {
  None,
  KeptDistance,  // a DISTANCE that holds a number already, and it is kept
  NoGrid,        // no GRIDSQUARE, or an empty one
  BadGrid,       // a GRIDSQUARE that is not a valid locator
  NoMyGrid,      // no MY_GRIDSQUARE, and nothing stands in for it
  BadMyGrid,     // a MY_GRIDSQUARE that is not a valid locator
  BadPath,       // an ANT_PATH other than S, L, G, O
};

// Where a record's distance is measured from.
enum class AdifFrom {
  Record,        // its MY_GRIDSQUARE: none is NoMyGrid
  RecordOrHome,  // its MY_GRIDSQUARE, or the home station when it has none
  Elsewhere,     // a point of the caller's (the log map's centre): MY_GRIDSQUARE not judged
};

// keepDistance: a DISTANCE that holds a number is kept (KeptDistance).
AdifSkip JudgeAdifRecord(const AdifRecord& record, bool keepDistance, AdifFrom from, AdifPath& path,
                         bool contactElsewhere = false);

const char* AdifSkipReason(AdifSkip skip);

// Records skipped, by reason.
struct AdifSkipCounts {
  long keptDistance = 0, noGrid = 0, badGrid = 0, noMyGrid = 0, badMyGrid = 0, badPath = 0;
};
// One more of skip (None counts nowhere).
void CountAdifSkip(AdifSkipCounts& counts, AdifSkip skip);
long AdifSkipped(const AdifSkipCounts& counts);
std::string AdifSkipCountsText(const AdifSkipCounts& counts);
