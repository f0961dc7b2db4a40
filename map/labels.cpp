#include "map/labels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "coords/degrees.h"

namespace {

// What a label must keep clear of, indexed by a uniform grid of cells so
// that a place is checked against its neighbours only: a thousand labels
// among a thousand dots stay a few milliseconds.
class Obstacles {
 public:
  Obstacles(const Box& page, double cell, double step) : page_(page), cell_(cell), step_(step) {
    columns_ = std::max(1, static_cast<int>(std::ceil((page.x1 - page.x0) / cell)));
    rows_ = std::max(1, static_cast<int>(std::ceil((page.y1 - page.y0) / cell)));
    cells_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
    pointColumns_ = static_cast<int>(std::ceil((page.x1 - page.x0) / step)) + 1;
    pointRows_ = static_cast<int>(std::ceil((page.y1 - page.y0) / step)) + 1;
    words_ = (pointColumns_ + 63) / 64;
    points_.assign(static_cast<std::size_t>(words_) * static_cast<std::size_t>(pointRows_), 0);
  }

  void AddBox(const Box& b) {
    Add(Item{b, Kind::Box});
    MarkPoints(b);
  }
  void AddDot(const Box& b) {
    Add(Item{b, Kind::Dot});
    MarkPoints(b);
  }
  // Whether a point of the lattice lies inside both the box and one added:
  // then the two share area for certain, with no item looked at.  Most
  // places tried on a crowded map end here.
  bool SurelyHit(const Box& b) const {
    int c0, c1, r0, r1;
    if (!Inside(b, c0, c1, r0, r1)) return false;
    for (int r = r0; r <= r1; ++r) {
      const std::uint64_t* row = &points_[static_cast<std::size_t>(r) * static_cast<std::size_t>(words_)];
      for (int w = c0 / 64; w <= c1 / 64; ++w) {
        const int from = std::max(c0, w * 64) - w * 64, to = std::min(c1, w * 64 + 63) - w * 64;
        const std::uint64_t mask =
            (to - from == 63 ? ~std::uint64_t{0} : ((std::uint64_t{1} << (to - from + 1)) - 1)) << from;
        if ((row[w] & mask) != 0) return true;
      }
    }
    return false;
  }
  void AddSegment(double x0, double y0, double x1, double y1) {
    Add(Item{Box{x0, y0, x1, y1}, Kind::Segment});
  }

  // Whether the box shares area with a box or is crossed by a segment.
  bool HitsBox(const Box& b) const {
    bool hit = false;
    Visit(b, [&](const Item& item) {
      hit = item.kind == Kind::Segment
                ? SegmentCrossesBox(item.box.x0, item.box.y0, item.box.x1, item.box.y1, b)
                : b.Overlap(item.box) > 0;
      return hit;
    });
    return hit;
  }
  // Whether the segment crosses a box: a thin line may cross a dot and
  // another line, never a text.
  bool HitsSegment(double x0, double y0, double x1, double y1) const {
    const Box bounds{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    bool hit = false;
    Visit(bounds, [&](const Item& item) {
      hit = item.kind == Kind::Box && SegmentCrossesBox(x0, y0, x1, y1, item.box);
      return hit;
    });
    return hit;
  }

 private:
  enum class Kind { Box, Dot, Segment };
  struct Item {
    Box box;  // a box, or a segment from (x0, y0) to (x1, y1)
    Kind kind;
  };

  static Box Bounds(const Item& item) {
    const Box& b = item.box;
    return Box{std::min(b.x0, b.x1), std::min(b.y0, b.y1), std::max(b.x0, b.x1), std::max(b.y0, b.y1)};
  }
  int Column(double x) const {
    return std::clamp(static_cast<int>(std::floor((x - page_.x0) / cell_)), 0, columns_ - 1);
  }
  int Row(double y) const {
    return std::clamp(static_cast<int>(std::floor((y - page_.y0) / cell_)), 0, rows_ - 1);
  }
  void Add(const Item& item) {
    const Box b = Bounds(item);
    const std::size_t index = items_.size();
    items_.push_back(item);
    for (int r = Row(b.y0); r <= Row(b.y1); ++r) {
      for (int c = Column(b.x0); c <= Column(b.x1); ++c) Cell(r, c).push_back(index);
    }
  }
  std::vector<std::size_t>& Cell(int r, int c) {
    return cells_[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) +
                  static_cast<std::size_t>(c)];
  }
  const std::vector<std::size_t>& Cell(int r, int c) const {
    return cells_[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) +
                  static_cast<std::size_t>(c)];
  }
  // Calls hit(item) for the items of every cell the box touches until it
  // returns true.
  template <typename Hit>
  void Visit(const Box& b, Hit hit) const {
    for (int r = Row(b.y0); r <= Row(b.y1); ++r) {
      for (int c = Column(b.x0); c <= Column(b.x1); ++c) {
        for (std::size_t index : Cell(r, c)) {
          if (hit(items_[index])) return;
        }
      }
    }
  }

