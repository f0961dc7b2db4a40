// Drawing the map with cairo, and writing it as PNG, SVG or PDF.
#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <GeographicLib/GeodesicLine.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "coords/degrees.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/exact.h"
#include "map/labels.h"
#include "map/png.h"
#include "map/land.h"
#include "map/map.h"
#include "map/projection.h"
#include "map/typeset.h"
#include "text/escape.h"
#include "text/replace_file.h"

namespace {

constexpr double FullCircle = static_cast<double>(TwoPi);  // radians
constexpr double PointsPerMm = 72 / 25.4;
constexpr double A4WidthPoints = 210 * PointsPerMm;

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

// Layout, in fractions of the map's width (the square of a PNG, the width
// of the paper).
constexpr double CircleCentreY = 0.535;  // on the square
constexpr double PaperCircleCentreY = 0.60;
constexpr double CircleRadius = 0.41;
constexpr double TitleTop = 0.012;  // on the square; paper: PaperMargin
constexpr double PaperMargin = 0.05;
constexpr double TitleBand = 0.062;  // the title's lines, shrunk to fit
constexpr double TitleFont = 0.030;
constexpr double TitleWidth = 0.94;
constexpr double SubtitleFont = 0.017;
constexpr double SpokeLabelFont = 0.017;
constexpr double SpokeLabelGap = 0.022;
constexpr double RingLabelFont = 0.0135;
constexpr double TargetLabelFont = 0.0155;
constexpr double FooterFont = 0.0125;
constexpr double FooterMargin = 0.012;  // on the square
constexpr double TargetDot = 0.0045;
constexpr double LabelGap = 0.008;
// Leaders reach at most LabelGap + LeaderSteps * LeaderStep (8 % of the
// width), tried in steps of LeaderStep.
constexpr double LeaderStep = 0.006;
constexpr int LeaderSteps = 12;
constexpr double HaloPad = 0.0015;

// Shades: readable in black and white.
constexpr Ink Paper{1, 1, 1};
constexpr Ink Sea{0.92, 0.95, 0.98};
constexpr Ink Land{0.76, 0.76, 0.74};
constexpr Ink Coast{0.45, 0.45, 0.43};
constexpr Ink Border{0.60, 0.60, 0.58};
constexpr Ink Field{0.30, 0.45, 0.62};
constexpr Ink Grid{0.38, 0.42, 0.48};
constexpr Ink Dark{0.05, 0.05, 0.08};
constexpr Ink TargetInk{0.70, 0.05, 0.05};
// The targets' colours by MapTarget::colour: well apart in hue and in
// lightness, none near the land's grey or the sea's blue.
constexpr Ink Palette[MapPaletteSize] = {
    {0.70, 0.05, 0.05}, {0.05, 0.35, 0.75}, {0.10, 0.55, 0.15}, {0.85, 0.45, 0.00}, {0.50, 0.15, 0.65},
    {0.00, 0.55, 0.55}, {0.80, 0.10, 0.55}, {0.45, 0.30, 0.10}, {0.55, 0.60, 0.00}, {0.15, 0.15, 0.25},
};
Ink TargetColour(int colour) { return colour < 0 ? TargetInk : Palette[colour % MapPaletteSize]; }

// A label's halo: the paper, a little see-through, over its box.
constexpr double HaloAlpha = 0.85;

void SetShade(cairo_t* cr, Ink s) { cairo_set_source_rgb(cr, s.r, s.g, s.b); }

struct Layout {
  double width, height;  // the page
  double unit;           // the width the fractions above are of
  double cx, cy, radius;
  bool paper;
  // Device position of a plane point (radius 1 = the outer circle).
  double X(PlanePoint p) const { return cx + p.x * radius; }
  double Y(PlanePoint p) const { return cy - p.y * radius; }
};

Layout MakeLayout(double width, double height) {
  const bool paper = height > width * 1.05;
  const double cy = (paper ? PaperCircleCentreY : CircleCentreY) * width;
  return Layout{width, height, width, width / 2, cy, width * CircleRadius, paper};
}

void AddPath(cairo_t* cr, const Layout& layout, const PlanePath& path, bool close) {
  if (path.empty()) return;
  cairo_move_to(cr, layout.X(path[0]), layout.Y(path[0]));
  for (std::size_t i = 1; i < path.size(); ++i) cairo_line_to(cr, layout.X(path[i]), layout.Y(path[i]));
  if (close) cairo_close_path(cr);
}

// The text with every byte that is not part of a well-formed UTF-8
// character replaced by "?": Pango draws nothing sensible of a text that
// is not UTF-8, and the title and labels come from the command line.
std::string DrawableText(const std::string& text) { return ReplaceMalformedUtf8(text, '?'); }

// A target's label as set: the name between the first strong isolate and
// its end (U+2068, U+2069), so that the numbers after a right-to-left name
// stay on its right, in a line of left-to-right direction.
std::string Isolated(const MapTarget& target) {
  std::string text = "\xe2\x81\xa8" + DrawableText(target.name) + "\xe2\x81\xa9";
  if (!target.detail.empty()) text += "  " + DrawableText(target.detail);
  return text;
}

// Everything the map writes goes through here: set, placed, drawn, and
// noted in the drawing.
class Writer {
 public:
  Writer(cairo_t* cr, MapDrawing* drawing) : cr_(cr), type_(cr), drawing_(drawing) {}
  Typesetter& Type() { return type_; }
  // The text set last, with the top left of its box at (x, y); halo > 0
  // lays a paper box that much larger under it first.
  Box Put(MapTextKind kind, const std::string& text, double x, double y, double size, Ink ink,
          double halo = 0) {
    const Box box{x, y, x + type_.Width(), y + type_.Height()};
    if (halo > 0) {
      cairo_save(cr_);
      cairo_set_source_rgba(cr_, Paper.r, Paper.g, Paper.b, HaloAlpha);
      cairo_rectangle(cr_, box.x0 - halo, box.y0, box.x1 - box.x0 + 2 * halo, box.y1 - box.y0);
      cairo_fill(cr_);
      cairo_restore(cr_);
    }
    type_.Draw(x, y, ink);
    if (drawing_ != nullptr) {
      drawing_->texts.push_back(
          MapText{kind, text, box.x0, box.y0, box.x1, box.y1, y + type_.Baseline(), size});
    }
    return box;
  }
  // Sets and draws text centred on (x, y); returns its box.
  Box Centred(MapTextKind kind, const std::string& text, double x, double y, double size, bool bold, Ink ink,
              double halo = 0) {
    type_.Set(text, size, bold);
    return Put(kind, text, x - type_.Width() / 2, y - type_.Height() / 2, size, ink, halo);
  }

