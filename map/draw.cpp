// Drawing the map with cairo, and writing it as PNG, SVG or PDF.
#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "coords/degrees.h"
#include "geodesy/ellipsoid.h"
#include "map/labels.h"
#include "map/land.h"
#include "map/map.h"
#include "map/projection.h"
#include "text/escape.h"
#include "text/replace_file.h"

namespace {

constexpr double FullCircle = static_cast<double>(TwoPi);  // radians
constexpr double A4WidthPoints = 595.27559;                // 210 mm at 72 points an inch
constexpr double PngDefaultPixels = 1200;

// Rings every RingStepKm (or RingStepMiles), those closer to the outer
// circle than RingGapFraction of its radius left out (20,000 km would
// otherwise lie on it); bearing spokes every SpokeStep degrees, labelled
// every SpokeLabelStep.
constexpr double RingStepKm = 2500;
constexpr double RingStepMiles = 1500;
constexpr double RingGapFraction = 0.02;
constexpr int SpokeStep = 15;
constexpr int SpokeLabelStep = 30;
// The ring labels sit on this bearing, between two spokes.
constexpr double RingLabelBearing = 7.5;

// Layout, in fractions of the map's size.
constexpr double CircleCentreY = 0.535;
constexpr double CircleRadius = 0.41;
constexpr double TitleBaseline = 0.043;
constexpr double SubtitleBaseline = 0.070;
constexpr double TitleFont = 0.030;
constexpr double TitleWidth = 0.94;
constexpr double SubtitleFont = 0.017;
constexpr double SpokeLabelFont = 0.017;
constexpr double SpokeLabelGap = 0.022;
constexpr double RingLabelFont = 0.0135;
constexpr double TargetLabelFont = 0.0155;
constexpr double TargetDot = 0.0045;
constexpr double LabelGap = 0.008;

// Shades: readable in black and white.
struct Shade {
  double r, g, b;
};
constexpr Shade Paper{1, 1, 1};
constexpr Shade Sea{0.92, 0.95, 0.98};
constexpr Shade Land{0.76, 0.76, 0.74};
constexpr Shade Coast{0.45, 0.45, 0.43};
constexpr Shade Grid{0.38, 0.42, 0.48};
constexpr Shade Ink{0.05, 0.05, 0.08};
constexpr Shade TargetInk{0.70, 0.05, 0.05};

void SetShade(cairo_t* cr, Shade s) { cairo_set_source_rgb(cr, s.r, s.g, s.b); }

struct Layout {
  double size;
  double cx, cy, radius;
  // Device position of a plane point (radius 1 = the outer circle).
  double X(PlanePoint p) const { return cx + p.x * radius; }
  double Y(PlanePoint p) const { return cy - p.y * radius; }
};

void AddPath(cairo_t* cr, const Layout& layout, const PlanePath& path, bool close) {
  if (path.empty()) return;
  cairo_move_to(cr, layout.X(path[0]), layout.Y(path[0]));
  for (std::size_t i = 1; i < path.size(); ++i) cairo_line_to(cr, layout.X(path[i]), layout.Y(path[i]));
  if (close) cairo_close_path(cr);
}

void SelectFont(cairo_t* cr, double size, bool bold) {
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

// Text with its left end of baseline at (x, y), over a paper-coloured halo
// so that it stays readable on land and lines.
void HaloText(cairo_t* cr, double x, double y, const std::string& text, double halo, Shade ink) {
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, text.c_str());
  SetShade(cr, Paper);
  cairo_set_line_width(cr, halo);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  SetShade(cr, ink);
  cairo_fill(cr);
}

// Text centred on (x, y), horizontally and on the height of its ink;
// returns the box it covers.
Box CentredText(cairo_t* cr, double x, double y, const std::string& text, double halo, Shade ink) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  HaloText(cr, x - e.x_bearing - e.width / 2, y - e.y_bearing - e.height / 2, text, halo, ink);
  return Box{x - e.width / 2 - halo, y - e.height / 2 - halo, x + e.width / 2 + halo,
             y + e.height / 2 + halo};
}

