/*
 * Turns a page size and a map radius into a Layout, then uses that Layout to carry plane paths
 * onto the cairo page. AddPath leaves its points in the context's current path; StrokePaths
 * gathers many such paths and inks them in one stroke.
 */
#include "map/layout.h"

#include "map/map.h"

Layout MakeLayout(double width, double height, double radiusKm) {
  const bool paper = height > width * 1.05;
  // The centre's height is a share of the width, not of the height, so a longer page gains its
  // room at the bottom.
  const double cy = (paper ? PaperCircleCentreY : CircleCentreY) * width;
  const double antipodeKm = AntipodeDistanceKm();
  // A radius of 0, or one at or past the antipode, gives the whole earth at zoom 1; a quarter of
  // the antipode's distance gives zoom 4.
  const bool near = radiusKm > 0 && radiusKm < antipodeKm;
  Layout layout{width,
                height,
                width,
                width / 2,
                cy,
                width * (paper ? CircleRadius : SquareCircleRadius),
                paper,
                near ? antipodeKm / radiusKm : 1,
                near ? radiusKm : antipodeKm};
  // The targets' labels are of one size in points on every paper, A4's,
  // so that a larger page has room for more of them.
  layout.labelUnit = paper ? A4WidthPoints : width;
  return layout;
}

void AddPath(cairo_t* cr, const Layout& layout, const PlanePath& path, bool close) {
  if (path.empty()) return;
  cairo_move_to(cr, layout.X(path[0]), layout.Y(path[0]));
  for (std::size_t i = 1; i < path.size(); ++i) cairo_line_to(cr, layout.X(path[i]), layout.Y(path[i]));
  if (close) cairo_close_path(cr);
}

void StrokePaths(cairo_t* cr, const Layout& layout, const std::vector<PlanePath>& paths, Ink ink,
                 double width) {
  // Each path opens with its own move, so the lines stay separate; the stroke also inks and clears
  // any path already pending on cr.
  for (const PlanePath& path : paths) AddPath(cr, layout, path, false);
  SetShade(cr, ink);
  cairo_set_line_width(cr, layout.unit * width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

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
