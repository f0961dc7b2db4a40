// The command line of tavo-calc.
#pragma once

#include <string>
#include <vector>

#include "calc/beam_chart.h"
#include "calc/point.h"
#include "map/request.h"

enum class CalcMode {
  Pair,          // FROM TO, or --home TO
  Point,         // POINT
  Batch,         // -
  Adif,          // --adif [FILE|-]
  Map,           // --map FILE FROM [TO ...], or --map FILE --home [TO ...]
  MapLog,        // --map FILE --adif LOG [FROM | --home]
  Calls,         // --call CALL [CALL ...]
  CallBatch,     // --call -
  BeamChart,     // --beam-chart
  MapBeamChart,  // --map FILE --beam-chart (--home | --from POINT): the prefix map
  Help,          // -h, --help
  Version,       // --version
};

struct CalcOptions {
  CalcMode mode = CalcMode::Pair;
  bool home = false;
  std::string from;  // --from POINT: the station instead of TAVO.DAT's (home is then true)
  bool tsv = false;
  bool header = false;
  bool exact = false;
  bool replace = false;
  bool adif = false;
  bool ll = false;                   // --ll: 4-character squares completed with LL, as tavo does
  bool longPath = false;             // --long-path: the long path between two points (also for --rotate)
  bool inPlace = false;              // --in-place: --adif rewrites its log FILE
  std::string output;                // -o FILE: --adif writes FILE ("-": standard output)
  bool stats = false;                // --stats: --adif writes a table by band
  bool verbose = false;              // --verbose: --adif names each record skipped
  int jobs = 1;                      // --jobs N: threads for the lines of -
  bool call = false;                 // --call: the words are calls
  bool beamChart = false;            // --beam-chart
  BeamSort sort = BeamSort::Prefix;  // --sort prefix|bearing|distance, for --beam-chart
  std::string cty;                   // --cty FILE: the country file
  bool byCall = false;               // --by-call: --adif takes a record's CALL where it has no square
  std::vector<std::string> words;    // the points, or the ADIF file
  // --map FILE and the options that go with it.
  std::string map;                        // the map's file ("-": standard output)
  MapFormat mapFormat = MapFormat::None;  // --format, else the map's extension
  double mapSize = 0;                     // --size N; 0: the format's default
  bool miles = false;                     // --miles
  std::string title;                      // --title TEXT; empty: the default title
  bool paths = false;                     // --paths: a log's great-circle lines
  int labels = -1;                        // --labels all|none|N: -2 all, 0 none, -1 the default
  bool borders = true;                    // --no-borders: none
  bool fields = false;                    // --grid: the Maidenhead fields
  MapPaper paper = MapPaper::A4;          // --paper a4|letter|a3|a2, for SVG and PDF
  double radiusKm = 0;                    // --radius KM (miles with --miles); 0: the whole earth
  bool radiusAuto = false;                // --radius auto: MapAutoRadiusKm of the targets
  bool greyline = false;                  // --greyline
  bool timeGiven = false;                 // --time TIME: the greyline's moment, else now
  long long time = 0;                     // --time's, Unix seconds
  // --rotate [HOST[:PORT]] and the options that go with it.
  bool rotate = false;
  std::string rotator;   // HOST[:PORT] as given; empty: rotctld's default
  bool wait = false;     // --wait: follow the turn to its end
  double tolerance = 1;  // --tolerance DEGREES
  double timeout = 120;  // --timeout SECONDS

  SquareCompletion Squares() const { return ll ? SquareCompletion::TavoLL : SquareCompletion::Centre; }
};

// Reads the arguments after the program's name.  Options may stand before,
// between or after the points; "--" ends them.  A word that starts with "-"
// and a digit or a point (-33.87,151.21) is a point, "-" alone is standard
// input.  --header implies --tsv.  False with a one-line message in error
// for an unknown option, a missing or surplus argument, or options that do
// not go together; the caller shows the usage and exits with status 2.
// --rotate takes its HOST[:PORT] as --rotate=HOST[:PORT], or as the word
// right after it when that word is one more than the points the request
// needs (tavo-calc --rotate shack:4533 FN31pr JO01aa).
bool ParseCommandLine(int argc, const char* const* argv, CalcOptions& options, std::string& error);

// The synopsis lines, and the whole --help text.
extern const char* const UsageText;
extern const char* const HelpText;
