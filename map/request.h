// What a map is asked to show, as tavo-calc fills it in and the map's
// module reads it: the centre, the targets and their labels, the page, the
// options and where the map goes.  No drawing library is seen here, so that
// tavo-calc builds its request without cairo's headers; map/map.h draws it.
//
// MapFormatOfPath(path): the format its extension names (".png", ".svg",
//   ".pdf", in any case), or MapFormat::None for any other name (no
//   extension, ".PNG.bak", a bare ".png").
//
// MapFunctions, MapModuleEntry: the map's module (tavo-calc-map.so, loaded
//   by calc/map_module.h) exports one function of that name, of no
//   arguments, which returns its MapFunctions.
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
};

// The sizes a map may have, pixels or points: below 100 nothing is legible,
// and 16384 pixels square is already a 1 GB image in memory.
constexpr double MinimumMapSize = 100;
constexpr double MaximumMapSize = 16384;

MapFormat MapFormatOfPath(std::string_view path);

// The map functions of map/map.h, as the module gives them.
struct MapFunctions {
  std::string (*writeMap)(const MapRequest& request);
};

// The name of the module's one entry: the only symbol the module exports
// (calc/map_module.ver).
inline constexpr const char* MapModuleEntry = "TavoMapFunctions";
