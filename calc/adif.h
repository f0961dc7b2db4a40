// tavo-calc --adif: an ADIF log (adif/reader.h) with each record's DISTANCE
// filled in from its squares, a listing of its records, or a table by band.
//
// Memory does not grow with the log: the log is read twice through the
// streaming reader, first to check it whole (a malformed log writes
// nothing), then record by record to write it out.  Each record is read
// twice in that second pass, once for the few fields it is judged by (each
// kept to a bound, AdifValueBytes) and once to copy it out; its bytes go
// out as they come.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "adif/reader.h"
#include "calc/point.h"
#include "calc/output.h"

// The settings of --adif.
struct AdifSettings {
  bool exact = false;               // the exact geodesic for the short path
  bool replace = false;             // recompute a DISTANCE already there
  const CalcPoint* home = nullptr;  // stands in for a missing MY_GRIDSQUARE
  SquareCompletion squares = SquareCompletion::Centre;
  // --verbose: called once for every record skipped, with its line
  // (without a line end; AdifSkipLine).
  std::function<void(const std::string&)> skipped;
  // The reader's buffer.  A record it holds whole is copied from there; one
  // that runs across its end is read again (tests make it small to take
  // that way).
  std::size_t bufferBytes = 1 << 16;
};

// The way a record's signal went, from its ANT_PATH.
enum class AdifPath {
  Short,     // S, or no ANT_PATH
  Long,      // L: the long path's distance
  Grayline,  // G: the short path's
  Other,     // O: the short path's
};

// Why a record got no distance.
enum class AdifSkip {
  None,
  KeptDistance,  // a DISTANCE that holds a number already, no --replace
  NoGrid,        // no GRIDSQUARE, or an empty one
  BadGrid,       // a GRIDSQUARE that is not a valid locator
  NoMyGrid,      // no MY_GRIDSQUARE, and no --home
  BadMyGrid,     // a MY_GRIDSQUARE that is not a valid locator
  BadPath,       // an ANT_PATH other than S, L, G, O
};

// "no GRIDSQUARE", "GRIDSQUARE not a valid locator" ...
const char* AdifSkipReason(AdifSkip skip);

// The farthest contact of those given a distance, by the short path's
// length (the station's distance, also for a contact on the long path).
struct AdifBestDx {
  bool any = false;
  long double km = 0;
  std::string call, grid;  // as the record gives them
};

struct AdifSummary {
  long records = 0;
  long written = 0;  // distances set (listed, for a listing)
  long keptDistance = 0, noGrid = 0, badGrid = 0, noMyGrid = 0, badMyGrid = 0, badPath = 0;
  long longPath = 0;   // of written: ANT_PATH L
  long grayline = 0;   // of written: ANT_PATH G, the short path
  long otherPath = 0;  // of written: ANT_PATH O, the short path
  AdifBestDx best;
};

// The bound on each value a record is judged or listed by.
inline constexpr std::size_t AdifValueBytes = 64;

// The first pass: true when the whole log reads.  False with fault filled
// when it is malformed, or when a read failed (readFailed, fault.what the
// reason).
bool CheckAdif(AdifSource& source, AdifFault& fault, bool& readFailed);

// The second pass: the log to out, with each record's DISTANCE (kilometres,
// 3 decimals) set from its MY_GRIDSQUARE (or the home station) to its
// GRIDSQUARE, via the path of its ANT_PATH; every other byte as it was.
//   * a record with a DISTANCE that holds a number (digits with at most
//     one decimal point, blanks and line ends around them) keeps it, unless
//     replace; with replace every DISTANCE field of the record is rewritten
//     in place, its name and type kept;
//   * a record whose DISTANCE fields hold no number (<DISTANCE:0>, only
//     blanks, or anything else: "abc", "-5", "1e3") gets them filled in
//     place, counted with the distances written;
//   * a record without DISTANCE gets "<DISTANCE:n>km " just before its
//     <EOR> (the tag in lower case when the <EOR> is).
// The squares are read with surrounding blanks trimmed and must be
// locators as ADIF defines them (IsAdifLocator).
// False as CheckAdif (which should have passed first).
bool FillDistances(AdifSource& source, const AdifSettings& settings, AdifSink& out, AdifSummary& summary,
                   AdifFault& fault, bool& readFailed);

// --adif --tsv: one row per record instead of the log, the columns of
// AdifListHeader; a record that cannot be computed gets empty distance and
// bearing columns and its reason in the last.  A DISTANCE in the record
// plays no part.  Tabs and line ends in a value become blanks.
inline constexpr std::string_view AdifListHeader =
    "call\tqso_date\ttime_on\tband\tmode\tmy_gridsquare\tgridsquare\tpath\tdistance_km\tdistance_mi\t"
    "true_bearing\treverse_bearing\tproblem";
bool ListAdif(AdifSource& source, const AdifSettings& settings, bool header, AdifSink& out,
              AdifSummary& summary, AdifFault& fault, bool& readFailed);

// --adif --stats: a table by band (ADIF's band names, in the order of the
// spectrum; "other" for any other, "none" for a record without BAND):
// records, distances, distinct 4-character squares worked, and the best DX
// with its call.  A DISTANCE in the record plays no part.
inline constexpr std::string_view AdifStatsHeader = "band\trecords\tdistances\tsquares\tbest_km\tbest_call";
bool AdifStats(AdifSource& source, const AdifSettings& settings, bool header, AdifSink& out,
               AdifSummary& summary, AdifFault& fault, bool& readFailed);

// Check and fill a log held in memory, for tests: false for a malformed
// log, with out left empty.
bool FillDistances(std::string_view log, const AdifSettings& settings, std::string& out, AdifSummary& summary,
                   AdifFault& fault);

// ADIF's bands in the order of the spectrum: the index of a BAND (any
// case; 0 for 2190m up to 32 for submm), AdifOtherBand for a name not
// among them, AdifNoBand for an empty one; and the name of an index
// ("other", "none" for those two).
inline constexpr std::size_t AdifOtherBand = 33, AdifNoBand = 34;
std::size_t AdifBandIndex(std::string_view band);
std::string_view AdifBandName(std::size_t index);

// "12 records read, 10 distances written, 2 skipped (1 without GRIDSQUARE,
// 1 with a DISTANCE already); 1 on the long path; best DX JA1XX in PM95 at
// 10867.302 km".
std::string SummaryText(const AdifSummary& summary);
