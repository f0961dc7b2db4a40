/*
 * Turns targets farther from the centre than the map's radius into triangles on the rim and totals
 * of their contacts. BeyondRim decides which targets qualify and supplies the azimuth.
 * DrawRimMarks collects them, sorts them by azimuth, draws the triangles, then walks the same
 * sorted list again to group and number them. The sort must come first, since the grouping looks
 * only at neighbours in the list.
 */
#include "map/rim.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "map/marks.h"
#include "map/projection.h"

namespace {

constexpr double DegToRad = static_cast<double>(RadiansPerDegree);
constexpr double CountFont = 0.012;

struct Mark {
  double azimuth;  // [0, 360)
  const MapTarget* target;
};

}  // namespace

bool BeyondRim(const Layout& layout, GeoPoint centre, const MapTarget& target, double& azimuth) {
  // Returns before azimuth is written, so callers set it beforehand.
  if (layout.Reach() <= 0) return false;
  double km = 0;
  GeodesicFromCentre(centre, GeoPoint{target.lat, target.lon}, km, azimuth);
  return km > layout.radiusKm;
}

long DrawRimMarks(cairo_t* cr, MapWriter& writer, const Layout& layout, const MapRequest& request,
                  std::vector<Box>& taken) {
  const GeoPoint centre{request.centreLat, request.centreLon};
  std::vector<Mark> marks;
  std::set<std::pair<double, double>> seen;
  for (const MapTarget& target : request.targets) {
    // The first target at a point gives the colour and count; a later one with exactly equal
    // coordinates adds nothing to the total.
    if (!seen.insert({target.lat, target.lon}).second) continue;
    double azimuth = 0;
    if (!BeyondRim(layout, centre, target, azimuth)) continue;
    marks.push_back(Mark{azimuth < 0 ? azimuth + 360 : azimuth, &target});
  }
  if (marks.empty()) return 0;
  std::stable_sort(marks.begin(), marks.end(),
                   [](const Mark& a, const Mark& b) { return a.azimuth < b.azimuth; });
  const double scale = layout.radius * layout.zoom, rim = layout.RimRho();
  const double size = layout.unit * RimMarkSize;
  cairo_save(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const Mark& m : marks) {
    // The tip outside the rim, the base inside it, the middle on it.
    const double a = m.azimuth * DegToRad;
    // Azimuth 0 gives (0, -1), up the page, and 90 gives (1, 0), to the right.
    const double ux = std::sin(a), uy = -std::cos(a);  // outwards, device y down
    const double x = layout.cx + rim * scale * ux, y = layout.cy + rim * scale * uy;
    cairo_move_to(cr, x + ux * size, y + uy * size);
    cairo_line_to(cr, x - ux * size - uy * size * 0.6, y - uy * size + ux * size * 0.6);
    cairo_line_to(cr, x - ux * size + uy * size * 0.6, y - uy * size - ux * size * 0.6);
    cairo_close_path(cr);
    SetShade(cr, PaperInk);
    cairo_set_line_width(cr, layout.unit * 0.0012);
    // The path is kept for the fill, which covers the inner half of this stroke and leaves a paper
    // edge outside.
    cairo_stroke_preserve(cr);
    SetShade(cr, BandInk(m.target->colour));
    cairo_fill(cr);
    taken.push_back(Box{x - size, y - size, x + size, y + size});
  }
  cairo_restore(cr);
  // The counts, a sector at a time, inside the rim at the sector's middle;
  // one that would touch another steps inwards.
  long total = 0;
  std::vector<Box> counts;
  for (std::size_t i = 0; i < marks.size();) {
    std::size_t j = i;
    long count = 0;
    // Measured from the group's first mark, not the previous one: 5, 12, 15 and 16 degrees give
    // the groups 5 to 15 and 16. Mark i itself always passes, so j moves on.
    while (j < marks.size() && marks[j].azimuth - marks[i].azimuth <= RimSectorDegrees)
      count += marks[j++].target->count;
    total += count;
    const double middle = (marks[i].azimuth + marks[j - 1].azimuth) / 2 * DegToRad;
    const std::string text = std::to_string(count);
    writer.Type().Set(text, layout.unit * CountFont, true);
    const double w = writer.Type().Width(), h = writer.Type().Height();
    for (double inset = size * 1.5 + h * 0.7;; inset += h) {
      const double x = layout.cx + (rim * scale - inset) * std::sin(middle);
      const double y = layout.cy - (rim * scale - inset) * std::cos(middle);
      const Box box{x - w / 2, y - h / 2, x + w / 2, y + h / 2};
      // Past half the rim's radius overlap is accepted, which ends the search however crowded the
      // counts are.
      if (inset < rim * scale / 2 &&
          std::any_of(counts.begin(), counts.end(), [&](const Box& b) { return b.Overlap(box) > 0; }))
        continue;
      counts.push_back(writer.Centred(MapTextKind::RimCount, text, x, y, layout.unit * CountFont, true,
                                      DarkInk, layout.unit * HaloPad));
      break;
    }
    i = j;
  }
  taken.insert(taken.end(), counts.begin(), counts.end());
  return total;
}