  // The lattice points strictly inside a box: columns c0..c1, rows r0..r1
  // (false for none).
  bool Inside(const Box& b, int& c0, int& c1, int& r0, int& r1) const {
    auto first = [&](double low, double origin, int count) {
      int i = std::max(0, static_cast<int>(std::floor((low - origin) / step_)));
      while (i < count && origin + i * step_ <= low) ++i;
      return i;
    };
    auto last = [&](double high, double origin, int count) {
      int i = std::min(count - 1, static_cast<int>(std::ceil((high - origin) / step_)));
      while (i >= 0 && origin + i * step_ >= high) --i;
      return i;
    };
    c0 = first(b.x0, page_.x0, pointColumns_);
    c1 = last(b.x1, page_.x0, pointColumns_);
    r0 = first(b.y0, page_.y0, pointRows_);
    r1 = last(b.y1, page_.y0, pointRows_);
    return c0 <= c1 && r0 <= r1;
  }
  void MarkPoints(const Box& b) {
    int c0, c1, r0, r1;
    if (!Inside(b, c0, c1, r0, r1)) return;
    for (int r = r0; r <= r1; ++r) {
      std::uint64_t* row = &points_[static_cast<std::size_t>(r) * static_cast<std::size_t>(words_)];
      for (int c = c0; c <= c1; ++c) row[c / 64] |= std::uint64_t{1} << (c % 64);
    }
  }

  Box page_;
  double cell_, step_;
  int pointColumns_ = 1, pointRows_ = 1, words_ = 1;
  std::vector<std::uint64_t> points_;  // a bit for each lattice point inside a box or dot
  int columns_ = 1, rows_ = 1;
  std::vector<Item> items_;
  std::vector<std::vector<std::size_t>> cells_;
};

bool Within(const Box& b, const Box& page) {
  return b.x0 >= page.x0 && b.y0 >= page.y0 && b.x1 <= page.x1 && b.y1 <= page.y1;
}

// The box of width w and height h whose nearest point to the dot is the
// anchor (ax, ay), seen from the dot in the direction (dx, dy).
Box BoxFromAnchor(double ax, double ay, double dx, double dy, double w, double h) {
  // Directions within about 22 degrees of an axis centre the box on it.
  constexpr double Side = 0.38;
  const double x0 = dx > Side ? ax : dx < -Side ? ax - w : ax - w / 2;
  const double y0 = dy > Side ? ay : dy < -Side ? ay - h : ay - h / 2;
  return Box{x0, y0, x0 + w, y0 + h};
}

}  // namespace

double Box::Overlap(const Box& o) const {
  const double w = std::min(x1, o.x1) - std::max(x0, o.x0), h = std::min(y1, o.y1) - std::max(y0, o.y0);
  return w > 0 && h > 0 ? w * h : 0;
}

bool SegmentCrossesBox(double x0, double y0, double x1, double y1, const Box& box) {
  // Liang-Barsky clipping against the open box: the part of the segment
  // inside, if any, must have a length.
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {x0 - box.x0, box.x1 - x0, y0 - box.y0, box.y1 - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] <= 0) return false;  // parallel to the edge and outside or on it
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
  }
  if (t1 <= t0) return false;
  // Inside for a length: strictly inside in both directions somewhere.
  const double tm = (t0 + t1) / 2;
  const double mx = x0 + tm * dx, my = y0 + tm * dy;
  return mx > box.x0 && mx < box.x1 && my > box.y0 && my < box.y1;
}

bool BoxTouchesRim(const Box& box, const Rim& rim) {
  if (rim.radius <= 0) return false;
  // The nearest and farthest points of the box from the circle's centre.
  const double nx = std::clamp(rim.cx, box.x0, box.x1) - rim.cx;
  const double ny = std::clamp(rim.cy, box.y0, box.y1) - rim.cy;
  const double fx = std::max(std::fabs(box.x0 - rim.cx), std::fabs(box.x1 - rim.cx));
  const double fy = std::max(std::fabs(box.y0 - rim.cy), std::fabs(box.y1 - rim.cy));
  const double outer = rim.radius + rim.halfWidth, inner = rim.radius - rim.halfWidth;
  // Most boxes lie well inside or well outside the rim: the squares decide
  // those, with a margin far wider than their rounding, and hypot the few
  // near either edge, so that the answer is hypot's everywhere.
  constexpr double Margin = 1e-9;
  if (nx * nx + ny * ny > outer * outer * (1 + Margin)) return false;
  if (inner > 0 && fx * fx + fy * fy < inner * inner * (1 - Margin)) return false;
  const double nearest = std::hypot(nx, ny), farthest = std::hypot(fx, fy);
  return nearest < outer && farthest > inner;
}

