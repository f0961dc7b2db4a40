#include "map/targets.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "map/long_path.h"
#include "map/marks.h"
#include "map/projection.h"
#include "map/rim.h"

namespace {

// A target's label as set: the name between the first strong isolate and
// its end (U+2068, U+2069), so that the numbers after a right-to-left name
// stay on its right, in a line of left-to-right direction.
std::string Isolated(const MapTarget& target) {
  std::string text = "\xe2\x81\xa8" + DrawableText(target.name) + "\xe2\x81\xa9";
  if (!target.detail.empty()) text += "  " + DrawableText(target.detail);
  return text;
}

// A dot's paper edge, in fractions of the map's width.
constexpr double DotEdgeWidth = 0.0012;
// Past this many dots a pixel map draws one dot of each colour into a small
// image and paints that at each place: a log of 100,000 squares in a
// fraction of the time arcs take.  Bilinear filtering keeps each dot at its
// fractional position.
constexpr std::size_t StampedDots = 1000;
constexpr double ManyDotsScale = 0.6;
// The dots of a square worked on several bands lie this many dot radii
// from its point.
constexpr double MultiBandSpread = 0.95;

// A mark to draw: where, its colour and its shape.
struct Mark {
  double x, y;
  int colour;
  MarkShape shape;
};

void StampMarks(cairo_t* cr, const Layout& layout, const std::vector<Mark>& marks, std::size_t from,
                std::size_t to, double dotRadius) {
  const double edge = layout.labelUnit * DotEdgeWidth;
  // Room for the largest shape (a star reaches 1.6 radii).
  const int side = static_cast<int>(std::ceil(2 * (1.6 * dotRadius + edge))) + 2;
  const double middle = side / 2.0;
  cairo_surface_t* stamp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  cairo_t* s = cairo_create(stamp);
  AddMark(s, marks[from].shape, middle, middle, dotRadius);
  SetShade(s, PaperInk);
  cairo_set_line_width(s, edge);
  cairo_stroke_preserve(s);
  SetShade(s, BandInk(marks[from].colour));
  cairo_fill(s);
  cairo_destroy(s);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(stamp);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
  cairo_set_source(cr, pattern);
  for (std::size_t i = from; i < to; ++i) {
    const double x0 = marks[i].x - middle, y0 = marks[i].y - middle;
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, -x0, -y0);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_rectangle(cr, std::floor(x0), std::floor(y0), side + 1, side + 1);
    cairo_fill(cr);
  }
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(stamp);
}

// The order the colours are drawn in: the most contacts first, so that the
// rarer bands lie on top; the legend's counts where it gives them, else the
// marks of each colour; ties in band order.
std::vector<int> DrawingOrder(const std::vector<Mark>& marks, const MapRequest& request) {
  std::map<int, long> count;
  for (const Mark& m : marks) ++count[m.colour];
  for (const MapLegendEntry& entry : request.legend) {
    if (entry.count > 0 && count.count(entry.colour) != 0) count[entry.colour] = entry.count;
  }
  std::vector<int> order;
  for (const auto& [colour, n] : count) order.push_back(colour);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return count[a] > count[b]; });
  return order;
}

}  // namespace

void DrawCentreMark(cairo_t* cr, const Layout& layout, double dotRadius) {
  // The centre: a small ring.
  SetShade(cr, DarkInk);
  cairo_set_line_width(cr, layout.unit * 0.0015);
  cairo_new_path(cr);
  cairo_arc(cr, layout.cx, layout.cy, dotRadius * 1.3, 0, FullCircle);
  cairo_stroke(cr);
}

void DrawTargetLabel(MapWriter& writer, const MapTarget& target, double x, double y, double size,
                     double halo) {
  std::string text = DrawableText(target.name);
  if (!target.detail.empty()) text += "  " + DrawableText(target.detail);
  writer.Type().Set(Isolated(target), size, true);
  writer.Put(MapTextKind::TargetLabel, text, x, y, size, DarkInk, halo);
}

