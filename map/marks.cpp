#include "map/marks.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "map/layout.h"
#include "map/request.h"

namespace {

constexpr Ink Hex(unsigned rgb) {
  return Ink{((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}

// One colour for each band from 2190 m to 70 cm, from palettes made to
// stay apart under the common colour-vision deficiencies: Okabe and Ito's
// (Color Universal Design, 2008) and Paul Tol's "bright", "vibrant" and
// "muted" schemes (SRON technical note SRON/EPS/TN/09-002).  The bands
// most logs hold, 160 m to 10 m with 6 m and 2 m (ColourOnlyBands), are
// at least 13 CIELAB units apart from each other for normal vision and as
// protanopia, deuteranopia and tritanopia see them (Machado, Oliveira and
// Fernandes 2009, severity 1), and so are any two neighbours in band
// order; the other bands take their shapes as well (UseShapes).  None is
// as light as the land's grey or the sea's blue.
constexpr Ink CommonBands[] = {
    Hex(0xEE6677),  // 2190m  Tol bright red
    Hex(0x009E73),  // 630m   Okabe-Ito bluish green
    Hex(0xAA3377),  // 560m   Tol bright purple
    Hex(0xD55E00),  // 160m   Okabe-Ito vermillion
    Hex(0x0072B2),  // 80m    Okabe-Ito blue
    Hex(0xCCBB44),  // 60m    Tol bright yellow
    Hex(0x999933),  // 40m    Tol muted olive
    Hex(0xCC79A7),  // 30m    Okabe-Ito reddish purple
    Hex(0xE69F00),  // 20m    Okabe-Ito orange
    Hex(0x56B4E9),  // 17m    Okabe-Ito sky blue
    Hex(0xEE3377),  // 15m    Tol vibrant magenta
    Hex(0x117733),  // 12m    Tol muted green
    Hex(0x332288),  // 10m    Tol muted indigo
    Hex(0x44AA99),  // 8m     Tol muted teal
    Hex(0x222222),  // 6m     near black
    Hex(0xEE7733),  // 5m     Tol vibrant orange
    Hex(0x4477AA),  // 4m     Tol bright blue
    Hex(0x882255),  // 2m     Tol muted wine
    Hex(0x33BBEE),  // 1.25m  Tol vibrant cyan
    Hex(0x666666),  // 70cm   dark grey
};
// The bands told apart by colour alone: 160, 80, 40, 30, 20, 17, 15, 12,
// 10, 6 and 2 m, by their indices in ADIF's order.
constexpr int ColourOnlyBands[] = {3, 4, 6, 7, 8, 9, 10, 11, 12, 14, 17};
constexpr int CommonBandCount = static_cast<int>(sizeof CommonBands / sizeof CommonBands[0]);
// The bands past 70 cm (and ADIF's "other" and no band) take the colours
// again from 630 m's: a band's ink that of the band 19 below it, whose
// shape is another.
// The map's red, for points that are no band's.
constexpr Ink MapRed{0.70, 0.05, 0.05};

}  // namespace

Ink BandInk(int colour) {
  if (colour < 0 || colour >= MapBandColours) return MapRed;
  return CommonBands[colour < CommonBandCount ? colour : colour - (CommonBandCount - 1)];
}

MarkShape BandShape(int colour) {
  if (colour < 0 || colour >= MapBandColours) return MarkShape::Circle;
  // 160 m (index 3) the disk, then one shape after another up the bands:
  // ten bands in a row never share one.
  return static_cast<MarkShape>((colour + MarkShapes - 3) % MarkShapes);
}

bool UseShapes(const std::vector<int>& colours) {
  std::vector<int> distinct = colours;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  if (distinct.size() > static_cast<std::size_t>(MaxColourOnlyBands)) return true;
  const auto colourOnly = [](int colour) {
    return colour < 0 || std::find(std::begin(ColourOnlyBands), std::end(ColourOnlyBands), colour) !=
                             std::end(ColourOnlyBands);
  };
  return !std::all_of(distinct.begin(), distinct.end(), colourOnly);
}

void AddMark(cairo_t* cr, MarkShape shape, double x, double y, double radius) {
  cairo_new_sub_path(cr);
  // The k-th corner of an outline.
  const auto corner = [cr](int k, double px, double py) {
    if (k == 0) {
      cairo_move_to(cr, px, py);
    } else {
      cairo_line_to(cr, px, py);
    }
  };
  // A polygon of n corners on a circle of r, the first at the angle start
  // (radians clockwise from up), every other corner at inner * r for a star.
  auto polygon = [&](int n, double r, double start, double inner) {
    for (int k = 0; k < n; ++k) {
      const double a = start + k * FullCircle / n;
      const double rk = (k % 2 == 1 && inner > 0) ? inner * r : r;
      corner(k, x + rk * std::sin(a), y - rk * std::cos(a));
    }
    cairo_close_path(cr);
  };
  constexpr double Quarter = FullCircle / 4;
  switch (shape) {
    case MarkShape::Circle:
      cairo_arc(cr, x, y, radius, 0, FullCircle);
      return;
    case MarkShape::Square:
      polygon(4, radius * 1.25, FullCircle / 8, 0);
      return;
    case MarkShape::TriangleUp:
      polygon(3, radius * 1.45, 0, 0);
      return;
    case MarkShape::Diamond:
      polygon(4, radius * 1.35, 0, 0);
      return;
    case MarkShape::TriangleDown:
      polygon(3, radius * 1.45, FullCircle / 2, 0);
      return;
    case MarkShape::TriangleRight:
      polygon(3, radius * 1.45, Quarter, 0);
      return;
    case MarkShape::Hexagon:
      polygon(6, radius * 1.1, 0, 0);
      return;
    case MarkShape::Star:
      polygon(10, radius * 1.6, 0, 0.45);
      return;
    case MarkShape::Plus:
    case MarkShape::Saltire: {
      // Twelve corners: a cross of arms a third of its width wide.
      const double r = radius * 1.3, t = r / 3;
      const double xs[] = {-t, t, t, r, r, t, t, -t, -t, -r, -r, -t};
      const double ys[] = {-r, -r, -t, -t, t, t, r, r, t, t, -t, -t};
      const double turn = shape == MarkShape::Saltire ? FullCircle / 8 : 0;
      const double c = std::cos(turn), s = std::sin(turn);
      for (int k = 0; k < 12; ++k) {
        corner(k, x + xs[k] * c - ys[k] * s, y + xs[k] * s + ys[k] * c);
      }
      cairo_close_path(cr);
      return;
    }
  }
}
