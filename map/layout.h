// Where the pieces of the map lie on the page, how large they are and their
// shades; the page sizes.
//
// MakeLayout(width, height): the layout of a page of width x height device
//   units: a square (a PNG) has the circle a little below its middle, a
//   page taller than it is wide (the paper of an SVG or a PDF) has it
//   higher, with margins.  Every size below is a fraction of the width.
//   radiusKm > 0: the circle is the map out to radiusKm (the plane shown
//   zoom = AntipodeDistanceKm() / radiusKm times larger); 0: the whole
//   earth, zoom 1.
// AddPath(cr, layout, path, close): a projected path (plane units, radius
//   1 the outer circle) added to cairo's path, closed when close.
#pragma once

#include <cstddef>

#include <cairo.h>

#include "coords/degrees.h"
#include "map/projection.h"
#include "map/request.h"
#include "map/typeset.h"

inline constexpr double FullCircle = static_cast<double>(TwoPi);  // radians
inline constexpr double PointsPerMm = 72 / 25.4;
inline constexpr double A4WidthPoints = 210 * PointsPerMm;

// Layout, in fractions of the map's width (the square of a PNG, the width
// of the paper); the targets' dots and labels (TargetDot, TargetLabelFont,
// LabelGap, LeaderStep, HaloPad) in fractions of Layout::labelUnit.
// On the square the circle and its spoke letters fit between the title and
// the print margin at the bottom.
inline constexpr double CircleCentreY = 0.54;  // on the square
inline constexpr double SquareCircleRadius = 0.40;
inline constexpr double PaperCircleCentreY = 0.60;
inline constexpr double CircleRadius = 0.41;
// A printer cuts a few millimetres off every edge: a PNG keeps the share of
// its width that 5 mm is of A4's 210 mm clear (paper keeps PaperMargin,
// 10.5 mm on A4).
inline constexpr double PrintMargin = 5.0 / 210;
inline constexpr double TitleTop = PrintMargin;  // on the square; paper: PaperMargin
inline constexpr double PaperMargin = 0.05;
inline constexpr double TitleBand = 0.062;  // the title's lines, shrunk to fit
inline constexpr double TitleFont = 0.030;
inline constexpr double TitleWidth = 0.94;
// A title is shrunk no further than 12 points on A4 (the same share of a
// PNG's width), and broken into at most TitleLines lines, the last cut
// with an ellipsis.
inline constexpr double TitleSmallest = 12 / (210 * PointsPerMm);
inline constexpr std::size_t TitleLines = 3;
inline constexpr const char* TitleEllipsis = "\xe2\x80\xa6";  // U+2026
inline constexpr double SubtitleFont = 0.017;
inline constexpr double SpokeLabelFont = 0.017;
inline constexpr double SpokeLabelGap = 0.022;
inline constexpr double SpokeLabelKeep = 0.004;  // kept clear round a spoke's letters
inline constexpr double RingLabelFont = 0.0135;
inline constexpr double TargetLabelFont = 0.0155;
inline constexpr double FooterFont = 0.0125;
inline constexpr double FooterMargin = PrintMargin;  // on the square
inline constexpr double TargetDot = 0.0045;
inline constexpr double LabelGap = 0.008;
// Leaders reach at most LabelGap + LeaderSteps * LeaderStep (8 % of the
// width), tried in steps of LeaderStep.
inline constexpr double LeaderStep = 0.006;
inline constexpr int LeaderSteps = 12;
inline constexpr double HaloPad = 0.0015;

// Shades: readable in black and white.
inline constexpr Ink PaperInk{1, 1, 1};
inline constexpr Ink SeaInk{0.92, 0.95, 0.98};
inline constexpr Ink LandInk{0.76, 0.76, 0.74};
inline constexpr Ink CoastInk{0.45, 0.45, 0.43};
inline constexpr Ink BorderInk{0.60, 0.60, 0.58};
inline constexpr Ink FieldInk{0.30, 0.45, 0.62};
inline constexpr Ink GridInk{0.38, 0.42, 0.48};
inline constexpr Ink DarkInk{0.05, 0.05, 0.08};
inline constexpr Ink TargetInk{0.70, 0.05, 0.05};

// A label's halo: the paper, a little see-through, over its box.
inline constexpr double HaloAlpha = 0.85;

inline void SetShade(cairo_t* cr, Ink s) { cairo_set_source_rgb(cr, s.r, s.g, s.b); }

struct Layout {
  double width, height;  // the page
  double unit;           // the width the fractions above are of
  double cx, cy, radius;
  bool paper;
  double zoom = 1;      // device units per plane unit are radius * zoom
  double radiusKm = 0;  // the rim's distance from the centre, km
  // The width the targets' labels' sizes are fractions of: the square's,
  // or on paper A4's whatever the paper.
  double labelUnit = 0;
  // Device position of a plane point (radius 1 = the antipode).
  double X(PlanePoint p) const { return cx + p.x * radius * zoom; }
  double Y(PlanePoint p) const { return cy - p.y * radius * zoom; }
  // The rim in plane units; a near map's reach for the projection (0: the
  // whole earth).
  double RimRho() const { return 1 / zoom; }
  double Reach() const { return zoom > 1 ? radiusKm : 0; }
};

Layout MakeLayout(double width, double height, double radiusKm = 0);
void AddPath(cairo_t* cr, const Layout& layout, const PlanePath& path, bool close);
// The open paths drawn as lines of ink, width a share of layout.unit, with
// round joins.
void StrokePaths(cairo_t* cr, const Layout& layout, const std::vector<PlanePath>& paths, Ink ink,
                 double width);
