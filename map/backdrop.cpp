#include "map/backdrop.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "coords/degrees.h"
#include "geodesy/ellipsoid.h"
#include "map/land.h"

namespace {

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

// The Maidenhead fields: meridians every 20 degrees, parallels every 10,
// projected as curves like the coastlines, each field's two letters at its
// centre (none in the cap about the antipode, where the map is torn).
// Field steps and the letters' place and size:
constexpr int FieldLonStep = 20, FieldLatStep = 10;
constexpr double FieldLetterFont = 0.011;
constexpr double ParallelStepDegrees = 1;

// Thousands separated by a comma: 12,500.
std::string Grouped(long long value) {
  const std::string digits = std::to_string(value);
  const std::size_t sign = digits[0] == '-' ? 1 : 0;
  std::string grouped = digits.substr(0, sign);
  for (std::size_t i = sign; i < digits.size(); ++i) {
    if (i > sign && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string RingText(int value, bool first, bool miles) {
  const std::string digits = Grouped(value);
  return first ? digits + (miles ? " mi" : " km") : digits;
}

// A spoke's label: the compass point at the four quarters, else the bearing.
// The rings' spacing in the map's unit, a whole number (RingStepsKm and
// RingStepsMiles hold only those).
int RingStepInUnit(bool miles, double radiusKm) {
  if (radiusKm <= 0 || radiusKm >= AntipodeDistanceKm())
    return static_cast<int>(miles ? RingStepMiles : RingStepKm);
  return static_cast<int>(
      std::lround(MapRingStepKm(radiusKm, miles) / (miles ? static_cast<double>(KilometresPerMile) : 1)));
}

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

}  // namespace

void DrawLand(cairo_t* cr, const Layout& layout, GeoPoint centre, bool borders) {
  ProjectedLand land;
  for (const LandPolygon& polygon : LandPolygons())
    ProjectPolygon(centre, polygon.rings, land, layout.Reach());
  cairo_save(cr);
  cairo_arc(cr, layout.cx, layout.cy, layout.radius, 0, FullCircle);
  cairo_clip(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  for (const PlanePath& path : land.fill) AddPath(cr, layout, path, true);
  SetShade(cr, LandInk);
  cairo_fill(cr);
  // The borders: thin and quiet, under the coast and everything else.
  if (borders) {
    std::vector<PlanePath> lines;
    for (const std::vector<GeoPoint>& line : BorderLines()) ProjectLine(centre, line, lines, layout.Reach());
    StrokePaths(cr, layout, lines, BorderInk, 0.0005);
  }
  StrokePaths(cr, layout, land.coast, CoastInk, 0.0007);
  cairo_restore(cr);
}

double RingStep(bool miles, double radiusKm) {
  if (radiusKm <= 0 || radiusKm >= AntipodeDistanceKm())
    return miles ? RingStepMiles * static_cast<double>(KilometresPerMile) : RingStepKm;
  return MapRingStepKm(radiusKm, miles);
}

std::string RimText(const Layout& layout, bool miles) {
  const double inUnit = layout.radiusKm / (miles ? static_cast<double>(KilometresPerMile) : 1);
  return RingText(static_cast<int>(std::lround(inUnit)), true, miles);
}

std::string RingStepText(bool miles, double radiusKm) {
  return RingText(RingStepInUnit(miles, radiusKm), true, miles);
}

void DrawGrid(cairo_t* cr, MapWriter& writer, const Layout& layout, bool miles, std::vector<Box>& labels) {
  const double line = layout.unit * 0.0006;
  SetShade(cr, GridInk);
  cairo_set_line_width(cr, line);
  // Spokes, from the first ring outwards so the centre stays clear.
  const double stepKm = RingStep(miles, layout.Reach());
  const double antipodeKm = AntipodeDistanceKm();
  const double scale = layout.radius * layout.zoom;
  for (int bearing = 0; bearing < 360; bearing += SpokeStep) {
    const PlanePoint inner = PlaneAtAzimuth(bearing, stepKm / antipodeKm * 0.25);
    const PlanePoint outer = PlaneAtAzimuth(bearing, layout.RimRho());
    cairo_move_to(cr, layout.X(inner), layout.Y(inner));
    cairo_line_to(cr, layout.X(outer), layout.Y(outer));
  }
  cairo_stroke(cr);
  std::vector<double> rings;
  for (int k = 1; k * stepKm < layout.radiusKm * (1 - RingGapFraction); ++k) {
    const double rho = k * stepKm / antipodeKm;
    rings.push_back(rho);
    cairo_new_sub_path(cr);
    cairo_arc(cr, layout.cx, layout.cy, rho * scale, 0, FullCircle);
  }
  cairo_stroke(cr);
  // The outer circle: the antipode.
  SetShade(cr, DarkInk);
  cairo_set_line_width(cr, layout.unit * 0.0016);
  cairo_arc(cr, layout.cx, layout.cy, layout.radius, 0, FullCircle);
  cairo_stroke(cr);

  const double halo = layout.unit * HaloPad;
  // A near map's rim is a distance too, labelled like a ring.
  const bool near = layout.Reach() > 0;
  const int stepInUnit = RingStepInUnit(miles, layout.Reach());
  for (std::size_t k = 0; k < rings.size() + (near ? 1 : 0); ++k) {
    const bool rim = k == rings.size();
    const std::string text =
        rim && k == 0 ? RimText(layout, miles)
        : rim ? Grouped(std::lround(layout.radiusKm / (miles ? static_cast<double>(KilometresPerMile) : 1)))
              : RingText(static_cast<int>(k + 1) * stepInUnit, k == 0, miles);
    const PlanePoint at = PlaneAtAzimuth(RingLabelBearing, rim ? layout.RimRho() : rings[k]);
    Box b = writer.Centred(MapTextKind::RingLabel, text, layout.X(at), layout.Y(at),
                           layout.unit * RingLabelFont, false, GridInk, halo);
    b.x0 -= halo;
    b.x1 += halo;
    labels.push_back(b);
  }
  // The whole earth's rim: the antipode, at its distance, just inside the
  // outer circle on the ring labels' bearing (a near map's rim is labelled
  // as a ring, above).
  if (!near) {
    const double size = layout.unit * RingLabelFont;
    const double antipode = AntipodeDistanceKm() / (miles ? static_cast<double>(KilometresPerMile) : 1.0);
    const std::string text = "antipode  " + Grouped(std::llround(antipode)) + (miles ? " mi" : " km");
    writer.Type().Set(text, size, false);
    const double inset = (writer.Type().Height() / 2 + layout.unit * 0.004) / layout.radius;
    const PlanePoint at = PlaneAtAzimuth(RingLabelBearing, 1 - inset);
    Box b =
        writer.Centred(MapTextKind::RingLabel, text, layout.X(at), layout.Y(at), size, false, GridInk, halo);
    b.x0 -= halo;
    b.x1 += halo;
    labels.push_back(b);
  }
  const double labelRho = layout.RimRho() + layout.unit * SpokeLabelGap / scale;
  // Target labels keep a gap from the spoke letters, so that "N" and a
  // label beside it never read as one word.
  const double keep = layout.unit * SpokeLabelKeep;
  for (int bearing = 0; bearing < 360; bearing += SpokeLabelStep) {
    const PlanePoint at = PlaneAtAzimuth(bearing, labelRho);
    Box b = writer.Centred(MapTextKind::SpokeLabel, SpokeText(bearing), layout.X(at), layout.Y(at),
                           layout.unit * SpokeLabelFont, true, DarkInk);
    labels.push_back(Box{b.x0 - keep, b.y0 - keep, b.x1 + keep, b.y1 + keep});
  }
}

void DrawFields(cairo_t* cr, MapWriter& writer, const Layout& layout, GeoPoint centre,
                std::vector<Box>& grid) {
  std::vector<PlanePath> lines;
  for (int lon = -180; lon < 180; lon += FieldLonStep) {
    std::vector<GeoPoint> meridian;
    for (int lat = -90; lat <= 90; lat += FieldLatStep)
      meridian.push_back(GeoPoint{static_cast<double>(lat), static_cast<double>(lon)});
    ProjectLine(centre, meridian, lines, layout.Reach());
  }
  for (int lat = -90 + FieldLatStep; lat < 90; lat += FieldLatStep) {
    std::vector<GeoPoint> parallel;
    for (double lon = -180; lon <= 180; lon += ParallelStepDegrees)
      parallel.push_back(GeoPoint{static_cast<double>(lat), lon});
    ProjectLine(centre, parallel, lines, layout.Reach());
  }
  cairo_save(cr);
  cairo_arc(cr, layout.cx, layout.cy, layout.radius, 0, FullCircle);
  cairo_clip(cr);
  for (const PlanePath& path : lines) AddPath(cr, layout, path, false);
  cairo_set_source_rgba(cr, FieldInk.r, FieldInk.g, FieldInk.b, 0.7);
  cairo_set_line_width(cr, layout.unit * 0.0006);
  cairo_stroke(cr);
  cairo_restore(cr);
  // Letters within the rim (the whole earth's clear of the cap about the
  // antipode).
  const double capKm =
      layout.Reach() > 0 ? layout.radiusKm * (1 - RingGapFraction) : AntipodeDistanceKm() - 4 * CapKm;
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
      writer.Put(MapTextKind::FieldLabel, letters, box.x0, box.y0, size, FieldInk);
    }
  }
  // The letters are the targets' labels' obstacles as well.
  grid.insert(grid.end(), drawn.begin() + static_cast<std::ptrdiff_t>(grid.size()), drawn.end());
}
