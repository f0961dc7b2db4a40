// The bands' marks: each band's colour its own on every map and apart from
// the others as the common colour-vision deficiencies see them, the shapes
// where colour alone would not do, every band of a square shown, the rare
// bands drawn over the common ones.
#include <gtest/gtest.h>

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "map/map.h"
#include "map/marks.h"
#include "tests/map/fn31_request.h"

namespace {

// ADIF's band indices of the bands most logs hold.
constexpr int B160 = 3, B80 = 4, B60 = 5, B40 = 6, B30 = 7, B20 = 8, B17 = 9, B15 = 10, B12 = 11, B10 = 12,
              B6 = 14, B2 = 17, B70cm = 19;

using Lab = std::array<double, 3>;

// CIELAB of an ink as seen with normal vision (kind 0) or, by the
// simulation of Machado, Oliveira and Fernandes (2009, severity 1.0) on
// linear sRGB, with protanopia (1), deuteranopia (2) or tritanopia (3).
Lab Seen(Ink ink, int kind) {
  static const double M[4][3][3] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}},
      {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}},
      {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};
  auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  const double in[3] = {linear(ink.r), linear(ink.g), linear(ink.b)};
  double c[3];
  for (int i = 0; i < 3; ++i)
    c[i] = std::clamp(M[kind][i][0] * in[0] + M[kind][i][1] * in[1] + M[kind][i][2] * in[2], 0.0, 1.0);
  const double x = (0.4124 * c[0] + 0.3576 * c[1] + 0.1805 * c[2]) / 0.95047;
  const double y = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
  const double z = (0.0193 * c[0] + 0.1192 * c[1] + 0.9505 * c[2]) / 1.08883;
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
  return Lab{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double Apart(Ink a, Ink b, int kind) {
  const Lab p = Seen(a, kind), q = Seen(b, kind);
  return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

TEST(MapBands, EachBandHasItsOwnColourAndShape) {
  // The bands most logs hold, and any two neighbours up to 70 cm, stay
  // apart for every kind of vision.
  constexpr double Least = 13;
  const int common[] = {B160, B80, B40, B30, B20, B17, B15, B12, B10, B6, B2};
  for (int kind = 0; kind < 4; ++kind) {
    for (int a : common) {
      for (int b : common) {
        if (a < b) {
          EXPECT_GE(Apart(BandInk(a), BandInk(b), kind), Least) << a << " " << b << " kind " << kind;
        }
      }
    }
    for (int a = 0; a < B70cm; ++a)
      EXPECT_GE(Apart(BandInk(a), BandInk(a + 1), kind), Least) << a << " kind " << kind;
  }
  // 2190 m to 70 cm: twenty colours; every band with its shape, ten in a
  // row never the same, and no two bands the same mark.
  std::set<std::array<double, 3>> inks;
  std::set<std::pair<std::array<double, 3>, int>> marks;
  for (int band = 0; band < MapBandColours; ++band) {
    const Ink ink = BandInk(band);
    if (band <= B70cm) inks.insert({ink.r, ink.g, ink.b});
    marks.insert({{ink.r, ink.g, ink.b}, static_cast<int>(BandShape(band))});
    for (int k = 1; k < MarkShapes && band + k < MapBandColours; ++k)
      EXPECT_NE(BandShape(band), BandShape(band + k));
  }
  EXPECT_EQ(inks.size(), static_cast<std::size_t>(B70cm + 1));
  EXPECT_EQ(marks.size(), static_cast<std::size_t>(MapBandColours));
  // 160 m, on one map as on another, and not 6 m's.
  EXPECT_NE(Apart(BandInk(B160), BandInk(B6), 0), 0);
}

// A map of targets drawn to an SVG in memory: what it drew, and the SVG.
MapDrawing Draw(const MapRequest& request, std::string* svg = nullptr) {
  std::string out;
  double width = 0, height = 0;
  PaperSize(MapPaper::A4, width, height);
  cairo_surface_t* surface = cairo_svg_surface_create_for_stream(
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out, width, height);
  cairo_t* cr = cairo_create(surface);
  MapDrawing drawing;
  DrawMap(cr, request, width, height, &drawing);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  if (svg != nullptr) *svg = out;
  return drawing;
}

TEST(MapBands, EveryBandOfASquareIsSeenAndTheRareOnTop) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> squares;     // the bands of each square, first the target's colour
    std::vector<std::pair<int, long>> counts;  // the legend's contacts per band
    bool shapes;
  };
  const Case cases[] = {
      {"one square on three bands", {{B40, B20, B10}}, {{B40, 50}, {B20, 400}, {B10, 2}}, false},
      {"three squares, 20 m commonest", {{B20}, {B6}, {B20, B2}}, {{B20, 900}, {B6, 3}, {B2, 40}}, false},
      {"nine bands", {{B160}, {B80}, {B40}, {B30}, {B20}, {B17}, {B15}, {B12}, {B10, B160}}, {}, true},
      {"60 m beside 20 m", {{B60, B20}}, {{B60, 1}, {B20, 1}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapRequest r = Fn31Request();
    r.targets.resize(c.squares.size(), r.targets[0]);
    for (std::size_t i = 0; i < c.squares.size(); ++i) {
      r.targets[i].lat = 10.0 + 7 * static_cast<double>(i);
      r.targets[i].lon = -30.0;
      r.targets[i].colour = c.squares[i][0];
      r.targets[i].moreColours.assign(c.squares[i].begin() + 1, c.squares[i].end());
    }
    for (const auto& [band, n] : c.counts) r.legend.push_back(MapLegendEntry{"band", band, n});
    const MapDrawing drawing = Draw(r);
    EXPECT_EQ(drawing.shapes, c.shapes);
    // One mark for each band of each square, around its point, none on
    // another's centre.
    std::size_t marks = 0;
    for (const auto& bands : c.squares) marks += bands.size();
    ASSERT_EQ(drawing.marks.size(), marks);
    for (std::size_t i = 0; i < drawing.marks.size(); ++i) {
      for (std::size_t k = 0; k < i; ++k) {
        EXPECT_GT(
            std::hypot(drawing.marks[i].x - drawing.marks[k].x, drawing.marks[i].y - drawing.marks[k].y), 1.0)
            << i << " " << k;
      }
      EXPECT_EQ(drawing.marks[i].shape,
                static_cast<int>(c.shapes ? BandShape(drawing.marks[i].colour) : MarkShape::Circle));
    }
    // Drawn by colour, the more contacts first.
    auto count = [&](int colour) {
      for (const auto& [band, n] : c.counts) {
        if (band == colour) return n;
      }
      return 1L;
    };
    for (std::size_t i = 1; i < drawing.marks.size(); ++i)
      EXPECT_GE(count(drawing.marks[i - 1].colour), count(drawing.marks[i].colour)) << i;
    if (c.shapes) {
      std::set<int> shapes, colours;
      for (const MapMark& m : drawing.marks) {
        shapes.insert(m.shape);
        colours.insert(m.colour);
      }
      EXPECT_EQ(shapes.size(), colours.size());
    }
  }
}

TEST(MapBands, ABandIsTheSameColourOnEveryMap) {
  // 20 m (Okabe-Ito's orange, #E69F00) alone, and among other bands.
  const std::string orange = "fill:rgb(90.196078%,62.352941%,0%)";
  for (const std::vector<int>& bands : {std::vector<int>{B20}, std::vector<int>{B160, B80, B20, B2}}) {
    MapRequest r = Fn31Request();
    r.targets.resize(1);
    r.targets[0].colour = bands[0];
    r.targets[0].moreColours.assign(bands.begin() + 1, bands.end());
    std::string svg;
    Draw(r, &svg);
    EXPECT_NE(svg.find(orange), std::string::npos) << bands.size();
  }
}

}  // namespace

namespace {

// A legend of many bands, as a log of every band gives it, keeps clear of
// the spoke letters ("W" on the left) as every label does.
TEST(MapBands, ALongLegendKeepsClearOfTheSpokes) {
  MapRequest r = Fn31Request();
  const int bands[] = {B160, B80, B60, B40, B30, B20, B17, B15, B12, B10, B6, B2, B70cm};
  const char* names[] = {"160m", "80m", "60m", "40m", "30m", "20m", "17m",
                         "15m",  "12m", "10m", "6m",  "2m",  "70cm"};
  for (int i = 0; i < 13; ++i) {
    r.legend.push_back(MapLegendEntry{std::string(names[i]) + "  " + std::to_string(1000 + 37 * i), bands[i],
                                      1000 + 37 * i});
  }
  for (const int pixels : {1200, 600}) {
    SCOPED_TRACE(pixels);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels, pixels);
    cairo_t* cr = cairo_create(image);
    MapDrawing drawing;
    DrawMap(cr, r, pixels, pixels, &drawing);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    int legend = 0;
    for (const MapText& f : drawing.texts) {
      if (f.kind != MapTextKind::Footer) continue;
      ++legend;
      for (const MapText& s : drawing.texts) {
        if (s.kind != MapTextKind::SpokeLabel) continue;
        const bool overlap = f.x0 < s.x1 && s.x0 < f.x1 && f.y0 < s.y1 && s.y0 < f.y1;
        EXPECT_FALSE(overlap) << f.text << " over " << s.text;
      }
    }
    EXPECT_GE(legend, 14);  // the scale and the 13 bands
  }
}

}  // namespace
