// The great-circle map: an azimuthal equidistant map of the whole earth
// centred on one point, with the land, rings of distance, spokes of
// bearing, a title and labelled targets, written as PNG, SVG or PDF.
//
// MapFormatOfPath(path): the format its extension names (".png", ".svg",
//   ".pdf", in any case), or MapFormat::None for any other name (no
//   extension, ".PNG.bak", a bare ".png").
//
// DefaultMapSize(format): 1200 (pixels) for PNG; the width of A4 paper in
//   points, 595.28, for SVG and PDF (whose page is request.paper's).
//   None: 0.
//
// WriteMap(request): draws the map and writes it to request.output, or,
//   when that names nothing, replaces the file request.path; the format is
//   request.format, or the one the name's extension gives.  Returns
//   the empty text on success, otherwise a one-line message that names the
//   file and the reason ("cannot write map /no/such/x.png: No such file or
//   directory"; a directory that takes no new file is named as the cause:
//   "cannot write map d/x.png: cannot create a temporary file in d:
//   Permission denied"; "in the current directory" for a name without a
//   directory).  The map replaces request.path by the one atomic
//   file replacement (text/replace_file.h): it is drawn into a new file
//   beside the target that takes its place only when complete, so a failed
//   or killed run leaves any earlier file of that name as it was and no
//   partial file behind; the new map keeps the old one's permission bits
//   (and owner, for root), and a read-only map, or a link to one, is
//   refused ("Permission denied").  An output that is not a regular file
//   (standard output, a FIFO, a device: text/output_file.h) is written as
//   it is.
//   * a PNG is a square of request.size pixels: size <= 0 takes
//     DefaultMapSize; a size below MinimumMapSize is raised to it and one
//     above MaximumMapSize lowered to it (the caller is expected to refuse
//     both); it is rounded to whole pixels.  An SVG or a PDF is a page of
//     request.paper, portrait (size is not used), the map centred with the
//     title above and the scale and credits below.
//   * the centre and targets must have latitudes within +-90.  A target at
//     the centre is drawn there without a line.
//   * an empty title takes the default: centreGrid and the centre's
//     latitude and longitude ("FN31pr  41.7292°N 72.7083°W"); a title of
//     the user's puts those on the line under it.  A newline in the title
//     breaks the line.
//   * a title wider than the map, or taller than its band, is set smaller
//     to fit; bytes of the title or the labels that are not well-formed
//     UTF-8 are drawn as "?".
//   * the targets' labels never overlap (labels.h); a point given twice is
//     drawn once, with its first label.  drawing, when not null, gets what
//     was drawn (MapDrawing).
//   * an unknown extension gives a message (the caller is expected to have
//     refused it with MapFormatOfPath first).
//
// MapRequestFormat(request): the format WriteMap draws request in:
//   request.format, or the one the name of its output (or, when that names
//   nothing, its path) gives; None for a name of no format.
//
// MapPngPixels(size): a PNG map's width and height in whole pixels for
//   request.size, as WriteMap takes it (default, raised, lowered, rounded).
//
// PaperSize(paper, width, height): the page in points (A4 595.28 x 841.89).
//
// DrawMap(cr, request, width, height, drawing): the one drawing routine
// behind every format, on a cairo context of width x height units (a square
// for PNG, the paper for SVG and PDF); what it drew goes to drawing when
// that is not null.  Exposed for tests and benchmarks.
//
// DrawMapLabels(cr, labels, width, height, drawing): target labels alone,
// each drawn as DrawMap draws a label on a map of width x height (its halo,
// then its text), with the top left of its text at (x, y) wherever that
// is: no placing, no dots, and labels may overlap.  What it drew is added to
// drawing when that is not null.  Exposed for the benchmark of drawing
// many labels, more than one map ever finds room for.
#pragma once

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <cairo.h>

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
  // The dot's colour: an entry of MapPalette (cycled), or the map's red
  // for -1.
  int colour = -1;
  // The lines drawn to it, when the request draws lines: the short path
  // (straight from the centre), and the long path, the geodesic that leaves
  // the centre on longAzimuth (degrees) and runs longKm to the target.
  bool shortPath = true;
  bool longPath = false;
  double longAzimuth = 0, longKm = 0;
};

// A line of the legend under the map: a dot of the colour, then the text.
struct MapLegendEntry {
  std::string text;
  int colour = 0;
};

// The number of colours of MapPalette; the colours are chosen to stay
// apart from each other, the land and the sea.
inline constexpr int MapPaletteSize = 10;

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

// What a drawing put on the page, for the SVG's text layer, the tests and
// the command's summary.
enum class MapTextKind { Title, Subtitle, RingLabel, SpokeLabel, FieldLabel, TargetLabel, Footer };
struct MapText {
  MapTextKind kind;
  std::string text;
  double x0, y0, x1, y1;  // the text's box, device units, y downwards
  double baseline;        // of its first line
  double fontSize;
};
struct MapDrawing {
  std::vector<MapText> texts;
  int labelsDropped = 0;  // labels there was no room for
  int dots = 0;           // distinct targets drawn
};

// The sizes a map may have, pixels or points: below 100 nothing is legible,
// and 16384 pixels square is already a 1 GB image in memory.
constexpr double MinimumMapSize = 100;
constexpr double MaximumMapSize = 16384;

// Inline, so that tavo-calc checks a map's name without loading the map's
// module.
inline MapFormat MapFormatOfPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return MapFormat::None;
  const std::string_view extension = name.substr(dot + 1);
  auto is = [extension](std::string_view lower) {
    if (extension.size() != lower.size()) return false;
    for (std::size_t i = 0; i < lower.size(); ++i) {
      const char c = extension[i];
      if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lower[i]) return false;
    }
    return true;
  };
  if (is("png")) return MapFormat::Png;
  if (is("svg")) return MapFormat::Svg;
  if (is("pdf")) return MapFormat::Pdf;
  return MapFormat::None;
}
// Inline too, so that tavo-calc reckons a map's memory (calc/map_memory.h)
// without loading the map's module.
inline constexpr double DefaultPngPixels = 1200;
inline MapFormat MapRequestFormat(const MapRequest& request) {
  if (request.format != MapFormat::None) return request.format;
  return MapFormatOfPath(request.output.name.empty() ? request.path : request.output.name);
}
inline long MapPngPixels(double size) {
  const double pixels = size > 0 ? size : DefaultPngPixels;
  return std::lround(pixels < MinimumMapSize   ? MinimumMapSize
                     : pixels > MaximumMapSize ? MaximumMapSize
                                               : pixels);
}
double DefaultMapSize(MapFormat format);
std::string WriteMap(const MapRequest& request, MapDrawing* drawing = nullptr);
void PaperSize(MapPaper paper, double& width, double& height);
void DrawMap(cairo_t* cr, const MapRequest& request, double width, double height,
             MapDrawing* drawing = nullptr);
// A label for DrawMapLabels: the target's, its text's top left at (x, y)
// (as MapText's x0, y0).
struct MapLabelAt {
  const MapTarget* target = nullptr;
  double x = 0, y = 0;
};
void DrawMapLabels(cairo_t* cr, const std::vector<MapLabelAt>& labels, double width, double height,
                   MapDrawing* drawing = nullptr);