 private:
  cairo_t* cr_;
  Typesetter type_;
  MapDrawing* drawing_;
};

std::string DegreesText(double value, char positive, char negative) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f%s%c", std::fabs(value), DegreeSignUtf8,
                value < 0 ? negative : positive);
  return text;
}

// The centre as the default title shows it: "FN31pr   41.7292°N  72.7083°W".
std::string CentreText(const MapRequest& request) {
  std::string title = request.centreGrid;
  if (!title.empty()) title += "   ";
  return title + DegreesText(request.centreLat, 'N', 'S') + "  " + DegreesText(request.centreLon, 'E', 'W');
}

// The title as drawn, and as the PDF's metadata gives it.
std::string MapTitle(const MapRequest& request) {
  return DrawableText(request.title.empty() ? CentreText(request) : request.title);
}

void DrawLand(cairo_t* cr, const Layout& layout, GeoPoint centre, bool borders) {
  ProjectedLand land;
  for (const LandPolygon& polygon : LandPolygons()) ProjectPolygon(centre, polygon.rings, land);
  cairo_save(cr);
  cairo_arc(cr, layout.cx, layout.cy, layout.radius, 0, FullCircle);
  cairo_clip(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  for (const PlanePath& path : land.fill) AddPath(cr, layout, path, true);
  SetShade(cr, Land);
  cairo_fill(cr);
  // The borders: thin and quiet, under the coast and everything else.
  if (borders) {
    std::vector<PlanePath> lines;
    for (const std::vector<GeoPoint>& line : BorderLines()) ProjectLine(centre, line, lines);
    for (const PlanePath& path : lines) AddPath(cr, layout, path, false);
    SetShade(cr, Border);
    cairo_set_line_width(cr, layout.unit * 0.0005);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  }
  for (const PlanePath& path : land.coast) AddPath(cr, layout, path, false);
  SetShade(cr, Coast);
  cairo_set_line_width(cr, layout.unit * 0.0007);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// The Maidenhead fields: meridians every 20 degrees, parallels every 10,
// projected as curves like the coastlines, each field's two letters at its
// centre (none in the cap about the antipode, where the map is torn).
// Field steps and the letters' place and size:
constexpr int FieldLonStep = 20, FieldLatStep = 10;
constexpr double FieldLetterFont = 0.011;
constexpr double ParallelStepDegrees = 1;

void DrawFields(cairo_t* cr, Writer& writer, const Layout& layout, GeoPoint centre,
                const std::vector<Box>& grid) {
  std::vector<PlanePath> lines;
  for (int lon = -180; lon < 180; lon += FieldLonStep) {
    std::vector<GeoPoint> meridian;
    for (int lat = -90; lat <= 90; lat += FieldLatStep)
      meridian.push_back(GeoPoint{static_cast<double>(lat), static_cast<double>(lon)});
    ProjectLine(centre, meridian, lines);
  }
  for (int lat = -90 + FieldLatStep; lat < 90; lat += FieldLatStep) {
    std::vector<GeoPoint> parallel;
    for (double lon = -180; lon <= 180; lon += ParallelStepDegrees)
      parallel.push_back(GeoPoint{static_cast<double>(lat), lon});
    ProjectLine(centre, parallel, lines);
  }
  cairo_save(cr);
  cairo_arc(cr, layout.cx, layout.cy, layout.radius, 0, FullCircle);
  cairo_clip(cr);
  for (const PlanePath& path : lines) AddPath(cr, layout, path, false);
  cairo_set_source_rgba(cr, Field.r, Field.g, Field.b, 0.7);
  cairo_set_line_width(cr, layout.unit * 0.0006);
  cairo_stroke(cr);
  cairo_restore(cr);
  const double capKm = AntipodeDistanceKm() - 4 * CapKm;
  std::vector<Box> drawn = grid;  // the letters keep clear of the rings' and spokes' labels
  for (int f = 0; f < 18; ++f) {
    for (int g = 0; g < 18; ++g) {
      const GeoPoint at{-90 + FieldLatStep * (g + 0.5), -180 + FieldLonStep * (f + 0.5)};
      double km = 0, azimuth = 0;
      GeodesicFromCentre(centre, at, km, azimuth);
      if (km > capKm) continue;
      const PlanePoint p = PlaneAtAzimuth(azimuth, km / AntipodeDistanceKm());
      const char letters[] = {static_cast<char>('A' + f), static_cast<char>('A' + g), 0};
      // Near the poles the fields crowd together: a letter pair that would
      // touch one drawn before it is left out.
      const double size = layout.unit * FieldLetterFont;
      writer.Type().Set(letters, size, true);
      const double w = writer.Type().Width(), h = writer.Type().Height();
      const Box box{layout.X(p) - w / 2, layout.Y(p) - h / 2, layout.X(p) + w / 2, layout.Y(p) + h / 2};
      if (std::any_of(drawn.begin(), drawn.end(), [&](const Box& b) { return b.Overlap(box) > 0; })) continue;
      drawn.push_back(box);
      writer.Put(MapTextKind::FieldLabel, letters, box.x0, box.y0, size, Field);
    }
  }
}

// Thousands separated by a comma: 12,500.
std::string Grouped(long long value) {
  std::string digits = std::to_string(value);
  for (int i = static_cast<int>(digits.size()) - 3; i > (digits[0] == '-' ? 1 : 0); i -= 3)
    digits.insert(static_cast<std::size_t>(i), ",");
  return digits;
}

std::string RingText(int value, bool first, bool miles) {
  const std::string digits = Grouped(value);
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

double RingStep(bool miles) {
  return miles ? RingStepMiles * static_cast<double>(KilometresPerMile) : RingStepKm;
}

// Draws the rings and spokes; the boxes of their labels go to `labels`.
void DrawGrid(cairo_t* cr, Writer& writer, const Layout& layout, bool miles, std::vector<Box>& labels) {
  const double line = layout.unit * 0.0006;
  SetShade(cr, Grid);
  cairo_set_line_width(cr, line);
  // Spokes, from the first ring outwards so the centre stays clear.
  const double stepKm = RingStep(miles);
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
  SetShade(cr, Dark);
  cairo_set_line_width(cr, layout.unit * 0.0016);
  cairo_arc(cr, layout.cx, layout.cy, layout.radius, 0, FullCircle);
  cairo_stroke(cr);

  const double halo = layout.unit * HaloPad;
  for (std::size_t k = 0; k < rings.size(); ++k) {
    const int value = static_cast<int>(k + 1) * static_cast<int>(miles ? RingStepMiles : RingStepKm);
    const PlanePoint at = PlaneAtAzimuth(RingLabelBearing, rings[k]);
    Box b = writer.Centred(MapTextKind::RingLabel, RingText(value, k == 0, miles), layout.X(at), layout.Y(at),
                           layout.unit * RingLabelFont, false, Grid, halo);
    b.x0 -= halo;
    b.x1 += halo;
    labels.push_back(b);
  }
  const double labelRho = 1 + layout.unit * SpokeLabelGap / layout.radius;
  for (int bearing = 0; bearing < 360; bearing += SpokeLabelStep) {
    const PlanePoint at = PlaneAtAzimuth(bearing, labelRho);
    labels.push_back(writer.Centred(MapTextKind::SpokeLabel, SpokeText(bearing), layout.X(at), layout.Y(at),
                                    layout.unit * SpokeLabelFont, true, Dark));
  }
}

// The lines under the map, stacked up from the bottom of the page: the
// left column (the scale), the right one (what was left out, the credits).
struct Footer {
  std::vector<std::string> left, right;
  std::vector<int> leftColour;  // a dot of this colour before the left line (-2: none)
};
constexpr int NoMark = -2;

double FooterBottom(const Layout& layout) {
  return layout.height - (layout.paper ? PaperMargin : FooterMargin) * layout.unit;
}
double FooterSide(const Layout& layout) { return (layout.paper ? PaperMargin : FooterMargin) * layout.unit; }

// The boxes the footer's lines will take, for the labels to keep clear of;
// the right column's first line is what was left out, sized for the most
// there could be.
void FooterBoxes(Writer& writer, const Layout& layout, const Footer& footer, std::vector<Box>& boxes) {
  const double size = layout.unit * FooterFont;
  for (int side = 0; side < 2; ++side) {
    const std::vector<std::string>& lines = side == 0 ? footer.left : footer.right;
    double bottom = FooterBottom(layout);
    for (const std::string& text : lines) {
      writer.Type().Set(text, size, false);
      const double w = writer.Type().Width(), h = writer.Type().Height();
      const double x0 = side == 0 ? FooterSide(layout) : layout.width - FooterSide(layout) - w;
      // The scale bar sits on the left column's first line; a legend's
      // line has its dot.
      const std::size_t i = static_cast<std::size_t>(&text - &lines.front());
      const double bar = side == 0 && i == 0                           ? layout.unit * 0.25
                         : side == 0 && footer.leftColour[i] != NoMark ? h * 1.5
                                                                       : 0;
      boxes.push_back(Box{x0, bottom - h, x0 + w + bar, bottom});
      bottom -= h * 1.15;
    }
  }
}

void DrawFooter(cairo_t* cr, Writer& writer, const Layout& layout, const Footer& footer, double scaleLength) {
  const double size = layout.unit * FooterFont;
  for (int side = 0; side < 2; ++side) {
    const std::vector<std::string>& lines = side == 0 ? footer.left : footer.right;
    double bottom = FooterBottom(layout);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].empty()) continue;
      writer.Type().Set(lines[i], size, false);
      const double w = writer.Type().Width(), h = writer.Type().Height();
      double x0 = side == 0 ? FooterSide(layout) : layout.width - FooterSide(layout) - w;
      if (side == 0 && i == 0) {
        // The scale: a bar as long as the rings' spacing, with end ticks,
        // and its length beside it.
        const double y = bottom - h / 2, tick = h * 0.3;
        SetShade(cr, Dark);
        cairo_set_line_width(cr, layout.unit * 0.0012);
        cairo_move_to(cr, x0, y - tick);
        cairo_line_to(cr, x0, y + tick);
        cairo_move_to(cr, x0, y);
        cairo_line_to(cr, x0 + scaleLength, y);
        cairo_move_to(cr, x0 + scaleLength, y - tick);
        cairo_line_to(cr, x0 + scaleLength, y + tick);
        cairo_stroke(cr);
        x0 += scaleLength + h * 0.5;
      } else if (side == 0 && footer.leftColour[i] != NoMark) {
        const Ink ink = TargetColour(footer.leftColour[i]);
        cairo_set_source_rgb(cr, ink.r, ink.g, ink.b);
        cairo_arc(cr, x0 + h * 0.5, bottom - h / 2, layout.unit * TargetDot, 0, FullCircle);
        cairo_fill(cr);
        x0 += h * 1.5;
      }
      writer.Put(MapTextKind::Footer, lines[i], x0, bottom - h, size, Dark);
      bottom -= h * 1.15;
    }
  }
}