// The text with every byte that is not part of a well-formed UTF-8
// character replaced by "?": cairo draws nothing of a text that is not
// UTF-8, and the title and labels come from the command line.
std::string DrawableText(const std::string& text) { return ReplaceMalformedUtf8(text, '?'); }

std::string DegreesText(double value, char positive, char negative) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f%s%c", std::fabs(value), DegreeSignUtf8,
                value < 0 ? negative : positive);
  return text;
}

std::string DefaultTitle(const MapRequest& request) {
  std::string title = request.centreGrid;
  if (!title.empty()) title += "   ";
  return title + DegreesText(request.centreLat, 'N', 'S') + "  " + DegreesText(request.centreLon, 'E', 'W');
}

// The title as drawn, and as the PDF's metadata gives it.
std::string MapTitle(const MapRequest& request) {
  return DrawableText(request.title.empty() ? DefaultTitle(request) : request.title);
}

void DrawLand(cairo_t* cr, const Layout& layout, GeoPoint centre) {
  ProjectedLand land;
  for (const LandPolygon& polygon : LandPolygons()) ProjectPolygon(centre, polygon.rings, land);
  cairo_save(cr);
  cairo_arc(cr, layout.cx, layout.cy, layout.radius, 0, FullCircle);
  cairo_clip(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  for (const PlanePath& path : land.fill) AddPath(cr, layout, path, true);
  SetShade(cr, Land);
  cairo_fill(cr);
  for (const PlanePath& path : land.coast) AddPath(cr, layout, path, false);
  SetShade(cr, Coast);
  cairo_set_line_width(cr, layout.size * 0.0007);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  cairo_restore(cr);
}

std::string RingText(int value, bool first, bool miles) {
  std::string digits = std::to_string(value);
  // Thousands separated by a comma: 12,500.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
    digits.insert(static_cast<std::size_t>(i), ",");
  return first ? digits + (miles ? " mi" : " km") : digits;
}

// A spoke's label: the compass point at the four quarters, else the bearing.
std::string SpokeText(int bearing) {
  switch (bearing) {
    case 0:
      return "N";
    case 90:
      return "E";
    case 180:
      return "S";
    case 270:
      return "W";
    default:
      return std::to_string(bearing);
  }
}

// Draws the rings and spokes; the boxes of their labels go to `labels`.
void DrawGrid(cairo_t* cr, const Layout& layout, bool miles, std::vector<Box>& labels) {
  const double line = layout.size * 0.0006;
  SetShade(cr, Grid);
  cairo_set_line_width(cr, line);
  // Spokes, from the first ring outwards so the centre stays clear.
  const double stepKm = miles ? RingStepMiles * static_cast<double>(KilometresPerMile) : RingStepKm;
  const double antipodeKm = AntipodeDistanceKm();
  for (int bearing = 0; bearing < 360; bearing += SpokeStep) {
    const PlanePoint inner = PlaneAtAzimuth(bearing, stepKm / antipodeKm * 0.25);
    const PlanePoint outer = PlaneAtAzimuth(bearing, 1);
    cairo_move_to(cr, layout.X(inner), layout.Y(inner));
    cairo_line_to(cr, layout.X(outer), layout.Y(outer));
  }
  cairo_stroke(cr);
  std::vector<double> rings;
  for (int k = 1; k * stepKm < antipodeKm * (1 - RingGapFraction); ++k) {
    const double rho = k * stepKm / antipodeKm;
    rings.push_back(rho);
    cairo_new_sub_path(cr);
    cairo_arc(cr, layout.cx, layout.cy, rho * layout.radius, 0, FullCircle);
  }
  cairo_stroke(cr);
  // The outer circle: the antipode.
  SetShade(cr, Ink);
  cairo_set_line_width(cr, layout.size * 0.0016);
  cairo_arc(cr, layout.cx, layout.cy, layout.radius, 0, FullCircle);
  cairo_stroke(cr);

  SelectFont(cr, layout.size * RingLabelFont, false);
  const double halo = layout.size * 0.004;
  for (std::size_t k = 0; k < rings.size(); ++k) {
    const int value = static_cast<int>(k + 1) * static_cast<int>(miles ? RingStepMiles : RingStepKm);
    const PlanePoint at = PlaneAtAzimuth(RingLabelBearing, rings[k]);
    labels.push_back(CentredText(cr, layout.X(at), layout.Y(at), RingText(value, k == 0, miles), halo, Grid));
  }
  SelectFont(cr, layout.size * SpokeLabelFont, true);
  const double labelRho = 1 + layout.size * SpokeLabelGap / layout.radius;
  for (int bearing = 0; bearing < 360; bearing += SpokeLabelStep) {
    const PlanePoint at = PlaneAtAzimuth(bearing, labelRho);
    labels.push_back(CentredText(cr, layout.X(at), layout.Y(at), SpokeText(bearing), 0, Ink));
  }
}

// Lines, dots and labels; the labels keep clear of `taken` and of each other.
void DrawTargets(cairo_t* cr, const Layout& layout, const MapRequest& request, std::vector<Box> taken) {
  const GeoPoint centre{request.centreLat, request.centreLon};
  std::vector<PlanePoint> dots;
  for (const MapTarget& target : request.targets)
    dots.push_back(ProjectPoint(centre, GeoPoint{target.lat, target.lon}));

  SetShade(cr, TargetInk);
  cairo_set_line_width(cr, layout.size * 0.0012);
  for (const PlanePoint& dot : dots) {
    cairo_move_to(cr, layout.cx, layout.cy);
    cairo_line_to(cr, layout.X(dot), layout.Y(dot));
  }
  cairo_stroke(cr);
  // The centre: a small ring.
  SetShade(cr, Ink);
  cairo_set_line_width(cr, layout.size * 0.0015);
  cairo_arc(cr, layout.cx, layout.cy, layout.size * TargetDot * 1.3, 0, FullCircle);
  cairo_stroke(cr);

  const double dotRadius = layout.size * TargetDot;
  for (const PlanePoint& dot : dots) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, layout.X(dot), layout.Y(dot), dotRadius, 0, FullCircle);
  }
  SetShade(cr, Paper);
  cairo_set_line_width(cr, layout.size * 0.0012);
  cairo_stroke_preserve(cr);
  SetShade(cr, TargetInk);
  cairo_fill(cr);

  SelectFont(cr, layout.size * TargetLabelFont, true);
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  std::vector<LabelSpec> specs;
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < dots.size(); ++i) {
    cairo_text_extents_t e;
    labels.push_back(DrawableText(request.targets[i].label));
    cairo_text_extents(cr, labels.back().c_str(), &e);
    specs.push_back(LabelSpec{layout.X(dots[i]), layout.Y(dots[i]), e.x_advance, font.ascent + font.descent});
  }
  const std::vector<Box> boxes =
      PlaceLabels(specs, layout.size * LabelGap, dotRadius, layout.size, std::move(taken));
  for (std::size_t i = 0; i < dots.size(); ++i) {
    if (labels[i].empty()) continue;
    HaloText(cr, boxes[i].x0, boxes[i].y0 + font.ascent, labels[i], layout.size * 0.004, Ink);
  }
}

