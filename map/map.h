// The great-circle map: an azimuthal equidistant map of the whole earth
// centred on one point, with the land, rings of distance, spokes of
// bearing, a title and labelled targets, written as PNG, SVG or PDF.
//
// What a map is asked to show is map/request.h's MapRequest.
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

#include <string>
#include <string_view>
#include <vector>

#include <cairo.h>

#include "map/request.h"

// What a drawing put on the page, for the SVG's text layer, the tests and
// the command's summary.
enum class MapTextKind { Title, Subtitle, RingLabel, SpokeLabel, FieldLabel, TargetLabel, Footer, RimCount };
struct MapText {
  MapTextKind kind;
  std::string text;
  double x0, y0, x1, y1;  // the text's box, device units, y downwards
  double baseline;        // of its first line
  double fontSize;
};
// A target's mark as drawn: its centre, its colour (MapTarget::colour)
// and its shape (map/marks.h's MarkShape), in the order drawn.
struct MapMark {
  double x, y;
  int colour, shape;
};
struct MapDrawing {
  std::vector<MapText> texts;
  std::vector<MapMark> marks;
  bool shapes = false;    // the bands' shapes drawn, not disks alone
  double centreMark = 0;  // the dot radius the station's own mark is drawn for
  int labelsDropped = 0;  // labels there was no room for
  int dots = 0;           // distinct targets drawn
  long beyondRim = 0;     // a near map's contacts beyond its rim, marked on it
  // The names of the targets whose labels there was no room for, in order.
  std::vector<std::string> labelsLeftOut;
};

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