// The long path to a target: the geodesic from the centre on its azimuth,
// in steps of LongPathStepKm, each point placed by the projection (past the
// antipode a point's shortest geodesic comes from the other side, so the
// line runs to the rim and comes back in from the far side); the line is
// broken where it passes through the cap about the antipode.
constexpr double LongPathStepKm = 100;

void AddLongPath(cairo_t* cr, const Layout& layout, GeoPoint centre, const MapTarget& target) {
  const GeographicLib::GeodesicLine line =
      ClarkeGeodesic().Line(centre.lat, centre.lon, target.longAzimuth,
                            GeographicLib::Geodesic::LATITUDE | GeographicLib::Geodesic::LONGITUDE |
                                GeographicLib::Geodesic::DISTANCE_IN);
  const double antipodeKm = AntipodeDistanceKm();
  const int steps = std::max(2, static_cast<int>(std::ceil(target.longKm / LongPathStepKm)));
  bool drawing = false;
  for (int k = 0; k <= steps; ++k) {
    const double km = target.longKm * k / steps;
    double lat = 0, lon = 0;
    line.Position(km * 1000, lat, lon);
    double distanceKm = 0, azimuth = 0;
    GeodesicFromCentre(centre, GeoPoint{lat, lon}, distanceKm, azimuth);
    if (distanceKm > antipodeKm - CapKm) {
      drawing = false;
      continue;
    }
    const PlanePoint p = PlaneAtAzimuth(azimuth, distanceKm / antipodeKm);
    if (drawing) {
      cairo_line_to(cr, layout.X(p), layout.Y(p));
    } else {
      cairo_move_to(cr, layout.X(p), layout.Y(p));
      drawing = true;
    }
  }
}