void DrawTitle(cairo_t* cr, const Layout& layout, const MapRequest& request) {
  const std::string title = MapTitle(request);
  SelectFont(cr, layout.size * TitleFont, true);
  cairo_text_extents_t e;
  cairo_text_extents(cr, title.c_str(), &e);
  // A long title is set smaller, to fit the width with a margin.
  const double room = layout.size * TitleWidth;
  if (e.x_advance > room) {
    SelectFont(cr, layout.size * TitleFont * room / e.x_advance, true);
    cairo_text_extents(cr, title.c_str(), &e);
  }
  HaloText(cr, (layout.size - e.x_advance) / 2, layout.size * TitleBaseline, title, 0, Ink);
  SelectFont(cr, layout.size * SubtitleFont, false);
  const std::string subtitle = "azimuthal equidistant, Clarke 1866";
  cairo_text_extents(cr, subtitle.c_str(), &e);
  HaloText(cr, (layout.size - e.x_advance) / 2, layout.size * SubtitleBaseline, subtitle, 0, Ink);
}

// The writing side: cairo's stream output into the replacement's file,
// keeping the first error.
struct Sink {
  int fd = -1;
  int error = 0;
};

cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
  Sink* sink = static_cast<Sink*>(closure);
  if (sink->error == 0) sink->error = WriteReplacement(sink->fd, data, length);
  return sink->error == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