std::vector<PlacedLabel> PlaceLabels(const std::vector<LabelSpec>& labels, const LabelArea& area,
                                     const std::vector<Box>& obstacles, const std::vector<Box>& dots,
                                     void (*progress)(double share)) {
  double tallest = 1;
  for (const LabelSpec& l : labels) tallest = std::max(tallest, l.height);
  // Cells of half a label's height; lattice points an eighth of it apart,
  // more than one inside every dot.
  Obstacles taken(area.page, tallest / 2, tallest / 8);
  for (const Box& b : obstacles) taken.AddBox(b);
  for (const Box& b : dots) taken.AddDot(b);

  // The 32 leader directions, as unit vectors worked out once: the axes and
  // diagonals first, then halfway between them, then halfway again.
  struct Direction {
    double dx, dy;
  };
  std::vector<Direction> directions;
  auto direction = [&](double degrees) {
    const double radians = degrees * static_cast<double>(RadiansPerDegree);
    directions.push_back(Direction{std::cos(radians), std::sin(radians)});
  };
  for (int k = 0; k < 8; ++k) direction(k * 45.0);
  for (int k = 0; k < 8; ++k) direction(22.5 + k * 45.0);
  for (int k = 0; k < 16; ++k) direction(11.25 + k * 22.5);
  // Beside the dot off the middle of a side: where the dot lies along the
  // label's side, in eighths, the nearest the middle first.
  constexpr double Slides[] = {3.0 / 8, 5.0 / 8, 2.0 / 8, 6.0 / 8, 1.0 / 8, 7.0 / 8};

  std::vector<PlacedLabel> placed;
  placed.reserve(labels.size());
  for (const LabelSpec& l : labels) {
    if (progress != nullptr && placed.size() % LabelProgressStep == 0) {
      progress(static_cast<double>(placed.size()) / static_cast<double>(labels.size()));
    }
    const double x = l.x, y = l.y, w = l.width, h = l.height, gap = area.gap;
    const Box beside[] = {
        {x + gap, y - h / 2, x + gap + w, y + h / 2},  // right
        {x - gap - w, y - h / 2, x - gap, y + h / 2},  // left
        {x - w / 2, y - gap - h, x + w / 2, y - gap},  // above
        {x - w / 2, y + gap, x + w / 2, y + gap + h},  // below
        {x + gap, y - gap - h, x + gap + w, y - gap},  // above right
        {x - gap - w, y - gap - h, x - gap, y - gap},  // above left
        {x + gap, y + gap, x + gap + w, y + gap + h},  // below right
        {x - gap - w, y + gap, x - gap, y + gap + h},  // below left
    };
    PlacedLabel result;
    result.box = beside[0];
    if (w <= 0 || h <= 0) {
      result.place = LabelPlace::Beside;
      placed.push_back(result);
      continue;
    }
    auto free = [&](const Box& b) {
      return Within(b, area.page) && !taken.SurelyHit(b) && !BoxTouchesRim(b, area.rim) && !taken.HitsBox(b);
    };
    for (const Box& b : beside) {
      if (free(b)) {
        result.box = b;
        result.place = LabelPlace::Beside;
        break;
      }
    }
    for (double f : Slides) {
      if (result.place != LabelPlace::Dropped) break;
      const Box slid[] = {
          {x + gap, y - f * h, x + gap + w, y - f * h + h},  // right
          {x - gap - w, y - f * h, x - gap, y - f * h + h},  // left
          {x - f * w, y - gap - h, x - f * w + w, y - gap},  // above
          {x - f * w, y + gap, x - f * w + w, y + gap + h},  // below
      };
      for (const Box& b : slid) {
        if (free(b)) {
          result.box = b;
          result.place = LabelPlace::Beside;
          break;
        }
      }
    }
    for (int k = 1; k <= area.leaderSteps && result.place == LabelPlace::Dropped; ++k) {
      const double reach = gap + k * area.leaderStep;
      for (const auto [dx, dy] : directions) {
        const double ax = x + reach * dx, ay = y + reach * dy;
        const Box b = BoxFromAnchor(ax, ay, dx, dy, w, h);
        const double sx = x + 1.5 * area.dotRadius * dx, sy = y + 1.5 * area.dotRadius * dy;
        if (!free(b) || taken.HitsSegment(sx, sy, ax, ay)) continue;
        result.box = b;
        result.place = LabelPlace::Leader;
        result.lineX0 = sx;
        result.lineY0 = sy;
        result.lineX1 = ax;
        result.lineY1 = ay;
        break;
      }
    }
    if (result.place != LabelPlace::Dropped) {
      taken.AddBox(result.box);
      if (result.place == LabelPlace::Leader)
        taken.AddSegment(result.lineX0, result.lineY0, result.lineX1, result.lineY1);
    }
    placed.push_back(result);
  }
  if (progress != nullptr) progress(1);
  return placed;
}