// A dot's paper edge, in fractions of the map's width.
constexpr double DotEdgeWidth = 0.0012;
// Past this many dots a pixel map draws one dot of each colour into a small
// image and paints that at each place: a log of 100,000 squares in a
// fraction of the time arcs take.  Bilinear filtering keeps each dot at its
// fractional position.
constexpr std::size_t StampedDots = 1000;
constexpr double ManyDotsScale = 0.6;

void StampDots(cairo_t* cr, const Layout& layout, const std::vector<PlanePoint>& dots,
               const std::vector<int>& colours, int colour, double dotRadius) {
  const double edge = layout.unit * DotEdgeWidth;
  const int side = static_cast<int>(std::ceil(2 * (dotRadius + edge))) + 2;
  const double middle = side / 2.0;
  cairo_surface_t* stamp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  cairo_t* s = cairo_create(stamp);
  cairo_arc(s, middle, middle, dotRadius, 0, FullCircle);
  SetShade(s, Paper);
  cairo_set_line_width(s, edge);
  cairo_stroke_preserve(s);
  SetShade(s, TargetColour(colour));
  cairo_fill(s);
  cairo_destroy(s);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(stamp);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
  cairo_set_source(cr, pattern);
  for (std::size_t i = 0; i < dots.size(); ++i) {
    if (colours[i] != colour) continue;
    const double x0 = layout.X(dots[i]) - middle, y0 = layout.Y(dots[i]) - middle;
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, -x0, -y0);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_rectangle(cr, std::floor(x0), std::floor(y0), side + 1, side + 1);
    cairo_fill(cr);
  }
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(stamp);
}

