// tavo-calc --map FILE --adif LOG: a log's contacts on the great-circle
// map, one dot for each distinct GRIDSQUARE.
//
// ReadLogContacts(source, squares, contacts, fault, readFailed)
//   Reads the log once through the streaming reader (adif/reader.h): for
//   each record its GRIDSQUARE, MY_GRIDSQUARE, BAND, ANT_PATH and CALL
//   (adif/record.h).  A record counts as a contact when its GRIDSQUARE is
//   a locator (IsAdifLocator) and its ANT_PATH is S, L, G, O or absent; the
//   others are skipped and counted by reason (JudgeAdifRecord, its
//   MY_GRIDSQUARE not judged).  Squares are told apart by their
//   point (FN31 and fn31 are one square; FN31 and FN31pr are two).  False
//   with fault (and readFailed for a failed read) for a log that cannot be
//   read.
//
// LogMapCentre(contacts, from, centre, error)
//   The map's centre: from when given (FROM, or the station with --home);
//   else the log's MY_GRIDSQUARE when every record that has a valid one
//   agrees.  False with error when the log has none ("the log gives no
//   MY_GRIDSQUARE: name FROM or use --home") or several (the squares listed,
//   at most 8 and a count of the rest, and FROM asked for).
//
// BuildLogMapRequest(contacts, centre, options, request, summary)
//   One target per square, farthest first, in the colour of each band
//   worked there (MapTarget::colour the lowest, moreColours the others;
//   the colour is the band's index, the same on every map), with a legend
//   of every band present, in the order of the spectrum, each with its
//   count of contacts ("20m  1204"); with options.paths the great-circle line to each,
//   and for a square worked on the long path (ANT_PATH L) the long path as
//   well.  Labels go to the farthest squares first (the best DX is the
//   first): options.labels of them, all of them (LogLabelsAll), none (0),
//   or by default the LogLabelsOffered farthest, each drawn where it finds
//   room.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "adif/bands.h"
#include "adif/record.h"
#include "calc/point.h"
#include "map/request.h"

inline constexpr int LogLabelsDefault = -1;
inline constexpr int LogLabelsAll = -2;
inline constexpr int LogLabelsOffered = 200;

struct LogSquare {
  CalcPoint point;
  std::size_t band = 0;            // the lowest band's index (AdifBandIndex)
  std::vector<std::size_t> bands;  // every band worked there, in band order
  long contacts = 0;
  bool shortPath = false, longPath = false;
  std::string call;  // of its first contact
};

// The records read, the contacts drawn, the records skipped by reason
// (AdifSkipCounts: noGrid, badGrid, badPath), the contacts on the long path.
struct LogContacts : AdifSkipCounts {
  long records = 0, contacts = 0, longPath = 0;
  std::array<long, AdifNoBand + 1> bandContacts{};  // the contacts drawn on each band
  std::vector<LogSquare> squares;                   // in the order first met
  std::vector<std::string> myGrids;                 // the distinct valid MY_GRIDSQUAREs, as first written
};

struct LogMapOptions {
  bool exact = false;
  bool miles = false;
  bool paths = false;
  int labels = LogLabelsDefault;
};

struct LogMapSummary : AdifSkipCounts {
  long records = 0, contacts = 0, squares = 0, longPath = 0;
  bool best = false;  // the farthest contact
  std::string bestCall, bestGrid;
  long double bestKm = 0;
};

bool ReadLogContacts(AdifSource& source, SquareCompletion squares, LogContacts& contacts, AdifFault& fault,
                     bool& readFailed);
bool LogMapCentre(const LogContacts& contacts, const CalcPoint* from, CalcPoint& centre, std::string& error,
                  SquareCompletion squares = SquareCompletion::Centre);
void BuildLogMapRequest(const LogContacts& contacts, const CalcPoint& centre, const LogMapOptions& options,
                        MapRequest& request, LogMapSummary& summary);

// "1200 records read, 1180 contacts drawn in 412 squares, 20 skipped (12
// without GRIDSQUARE, 8 with a GRIDSQUARE that is not a valid locator); 3
// on the long path; best DX JA1XX in PM95 at 10867 km".
std::string LogMapSummaryText(const LogMapSummary& summary);
