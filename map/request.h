// What a map is asked to show, as tavo-calc fills it in and the map's
// module reads it: the centre, the targets and their labels, the page, the
// options and where the map goes.  No drawing library is seen here, so that
// tavo-calc builds its request without cairo's headers; map/map.h draws it.
//
// MapFormatOfPath(path): the format its extension names (".png", ".svg",
//   ".pdf", in any case), or MapFormat::None for any other name (no
//   extension, ".PNG.bak", a bare ".png").
//
// MapRingStepKm(radiusKm, miles): the rings' spacing of a map out to
//   radiusKm (0: the whole earth, out to the antipode): 2,500 km (1,500
//   statute miles with miles) for the whole earth, else the smallest of
//   RingStepsKm (RingStepsMiles) that puts at most MostRings rings within
//   the radius, or the largest of them.  In km either way.
// MapAutoRadiusKm(distances, miles, held): the radius of --radius auto: the
//   smallest radius, a whole number of its own ring spacings (in the map's
//   unit), that holds at least AutoRadiusShare of the weight of distances
//   (km, each with its weight: a log's square, its contacts); held gets the
//   share it does hold.  0, the whole earth, when that radius would reach
//   past AutoRadiusLargestKm, or for no distances at all (held 1).
//
// ParseUtcTime(text, seconds): the time of --time, seconds since
//   1970-01-01T00:00:00Z: only "YYYY-MM-DDTHH:MM:SSZ" or "YYYY-MM-DDTHH:MMZ"
//   (UTC, the letters T and Z in either case), a real date of the years
//   MinimumUtcYear to MaximumUtcYear, hours 00-23, minutes and seconds
//   00-59 (no leap second).  False for anything else: another zone or
//   offset, a missing Z, a space for the T, fractions of a second.
// UtcTimeText(seconds): "2024-03-20 12:00 UTC", to the minute (truncated).
//
// MapFunctions, MapModuleEntry: the map's module (tavo-calc-map.so, loaded
//   by calc/map_module.h) exports one function of that name, of no
//   arguments, which returns its MapFunctions.  Its writeMap tells in a
//   MapResult the labels it left out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/output_file.h"

struct MapTarget {
  double lat = 0;  // degrees, north positive
  double lon = 0;  // degrees, EAST positive
  // The label: the name (any script), then the detail after two blanks.
  // The name is set apart for the bidirectional algorithm, so that a name
  // in Hebrew or Arabic keeps the numbers after it on its right.  An empty
  // name: a dot without a label.
  std::string name;
  std::string detail;
  // How many contacts the dot stands for (a log's square: its contacts),
  // as the count beside the rim's marks gives them.
  long count = 1;
  // The dot's colour and shape: a band's index in ADIF's order
  // (adif/bands.h; MapBandColours of them), each band its own on every map,
  // or the map's red for -1.  moreColours: the other bands worked in the
  // same square; each band gets a dot of its own, the dots set around the
  // point (map/marks.h).  The lines take colour.
  int colour = -1;
  std::vector<int> moreColours = {};
  // The lines drawn to it, when the request draws lines: the short path
  // (straight from the centre), and the long path, the geodesic that leaves
  // the centre on longAzimuth (degrees) and runs longKm to the target.
  bool shortPath = true;
  bool longPath = false;
  double longAzimuth = 0, longKm = 0;
};

// A line of the legend under the map: a dot of the colour, then the text.
// count: the contacts of that colour; the colours with fewer are drawn
// over those with more, so that a rare band is never buried.
struct MapLegendEntry {
  std::string text;
  int colour = 0;
  long count = 0;
};

// The colours of MapTarget::colour: ADIF's 33 bands, then "other" and no
// band (adif/bands.h's AdifOtherBand and AdifNoBand).
inline constexpr int MapBandColours = 35;

enum class MapFormat { None, Png, Svg, Pdf };

// The paper of a PDF or SVG map, portrait.
enum class MapPaper { A4, Letter, A3, A2 };