// A target's label with the top left of its text at (x, y): the halo, then
// the text.  The typesetter must be set to left-to-right lines.
void DrawLabel(Writer& writer, const MapTarget& target, double x, double y, double size, double halo) {
  std::string text = DrawableText(target.name);
  if (!target.detail.empty()) text += "  " + DrawableText(target.detail);
  writer.Type().Set(Isolated(target), size, true);
  writer.Put(MapTextKind::TargetLabel, text, x, y, size, Dark, halo);
}

// Lines, dots and labels; the labels keep clear of `taken` and of each
// other.  A point given more than once is drawn once, with its first label.
// Returns the number of labels there was no room for.
int DrawTargets(cairo_t* cr, Writer& writer, const Layout& layout, const MapRequest& request,
                std::vector<Box> taken, MapDrawing* drawing) {
  const GeoPoint centre{request.centreLat, request.centreLon};
  std::vector<PlanePoint> dots;
  std::vector<const MapTarget*> targets;
  std::set<std::pair<double, double>> seen;
  for (const MapTarget& target : request.targets) {
    if (!seen.insert({target.lat, target.lon}).second) continue;
    dots.push_back(ProjectPoint(centre, GeoPoint{target.lat, target.lon}));
    targets.push_back(&target);
  }
  if (drawing != nullptr) drawing->dots = static_cast<int>(dots.size());

  // The colours used, each drawn as one path.
  std::vector<int> colours;
  for (const MapTarget* t : targets) colours.push_back(t->colour < 0 ? -1 : t->colour % MapPaletteSize);
  std::vector<int> used = colours;
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  if (request.lines) {
    // Many lines thin and see-through, so that a whole log stays a map.
    const bool many = dots.size() > 200;
    cairo_set_line_width(cr, layout.unit * (many ? 0.0005 : 0.0012));
    for (int colour : used) {
      const Ink lineInk = TargetColour(colour);
      cairo_set_source_rgba(cr, lineInk.r, lineInk.g, lineInk.b, many ? 0.35 : 1.0);
      for (std::size_t i = 0; i < dots.size(); ++i) {
        if (colours[i] != colour) continue;
        if (targets[i]->shortPath) {
          cairo_move_to(cr, layout.cx, layout.cy);
          cairo_line_to(cr, layout.X(dots[i]), layout.Y(dots[i]));
        }
        if (targets[i]->longPath) AddLongPath(cr, layout, centre, *targets[i]);
        // Thousands of lines through one centre make one path too tangled
        // to fill quickly: each is stroked by itself.
        if (many) cairo_stroke(cr);
      }
      cairo_stroke(cr);
    }
  }
  // The centre: a small ring.
  // A whole log's dots are smaller, so that neighbours stay apart.
  const double dotRadius = layout.unit * TargetDot * (dots.size() > StampedDots ? ManyDotsScale : 1.0);
  SetShade(cr, Dark);
  cairo_set_line_width(cr, layout.unit * 0.0015);
  cairo_arc(cr, layout.cx, layout.cy, dotRadius * 1.3, 0, FullCircle);
  cairo_stroke(cr);
  const double centreMark = dotRadius * 1.3 + layout.unit * 0.00075;
  taken.push_back(
      Box{layout.cx - centreMark, layout.cy - centreMark, layout.cx + centreMark, layout.cy + centreMark});

  // Each dot with its paper edge.
  const double dotEdge = dotRadius + layout.unit * 0.0006;
  std::vector<Box> dotBoxes;
  for (const PlanePoint& dot : dots) {
    dotBoxes.push_back(Box{layout.X(dot) - dotEdge, layout.Y(dot) - dotEdge, layout.X(dot) + dotEdge,
                           layout.Y(dot) + dotEdge});
  }
  const bool stamped =
      dots.size() > StampedDots && cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE;
  for (int colour : used) {
    if (stamped) {
      StampDots(cr, layout, dots, colours, colour, dotRadius);
      continue;
    }
    for (std::size_t i = 0; i < dots.size(); ++i) {
      if (colours[i] != colour) continue;
      cairo_new_sub_path(cr);
      cairo_arc(cr, layout.X(dots[i]), layout.Y(dots[i]), dotRadius, 0, FullCircle);
    }
    SetShade(cr, Paper);
    cairo_set_line_width(cr, layout.unit * DotEdgeWidth);
    cairo_stroke_preserve(cr);
    SetShade(cr, TargetColour(colour));
    cairo_fill(cr);
  }

  const double size = layout.unit * TargetLabelFont;
  const double halo = layout.unit * HaloPad;
  std::vector<LabelSpec> specs;
  std::vector<std::size_t> of;  // the dot of each label
  Typesetter& type = writer.Type();
  type.AutoDirection(false);
  for (std::size_t i = 0; i < dots.size(); ++i) {
    if (targets[i]->name.empty()) continue;
    type.Set(Isolated(*targets[i]), size, true);
    // The box holds the halo's margin on the left and right.
    specs.push_back(LabelSpec{layout.X(dots[i]), layout.Y(dots[i]), type.Width() + 2 * halo, type.Height()});
    of.push_back(i);
  }
  LabelArea area;
  area.page = Box{0, 0, layout.width, layout.height};
  area.rim = Rim{layout.cx, layout.cy, layout.radius, layout.unit * 0.0016};
  area.dotRadius = dotEdge;
  area.gap = layout.unit * LabelGap;
  area.leaderStep = layout.unit * LeaderStep;
  area.leaderSteps = LeaderSteps;
  const std::vector<PlacedLabel> placed = PlaceLabels(specs, area, taken, dotBoxes);
  // The leaders first, under every label.
  SetShade(cr, Dark);
  cairo_set_line_width(cr, layout.unit * 0.0007);
  for (const PlacedLabel& p : placed) {
    if (p.place != LabelPlace::Leader) continue;
    cairo_move_to(cr, p.lineX0, p.lineY0);
    cairo_line_to(cr, p.lineX1, p.lineY1);
  }
  cairo_stroke(cr);
  int dropped = 0;
  for (std::size_t k = 0; k < placed.size(); ++k) {
    if (placed[k].place == LabelPlace::Dropped) {
      ++dropped;
      continue;
    }
    // The box placed holds the halo's margin left and right of the text.
    DrawLabel(writer, *targets[of[k]], placed[k].box.x0 + halo, placed[k].box.y0, size, halo);
  }
  type.AutoDirection(true);
  return dropped;
}

