// The great-circle map: an azimuthal equidistant map of the whole earth
// centred on one point, with the land, rings of distance, spokes of
// bearing, a title and labelled targets, written as PNG, SVG or PDF.
//
// MapFormatOfPath(path): the format its extension names (".png", ".svg",
//   ".pdf", in any case), or MapFormat::None for any other name (no
//   extension, ".PNG.bak", a bare ".png").
//
// DefaultMapSize(format): 1200 (pixels) for PNG; the width of A4 paper in
//   points, 595.28, for SVG and PDF.  None: 0.
//
// WriteMap(request): draws the map and writes it to request.path.  Returns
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
//   refused ("Permission denied").
//   * size <= 0 takes DefaultMapSize; a size below MinimumMapSize is raised
//     to it and one above MaximumMapSize lowered to it (the caller is
//     expected to refuse both); a PNG's size is rounded to whole pixels.
//   * the centre and targets must have latitudes within +-90.  A target at
//     the centre is drawn there without a line.
//   * an empty title takes the default: centreGrid and the centre's
//     latitude and longitude ("FN31pr  41.7292°N 72.7083°W").
//   * a title wider than the map is set smaller to fit; bytes of the title
//     or the labels that are not well-formed UTF-8 are drawn as "?".
//   * an unknown extension gives a message (the caller is expected to have
//     refused it with MapFormatOfPath first).
//
// DrawMap(cr, request, size): the one drawing routine behind every format,
// on a cairo context of size x size units; exposed for tests and
// benchmarks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <cairo.h>

struct MapTarget {
  double lat = 0;  // degrees, north positive
  double lon = 0;  // degrees, EAST positive
  std::string label;
};

struct MapRequest {
  double centreLat = 0;    // degrees, north positive
  double centreLon = 0;    // degrees, EAST positive
  std::string centreGrid;  // the centre's grid square as shown, for the title
  std::vector<MapTarget> targets;
  double size = 0;
  bool miles = false;  // rings in statute miles instead of kilometres
  std::string title;   // replaces the default title when not empty
  std::string path;
};

enum class MapFormat { None, Png, Svg, Pdf };

// The sizes a map may have, pixels or points: below 100 nothing is legible,
// and 16384 pixels square is already a 1 GB image in memory.
constexpr double MinimumMapSize = 100;
constexpr double MaximumMapSize = 16384;

MapFormat MapFormatOfPath(std::string_view path);
double DefaultMapSize(MapFormat format);
std::string WriteMap(const MapRequest& request);
void DrawMap(cairo_t* cr, const MapRequest& request, double size);