struct MapRequest {
  double centreLat = 0;    // degrees, north positive
  double centreLon = 0;    // degrees, EAST positive
  std::string centreGrid;  // the centre's grid square as shown, for the title
  std::vector<MapTarget> targets;
  double size = 0;                     // PNG: pixels square; 0: the default
  MapPaper paper = MapPaper::A4;       // SVG and PDF
  bool miles = false;                  // rings in statute miles instead of kilometres
  bool borders = true;                 // the countries' borders
  bool fields = false;                 // the Maidenhead fields (20 by 10 degrees), lettered
  std::string title;                   // replaces the default title when not empty
  bool lines = true;                   // a line from the centre to each target
  std::vector<MapLegendEntry> legend;  // under the map, top to bottom
  std::string path;                    // the file to replace, when output names nothing
  OutputFile output;                   // where the map goes (ResolveOutput), when its name is set
  MapFormat format = MapFormat::None;  // None: from the name's extension
  // Told the share of the labels placed as the map is drawn (0 to 1), for
  // a map that takes long; nullptr: nothing is told.
  void (*progress)(double share) = nullptr;
  // The map out to radiusKm from the centre, the targets beyond it marked
  // on the rim at their bearing; 0: the whole earth, out to the antipode.
  double radiusKm = 0;
  // The night side shaded, the civil twilight band and the terminator,
  // for the Unix time greylineTime (seconds, UTC).
  bool greyline = false;
  long long greylineTime = 0;
};

// The radii a near map may have, km: below 10 km no square is told from
// its neighbour, and 20,000 km is within 4 km of the antipode.
constexpr double MinimumMapRadiusKm = 10;
constexpr double MaximumMapRadiusKm = 20000;
// --radius auto holds this share of the weight (95 % of a log's contacts)
// and draws the whole earth past AutoRadiusLargestKm.
constexpr double AutoRadiusShare = 0.95;
constexpr double AutoRadiusLargestKm = 15000;
// The rings' spacings of a near map, smallest first, and how many rings at
// most it takes within its radius.
inline constexpr double RingStepsKm[] = {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 2500};
inline constexpr double RingStepsMiles[] = {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 1500};
constexpr int MostRings = 6;
// The years --time takes: the solar coordinates (map/sun.h) hold well
// within them.
constexpr int MinimumUtcYear = 1900;
constexpr int MaximumUtcYear = 2100;

// The sizes a map may have, pixels or points: below 100 nothing is legible,
// and 16384 pixels square is already a 1 GB image in memory.
constexpr double MinimumMapSize = 100;
constexpr double MaximumMapSize = 16384;

MapFormat MapFormatOfPath(std::string_view path);

// The format WriteMap draws request in: request.format, or the one the name
// of its output (or, when that names nothing, its path) gives; None for a
// name of no format.  A PNG map's width and height in whole pixels for
// request.size, as WriteMap takes it (default, raised, lowered, rounded).
// Here, so that tavo-calc reckons a map's memory (calc/map_memory.h)
// without loading the map's module.
inline constexpr double DefaultPngPixels = 1200;
MapFormat MapRequestFormat(const MapRequest& request);
long MapPngPixels(double size);
double MapRingStepKm(double radiusKm, bool miles);
struct MapDistance {
  double km = 0;
  long weight = 1;
};
double MapAutoRadiusKm(std::vector<MapDistance> distances, bool miles, double& held);
bool ParseUtcTime(std::string_view text, long long& seconds);
std::string UtcTimeText(long long seconds);

// What a map written holds that its caller tells: how many labels there
// was no room for, and their targets' names.
struct MapResult {
  int labelsDropped = 0;
  std::vector<std::string> labelsLeftOut;
};

// The map functions of map/map.h, as the module gives them: writeMap as
// WriteMap, result (when not null) filled in when it succeeds.
struct MapFunctions {
  std::string (*writeMap)(const MapRequest& request, MapResult* result);
};

// The name of the module's one entry: the only symbol the module exports
// (calc/map_module.ver).
inline constexpr const char* MapModuleEntry = "TavoMapFunctions";