// The title, then the centre when the title is the user's, then the
// projection, across the top; returns the bottom of what it took.
double DrawTitle(Writer& writer, const Layout& layout, const MapRequest& request) {
  const std::string title = MapTitle(request);
  Typesetter& type = writer.Type();
  const double top = (layout.paper ? PaperMargin : TitleTop) * layout.unit;
  double size = layout.unit * TitleFont;
  type.Set(title, size, true);
  // A long title, or one of several lines, is set smaller to fit the width
  // with a margin and the title's band.
  const double room = layout.unit * TitleWidth, band = layout.unit * TitleBand;
  const double shrink =
      std::min({1.0, room / std::max(type.Width(), 1e-9), band / std::max(type.Height(), 1e-9)});
  if (shrink < 1) {
    size *= shrink;
    type.Set(title, size, true);
  }
  double y = top + (band - type.Height()) / 2;
  writer.Put(MapTextKind::Title, title, (layout.width - type.Width()) / 2, y, size, Dark);
  y = top + band;
  std::string subtitle = "azimuthal equidistant, Clarke 1866";
  if (!request.title.empty()) subtitle = DrawableText(CentreText(request)) + "   " + subtitle;
  const double subtitleSize = layout.unit * SubtitleFont;
  type.Set(subtitle, subtitleSize, false);
  writer.Put(MapTextKind::Subtitle, subtitle, (layout.width - type.Width()) / 2, y, subtitleSize, Dark);
  return y + type.Height();
}