std::string Failure(const std::string& path, const std::string& reason) {
  return "cannot write map " + path + ": " + reason;
}

// Draw onto a surface of the format and send it to the sink; the cairo
// status, or the sink's error.
cairo_status_t Render(MapFormat format, const MapRequest& request, double size, Sink& sink) {
  cairo_surface_t* surface = nullptr;
  if (format == MapFormat::Png) {
    const int pixels = static_cast<int>(std::lround(size));
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels, pixels);
    size = pixels;
  } else if (format == MapFormat::Svg) {
    surface = cairo_svg_surface_create_for_stream(WriteToSink, &sink, size, size);
  } else {
    surface = cairo_pdf_surface_create_for_stream(WriteToSink, &sink, size, size);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, MapTitle(request).c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "tavo-calc");
  }
  cairo_t* cr = cairo_create(surface);
  DrawMap(cr, request, size);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS && format == MapFormat::Png) {
    status = cairo_surface_write_to_png_stream(surface, WriteToSink, &sink);
  }
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  return status;
}

}  // namespace

MapFormat MapFormatOfPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return MapFormat::None;
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "png") return MapFormat::Png;
  if (extension == "svg") return MapFormat::Svg;
  if (extension == "pdf") return MapFormat::Pdf;
  return MapFormat::None;
}

double DefaultMapSize(MapFormat format) {
  switch (format) {
    case MapFormat::Png:
      return PngDefaultPixels;
    case MapFormat::Svg:
    case MapFormat::Pdf:
      return A4WidthPoints;
    case MapFormat::None:
      break;
  }
  return 0;
}

void DrawMap(cairo_t* cr, const MapRequest& request, double size) {
  const Layout layout{size, size / 2, size * CircleCentreY, size * CircleRadius};
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  SetShade(cr, Paper);
  cairo_paint(cr);
  cairo_arc(cr, layout.cx, layout.cy, layout.radius, 0, FullCircle);
  SetShade(cr, Sea);
  cairo_fill(cr);
  DrawLand(cr, layout, GeoPoint{request.centreLat, request.centreLon});
  std::vector<Box> labels;
  DrawGrid(cr, layout, request.miles, labels);
  // The title's band across the top.
  labels.push_back(Box{0, 0, size, size * (SubtitleBaseline + 0.01)});
  DrawTargets(cr, layout, request, labels);
  DrawTitle(cr, layout, request);
}

std::string WriteMap(const MapRequest& request) {
  const std::string& path = request.path;
  const MapFormat format = MapFormatOfPath(path);
  if (format == MapFormat::None) return Failure(path, "the name must end in .png, .svg or .pdf");
  double size = request.size > 0 ? request.size : DefaultMapSize(format);
  size = std::clamp(size, MinimumMapSize, MaximumMapSize);

  // The map is drawn straight into the new file of the replacement; a
  // failure of cairo's own (not of a write) is told by its status.
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  const ReplaceResult result = ReplaceFile(path, [&](int fd) {
    Sink sink{fd, 0};
    status = Render(format, request, size, sink);
    if (sink.error != 0) return sink.error;
    return status == CAIRO_STATUS_SUCCESS ? 0 : -1;
  });
  if (result.error == 0) return "";
  if (result.stage == ReplaceStage::Write && status != CAIRO_STATUS_SUCCESS && result.error == -1) {
    return Failure(path, cairo_status_to_string(status));
  }
  if (DirectoryAtFault(result)) {
    // The directory, not the map, is at fault: the map may be writable.
    const std::size_t slash = path.rfind('/');
    const std::string directory =
        slash == std::string::npos ? "the current directory" : path.substr(0, slash == 0 ? 1 : slash);
    return Failure(path,
                   "cannot create a temporary file in " + directory + ": " + std::strerror(result.error));
  }
  return Failure(path, std::strerror(result.error));
  return "";
}