int DrawTargets(cairo_t* cr, MapWriter& writer, const Layout& layout, const MapRequest& request,
                std::vector<Box> taken, MapDrawing* drawing) {
  const GeoPoint centre{request.centreLat, request.centreLon};
  std::vector<PlanePoint> dots;
  std::vector<const MapTarget*> targets;
  std::set<std::pair<double, double>> seen;
  for (const MapTarget& target : request.targets) {
    if (!seen.insert({target.lat, target.lon}).second) continue;
    double azimuth = 0;
    if (BeyondRim(layout, centre, target, azimuth)) continue;  // a mark on the rim (map/rim.h)
    dots.push_back(ProjectPoint(centre, GeoPoint{target.lat, target.lon}));
    targets.push_back(&target);
  }
  if (drawing != nullptr) drawing->dots = static_cast<int>(dots.size());

  // The colours used, their lines each drawn as one path.
  std::vector<int> colours;
  for (const MapTarget* t : targets)
    colours.push_back(t->colour < 0 || t->colour >= MapBandColours ? -1 : t->colour);
  std::vector<int> used = colours;
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  if (request.lines) {
    // Many lines thin and see-through, so that a whole log stays a map.
    const bool many = dots.size() > 200;
    cairo_set_line_width(cr, layout.unit * (many ? 0.0005 : 0.0012));
    for (int colour : used) {
      const Ink lineInk = BandInk(colour);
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
  // A whole log's dots are smaller, so that neighbours stay apart.
  const double dotRadius = layout.labelUnit * TargetDot * (dots.size() > StampedDots ? ManyDotsScale : 1.0);
  if (drawing != nullptr) drawing->centreMark = dotRadius;
  const double centreMark = dotRadius * 1.3 + layout.labelUnit * 0.00075;
  taken.push_back(
      Box{layout.cx - centreMark, layout.cy - centreMark, layout.cx + centreMark, layout.cy + centreMark});

  // The marks: one for each band of a target, a square of several bands
  // with its dots set around the point, the first band's at the top and
  // the others clockwise, each far enough out that a part of every dot
  // shows whatever is drawn over it.
  std::vector<int> all;
  for (const MapTarget* t : targets) {
    all.push_back(t->colour);
    all.insert(all.end(), t->moreColours.begin(), t->moreColours.end());
  }
  const bool shapes = UseShapes(all);
  if (drawing != nullptr) drawing->shapes = shapes;
  std::vector<Mark> marks;
  std::vector<Box> dotBoxes;
  const double dotEdge = dotRadius + layout.labelUnit * 0.0006;
  // A shape reaches farther than its disk, a star the farthest.
  const double reach = (shapes ? 1.6 : 1.0) * dotRadius + layout.labelUnit * 0.0006;
  for (std::size_t i = 0; i < dots.size(); ++i) {
    const double x = layout.X(dots[i]), y = layout.Y(dots[i]);
    const MapTarget& t = *targets[i];
    const std::size_t n = 1 + t.moreColours.size();
    const double spread = n > 1 ? MultiBandSpread * dotRadius : 0;
    for (std::size_t k = 0; k < n; ++k) {
      const int colour = k == 0 ? colours[i] : t.moreColours[k - 1];
      const double a = FullCircle * static_cast<double>(k) / static_cast<double>(n);
      marks.push_back(Mark{x + spread * std::sin(a), y - spread * std::cos(a), colour,
                           shapes ? BandShape(colour) : MarkShape::Circle});
    }
    const double r = (shapes ? reach : dotEdge) + spread;
    dotBoxes.push_back(Box{x - r, y - r, x + r, y + r});
  }
  // By colour, the commonest first.
  const std::vector<int> order = DrawingOrder(marks, request);
  std::vector<int> rank(MapBandColours + 1, 0);
  for (std::size_t k = 0; k < order.size(); ++k)
    rank[static_cast<std::size_t>(order[k] + 1)] = static_cast<int>(k);
  std::stable_sort(marks.begin(), marks.end(), [&](const Mark& a, const Mark& b) {
    return rank[static_cast<std::size_t>(a.colour + 1)] < rank[static_cast<std::size_t>(b.colour + 1)];
  });
  const bool stamped =
      dots.size() > StampedDots && cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE;
  for (std::size_t from = 0; from < marks.size();) {
    std::size_t to = from;
    while (to < marks.size() && marks[to].colour == marks[from].colour) ++to;
    if (stamped) {
      StampMarks(cr, layout, marks, from, to, dotRadius);
    } else {
      for (std::size_t i = from; i < to; ++i) AddMark(cr, marks[i].shape, marks[i].x, marks[i].y, dotRadius);
      SetShade(cr, PaperInk);
      cairo_set_line_width(cr, layout.labelUnit * DotEdgeWidth);
      cairo_stroke_preserve(cr);
      SetShade(cr, BandInk(marks[from].colour));
      cairo_fill(cr);
    }
    from = to;
  }
  if (drawing != nullptr) {
    drawing->marks.reserve(marks.size());
    for (const Mark& m : marks)
      drawing->marks.push_back(MapMark{m.x, m.y, m.colour, static_cast<int>(m.shape)});
  }

  const double size = layout.labelUnit * TargetLabelFont;
  const double halo = layout.labelUnit * HaloPad;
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
  area.gap = layout.labelUnit * LabelGap;
  area.leaderStep = layout.labelUnit * LeaderStep;
  area.leaderSteps = LeaderSteps;
  const std::vector<PlacedLabel> placed = PlaceLabels(specs, area, taken, dotBoxes, request.progress);
  // The leaders first, under every label.
  SetShade(cr, DarkInk);
  cairo_set_line_width(cr, layout.labelUnit * 0.0007);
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
      if (drawing != nullptr) drawing->labelsLeftOut.push_back(targets[of[k]]->name);
      continue;
    }
    // The box placed holds the halo's margin left and right of the text.
    DrawTargetLabel(writer, *targets[of[k]], placed[k].box.x0 + halo, placed[k].box.y0, size, halo);
  }
  type.AutoDirection(true);
  return dropped;
}