// The writing side: cairo's stream output into the replacement's file,
// keeping the first error.  An SVG is held until its text layer is added.
struct Sink {
  int fd = -1;
  int error = 0;
  std::string* hold = nullptr;
};

cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
  Sink* sink = static_cast<Sink*>(closure);
  if (sink->hold != nullptr) {
    sink->hold->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
  }
  if (sink->error == 0) sink->error = WriteReplacement(sink->fd, data, length);
  return sink->error == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

std::string Failure(const std::string& path, const std::string& reason) {
  return "cannot write map " + path + ": " + reason;
}

void AppendXmlEscaped(std::string& out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\n':
        out += ' ';
        break;
      default:
        // XML 1.0 takes no other control character, not even escaped.
        out += static_cast<unsigned char>(c) < 0x20 && c != '\t' ? '?' : c;
    }
  }
}

const char* KindName(MapTextKind kind) {
  switch (kind) {
    case MapTextKind::Title:
      return "title";
    case MapTextKind::Subtitle:
      return "subtitle";
    case MapTextKind::RingLabel:
      return "ring";
    case MapTextKind::SpokeLabel:
      return "spoke";
    case MapTextKind::FieldLabel:
      return "field";
    case MapTextKind::TargetLabel:
      return "label";
    case MapTextKind::Footer:
      return "footer";
  }
  return "text";
}

// cairo writes an SVG's glyphs as shapes; the words go in as well, as
// invisible text over them, so that the map can be searched and its text
// copied.  Each is a group of the text's box and the text on its baseline,
// classed by what it is.
std::string SvgTextLayer(const MapDrawing& drawing) {
  std::string out = "<g id=\"text\" style=\"fill-opacity:0;stroke:none\">\n";
  char number[160];
  for (const MapText& t : drawing.texts) {
    std::snprintf(number, sizeof number,
                  "<g class=\"%s\"><rect x=\"%.3f\" y=\"%.3f\" width=\"%.3f\" height=\"%.3f\"/>",
                  KindName(t.kind), t.x0, t.y0, t.x1 - t.x0, t.y1 - t.y0);
    out += number;
    std::snprintf(number, sizeof number, "<text x=\"%.3f\" y=\"%.3f\" font-size=\"%.3f\">", t.x0, t.baseline,
                  t.fontSize);
    out += number;
    AppendXmlEscaped(out, t.text);
    out += "</text></g>\n";
  }
  return out + "</g>\n";
}

// Draw onto a surface of the format and send it to the sink; the cairo
// status, or the sink's error.
cairo_status_t Render(MapFormat format, const MapRequest& request, double size, Sink& sink,
                      MapDrawing& drawing) {
  cairo_surface_t* surface = nullptr;
  double width = size, height = size;
  std::string svg;
  if (format == MapFormat::Png) {
    const int pixels = static_cast<int>(MapPngPixels(size));
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels, pixels);
    width = height = pixels;
  } else if (format == MapFormat::Svg) {
    PaperSize(request.paper, width, height);
    sink.hold = &svg;
    surface = cairo_svg_surface_create_for_stream(WriteToSink, &sink, width, height);
  } else {
    PaperSize(request.paper, width, height);
    surface = cairo_pdf_surface_create_for_stream(WriteToSink, &sink, width, height);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, MapTitle(request).c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "tavo-calc");
  }
  cairo_t* cr = cairo_create(surface);
  DrawMap(cr, request, width, height, &drawing);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS && format == MapFormat::Png) {
    cairo_surface_flush(surface);
    status = WritePng(surface, WriteToSink, &sink);
  }
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (format == MapFormat::Svg) {
    sink.hold = nullptr;
    if (status == CAIRO_STATUS_SUCCESS) {
      const std::size_t end = svg.rfind("</svg>");
      if (end != std::string::npos) svg.insert(end, SvgTextLayer(drawing));
      const unsigned char* bytes = reinterpret_cast<const unsigned char*>(svg.data());
      // The sink takes at most an unsigned int at a time.
      for (std::size_t at = 0; at < svg.size() && status == CAIRO_STATUS_SUCCESS; at += 1u << 30) {
        const std::size_t n = std::min<std::size_t>(svg.size() - at, 1u << 30);
        status = WriteToSink(&sink, bytes + at, static_cast<unsigned int>(n));
      }
    }
  }
  return status;
}

}  // namespace

double DefaultMapSize(MapFormat format) {
  switch (format) {
    case MapFormat::Png:
      return DefaultPngPixels;
    case MapFormat::Svg:
    case MapFormat::Pdf:
      return A4WidthPoints;
    case MapFormat::None:
      break;
  }
  return 0;
}

void PaperSize(MapPaper paper, double& width, double& height) {
  switch (paper) {
    case MapPaper::A4:
      width = 210 * PointsPerMm;
      height = 297 * PointsPerMm;
      return;
    case MapPaper::Letter:
      width = 8.5 * 72;
      height = 11 * 72;
      return;
    case MapPaper::A3:
      width = 297 * PointsPerMm;
      height = 420 * PointsPerMm;
      return;
    case MapPaper::A2:
      width = 420 * PointsPerMm;
      height = 594 * PointsPerMm;
      return;
  }
}

void DrawMap(cairo_t* cr, const MapRequest& request, double width, double height, MapDrawing* drawing) {
  MapDrawing local;
  if (drawing == nullptr) drawing = &local;
  *drawing = MapDrawing{};
  const Layout layout = MakeLayout(width, height);
  Writer writer(cr, drawing);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  SetShade(cr, Paper);
  cairo_paint(cr);
  cairo_arc(cr, layout.cx, layout.cy, layout.radius, 0, FullCircle);
  SetShade(cr, Sea);
  cairo_fill(cr);
  const GeoPoint centre{request.centreLat, request.centreLon};
  DrawLand(cr, layout, centre, request.borders);
  std::vector<Box> taken;
  DrawGrid(cr, writer, layout, request.miles, taken);
  if (request.fields) DrawFields(cr, writer, layout, centre, taken);
  // The title's band across the top.
  const double titleBottom = DrawTitle(writer, layout, request);
  taken.push_back(Box{0, 0, layout.width, titleBottom});

  Footer footer;
  const double stepKm = RingStep(request.miles);
  footer.left.push_back(
      RingText(static_cast<int>(request.miles ? RingStepMiles : RingStepKm), true, request.miles) +
      " between rings");
  footer.leftColour.push_back(NoMark);
  for (auto entry = request.legend.rbegin(); entry != request.legend.rend(); ++entry) {
    footer.left.push_back(DrawableText(entry->text));
    footer.leftColour.push_back(entry->colour);
  }
  footer.right.push_back(std::to_string(request.targets.size()) + " labels left out: no room");
  footer.right.push_back(request.borders ? "Land and borders: Natural Earth  \xc2\xb7  tavo-calc"
                                         : "Land: Natural Earth  \xc2\xb7  tavo-calc");
  FooterBoxes(writer, layout, footer, taken);
  const int dropped = DrawTargets(cr, writer, layout, request, taken, drawing);
  drawing->labelsDropped = dropped;
  footer.right[0] = dropped == 0   ? ""
                    : dropped == 1 ? "1 label left out: no room"
                                   : std::to_string(dropped) + " labels left out: no room";
  DrawFooter(cr, writer, layout, footer, stepKm / AntipodeDistanceKm() * layout.radius);
}

void DrawMapLabels(cairo_t* cr, const std::vector<MapLabelAt>& labels, double width, double height,
                   MapDrawing* drawing) {
  MapDrawing local;
  if (drawing == nullptr) drawing = &local;
  const Layout layout = MakeLayout(width, height);
  Writer writer(cr, drawing);
  writer.Type().AutoDirection(false);
  for (const MapLabelAt& label : labels) {
    DrawLabel(writer, *label.target, label.x, label.y, layout.unit * TargetLabelFont, layout.unit * HaloPad);
  }
}

std::string WriteMap(const MapRequest& request, MapDrawing* drawing) {
  MapDrawing local;
  if (drawing == nullptr) drawing = &local;
  OutputFile output = request.output;
  if (output.name.empty()) {
    output = OutputFile();
    output.name = output.path = request.path;
  }
  const std::string& name = output.name;
  const MapFormat format = MapRequestFormat(request);
  if (format == MapFormat::None) return Failure(name, "the name must end in .png, .svg or .pdf");
  double size = request.size > 0 ? request.size : DefaultMapSize(format);
  size = std::clamp(size, MinimumMapSize, MaximumMapSize);

  // The map is drawn straight into the new file of the replacement, or
  // into the output itself; a failure of cairo's own (not of a write) is
  // told by its status.
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  const ReplaceResult result = WriteOutput(output, [&](int fd) {
    Sink sink{fd, 0};
    status = Render(format, request, size, sink, *drawing);
    if (sink.error != 0) return sink.error;
    return status == CAIRO_STATUS_SUCCESS ? 0 : -1;
  });
  if (result.error == 0) return "";
  if (result.stage == ReplaceStage::Write && status != CAIRO_STATUS_SUCCESS && result.error == -1) {
    return Failure(name, cairo_status_to_string(status));
  }
  return Failure(name, OutputFailureReason(output, result));
}
