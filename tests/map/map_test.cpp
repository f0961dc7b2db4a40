// The map files: the format from the name, a target's dot where its exact
// geodesic puts it, each format's kind, size and content, and the failures
// of writing.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <cairo.h>
#include <cmath>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "map/labels.h"
#include "map/layout.h"
#include "map/map.h"
#include "map/png.h"
#include "tests/map/fn31_request.h"
#include "tests/support/clarke_reference.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr double DegToRad = 0.017453292519943295769;
constexpr double HalfMeridianKm = 20003.776085966;

class MapFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.Made()); }
  std::set<std::string> Names() const { return Listing(dir_); }
  MapRequest Request(const std::string& name) const {
    MapRequest r = Fn31Request();
    r.path = (dir_ / name).string();
    return r;
  }
  TempDir temp_{"tavo-map"};
  fs::path dir_ = temp_.Path();
};

TEST(MapFormat, FromTheExtension) {
  struct Case {
    const char* path;
    MapFormat format;
  };
  const Case cases[] = {
      {"wall.png", MapFormat::Png}, {"wall.svg", MapFormat::Svg},      {"wall.pdf", MapFormat::Pdf},
      {"WALL.PDF", MapFormat::Pdf}, {"dir.x/map.Svg", MapFormat::Svg}, {"a.b.png", MapFormat::Png},
      {"wall", MapFormat::None},    {"wall.jpg", MapFormat::None},     {"wall.png.bak", MapFormat::None},
      {".png", MapFormat::None},    {"dir.png/wall", MapFormat::None}, {"", MapFormat::None},
  };
  for (const Case& c : cases) EXPECT_EQ(MapFormatOfPath(c.path), c.format) << c.path;
  EXPECT_EQ(DefaultMapSize(MapFormat::Png), 1200);
  EXPECT_NEAR(DefaultMapSize(MapFormat::Pdf), 210 / 25.4 * 72, 0.01);
  EXPECT_NEAR(DefaultMapSize(MapFormat::Svg), 210 / 25.4 * 72, 0.01);
}

TEST(MapLabels, KeptApartWhereTheyCanMove) {
  struct Case {
    const char* name;
    std::vector<LabelSpec> labels;
    std::vector<Box> taken;
  };
  const Case cases[] = {
      // Four dots on a small square and one in line above them: the first
      // place of most of them would cover a neighbour's dot or label.
      {"crowd",
       {{500, 500, 60, 12}, {520, 500, 60, 12}, {500, 520, 60, 12}, {520, 520, 60, 12}, {510, 480, 60, 12}},
       {}},
      // At the right edge the label goes left; at the top, not above.
      {"right edge", {{990, 500, 80, 12}}, {}},
      {"top corner", {{995, 3, 80, 12}}, {}},
      // A grid label where the first place would be.
      {"taken", {{300, 300, 50, 12}}, {{305, 290, 360, 310}}},
      // Every place beside the dot taken: out along a leader.
      // (A gap above and below the dot lets the line through.)
      {"leader", {{300, 300, 50, 12}}, {{200, 280, 298, 320}, {302, 280, 400, 320}}},
      // A dot just inside the rim: its label may not cross the circle.
      {"rim", {{500, 103, 60, 12}, {897, 500, 60, 12}}, {}},
  };
  LabelArea area;
  area.page = Box{0, 0, 1000, 1000};
  area.rim = Rim{500, 500, 400, 1};
  area.dotRadius = 3;
  area.gap = 4;
  area.leaderStep = 12;
  area.leaderSteps = 4;
  for (const Case& c : cases) {
    std::vector<Box> dots;
    for (const LabelSpec& l : c.labels) dots.push_back(Box{l.x - 3, l.y - 3, l.x + 3, l.y + 3});
    const std::vector<PlacedLabel> placed = PlaceLabels(c.labels, area, c.taken, dots);
    ASSERT_EQ(placed.size(), c.labels.size()) << c.name;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const Box& b = placed[i].box;
      ASSERT_NE(placed[i].place, LabelPlace::Dropped) << c.name << " label " << i;
      EXPECT_NEAR(b.x1 - b.x0, c.labels[i].width, 1e-9) << c.name;
      EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= 1000 && b.y1 <= 1000) << c.name << " label " << i;
      EXPECT_FALSE(BoxTouchesRim(b, area.rim)) << c.name << " label " << i;
      for (std::size_t k = 0; k < i; ++k)
        EXPECT_EQ(b.Overlap(placed[k].box), 0) << c.name << " labels " << i << ", " << k;
      for (const Box& t : c.taken) EXPECT_EQ(b.Overlap(t), 0) << c.name << " label " << i;
      for (const Box& d : dots) EXPECT_EQ(b.Overlap(d), 0) << c.name << " label " << i << " on a dot";
      // Beside its own dot, or at the end of its leader.
      const double reach = placed[i].place == LabelPlace::Beside
                               ? area.gap * std::sqrt(2.0) + 0.01
                               : area.gap + area.leaderSteps * area.leaderStep + 0.01;
      const double dx = std::max({b.x0 - c.labels[i].x, c.labels[i].x - b.x1, 0.0});
      const double dy = std::max({b.y0 - c.labels[i].y, c.labels[i].y - b.y1, 0.0});
      EXPECT_LE(std::hypot(dx, dy), reach) << c.name << " label " << i;
      if (placed[i].place == LabelPlace::Leader) {
        const PlacedLabel& p = placed[i];
        for (const Box& t : c.taken)
          EXPECT_FALSE(SegmentCrossesBox(p.lineX0, p.lineY0, p.lineX1, p.lineY1, t));
        for (std::size_t k = 0; k < placed.size(); ++k) {
          if (k != i) {
            EXPECT_FALSE(SegmentCrossesBox(p.lineX0, p.lineY0, p.lineX1, p.lineY1, placed[k].box));
          }
        }
      }
    }
  }
  EXPECT_EQ(
      PlaceLabels({{300, 300, 50, 12}}, area, {{200, 280, 298, 320}, {302, 280, 400, 320}}, {})[0].place,
      LabelPlace::Leader);
  // No room at all: the label is dropped, never laid over something.
  EXPECT_EQ(PlaceLabels({{500, 500, 40, 10}}, area, {{0, 0, 1000, 1000}}, {})[0].place, LabelPlace::Dropped);
  // Every place with the dot at the middle of a side taken, and no leaders:
  // the label slides along its right side until the dot is 3/8 of the way
  // down it (y from 295.5, clear of the box that ends at 295).
  LabelArea noLeaders = area;
  noLeaders.leaderSteps = 0;
  const PlacedLabel slid =
      PlaceLabels({{300, 300, 50, 12}}, noLeaders,
                  {{200, 280, 296, 320}, {304, 290, 360, 295}, {304, 308, 360, 330}}, {})[0];
  EXPECT_EQ(slid.place, LabelPlace::Beside);
  EXPECT_EQ(std::vector<double>({slid.box.x0, slid.box.y0, slid.box.x1, slid.box.y1}),
            std::vector<double>({304, 295.5, 354, 307.5}));
}

// A long placement tells its progress: shares that never go back, every
// LabelProgressStep labels from 0, and 1 at the end.
std::vector<double> ProgressSeen;
void SeeProgress(double share) { ProgressSeen.push_back(share); }

TEST(MapLabels, PlacementTellsItsProgress) {
  LabelArea area;
  area.page = Box{0, 0, 1000, 1000};
  area.rim = Rim{500, 500, 400, 1};
  area.gap = 4;
  std::vector<LabelSpec> labels;
  for (int i = 0; i < 2500; ++i) labels.push_back(LabelSpec{200.0 + i % 600, 200.0 + i / 5, 20, 8});
  ProgressSeen.clear();
  EXPECT_EQ(PlaceLabels(labels, area, {}, {}, SeeProgress).size(), labels.size());
  ASSERT_EQ(ProgressSeen.size(), 4u);  // at 0, 1024 and 2048 labels, and the end
  EXPECT_EQ(ProgressSeen.front(), 0);
  EXPECT_EQ(ProgressSeen.back(), 1);
  EXPECT_TRUE(std::is_sorted(ProgressSeen.begin(), ProgressSeen.end()));
  EXPECT_DOUBLE_EQ(ProgressSeen[1], 1024.0 / 2500);
}

TEST(MapLabels, SegmentsAndTheRim) {
  const Box box{10, 10, 20, 20};
  struct Case {
    double x0, y0, x1, y1;
    bool crosses;
  };
  const Case cases[] = {
      {0, 15, 30, 15, true},  {15, 0, 15, 30, true},   {0, 0, 30, 30, true},   {12, 12, 18, 18, true},
      {0, 10, 30, 10, false}, {0, 5, 30, 5, false},    {20, 0, 20, 30, false}, {0, 30, 30, 0, true},
      {0, 19, 19, 0, false},  {25, 25, 40, 40, false}, {15, 15, 15, 15, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SegmentCrossesBox(c.x0, c.y0, c.x1, c.y1, box), c.crosses)
        << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
  }
  const Rim rim{0, 0, 100, 1};
  EXPECT_FALSE(BoxTouchesRim(Box{-10, -10, 10, 10}, rim));                  // inside
  EXPECT_TRUE(BoxTouchesRim(Box{95, -5, 105, 5}, rim));                     // across
  EXPECT_TRUE(BoxTouchesRim(Box{60, 60, 80, 80}, rim));                     // a corner out
  EXPECT_FALSE(BoxTouchesRim(Box{102, -5, 120, 5}, rim));                   // outside
  EXPECT_TRUE(BoxTouchesRim(Box{100.5, -5, 120, 5}, rim));                  // within the rim's width
  EXPECT_FALSE(BoxTouchesRim(Box{-200, -200, 200, 200}, Rim{0, 0, 0, 1}));  // no rim
}

// A repeatable stream of numbers in [0, 1).
struct Draws {
  unsigned s;
  double operator()() {
    s = s * 1103515245u + 12345u;
    return static_cast<double>((s >> 8) & 0xffffff) / 16777216.0;
  }
};

// Whatever the boxes, the rim test answers as the distances from the
// centre to the box's nearest and farthest points say, near the rim's two
// edges too, where its quick answers from the squares must not decide.
TEST(MapLabels, TheRimTestIsTheDistancesTest) {
  Draws next{7};
  int touching = 0;
  for (int i = 0; i < 200000; ++i) {
    const Rim rim{next() * 1000, next() * 1000, next() < 0.05 ? 0 : next() * 500, next() * 3};
    // The box's nearest corner put at a distance from the centre about
    // either edge of the rim, often within a few units in the last place.
    const double angle = next() * 6.283185307179586;
    const double edge = next() < 0.5 ? rim.radius + rim.halfWidth : rim.radius - rim.halfWidth;
    const double r = next() < 0.5 ? edge * (1 + (next() - 0.5) * 1e-15) : edge + (next() - 0.5) * 20;
    const double x = rim.cx + r * std::cos(angle), y = rim.cy + r * std::sin(angle);
    const double w = next() < 0.3 ? 0 : next() * 80, h = next() < 0.3 ? 0 : next() * 30;
    const Box box = next() < 0.5 ? Box{x, y, x + w, y + h} : Box{x - w, y - h, x, y};
    const double nearest =
        std::hypot(std::clamp(rim.cx, box.x0, box.x1) - rim.cx, std::clamp(rim.cy, box.y0, box.y1) - rim.cy);
    const double farthest = std::hypot(std::max(std::fabs(box.x0 - rim.cx), std::fabs(box.x1 - rim.cx)),
                                       std::max(std::fabs(box.y0 - rim.cy), std::fabs(box.y1 - rim.cy)));
    const bool expected =
        rim.radius > 0 && nearest < rim.radius + rim.halfWidth && farthest > rim.radius - rim.halfWidth;
    touching += expected;
    ASSERT_EQ(BoxTouchesRim(box, rim), expected) << i;
  }
  // Both answers were asked for, many times.
  EXPECT_GT(touching, 20000);
  EXPECT_LT(touching, 180000);
}

// Random crowds of dots, labels and obstacles on a page with a rim: every
// label placed keeps every rule, whichever of its places it took.
TEST(MapLabels, RandomCrowdsKeepEveryRule) {
  LabelArea area;
  area.page = Box{0, 0, 1000, 1000};
  area.rim = Rim{500, 520, 420, 1.5};
  area.dotRadius = 4;
  area.gap = 6;
  area.leaderStep = 6;
  area.leaderSteps = 12;
  const double reachBeside = area.gap * std::sqrt(2.0) + 1e-9;
  const double reachLeader = area.gap + area.leaderSteps * area.leaderStep + 1e-9;
  Draws next{11};
  int beside = 0, leader = 0, dropped = 0;
  for (int round = 0; round < 60; ++round) {
    const int n = 5 + static_cast<int>(next() * 300);
    std::vector<LabelSpec> labels;
    std::vector<Box> dots, obstacles;
    for (int i = 0; i < n; ++i) {
      // Some dots in a tight cluster, the rest anywhere in the circle.
      const double a = next() * 6.283185307179586;
      const double r = next() < 0.3 ? next() * 60 : std::sqrt(next()) * 415;
      const double x = 500 + r * std::cos(a), y = 520 + r * std::sin(a);
      labels.push_back(LabelSpec{x, y, 20 + next() * 150, 10 + next() * 12});
      dots.push_back(Box{x - 4, y - 4, x + 4, y + 4});
    }
    for (int i = 0; i < 6; ++i) {
      const double x = next() * 950, y = next() * 980;
      obstacles.push_back(Box{x, y, x + 10 + next() * 40, y + 10 + next() * 10});
    }
    const std::vector<PlacedLabel> placed = PlaceLabels(labels, area, obstacles, dots);
    ASSERT_EQ(placed.size(), labels.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const PlacedLabel& p = placed[i];
      const Box& b = p.box;
      SCOPED_TRACE("round " + std::to_string(round) + ", label " + std::to_string(i));
      if (p.place == LabelPlace::Dropped) {
        ++dropped;
        continue;
      }
      (p.place == LabelPlace::Beside ? beside : leader) += 1;
      EXPECT_NEAR(b.x1 - b.x0, labels[i].width, 1e-9);
      EXPECT_NEAR(b.y1 - b.y0, labels[i].height, 1e-9);
      EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= 1000 && b.y1 <= 1000);
      EXPECT_FALSE(BoxTouchesRim(b, area.rim));
      for (const Box& o : obstacles) EXPECT_EQ(b.Overlap(o), 0);
      for (const Box& d : dots) EXPECT_EQ(b.Overlap(d), 0);
      for (std::size_t k = 0; k < i; ++k) {
        if (placed[k].place != LabelPlace::Dropped) {
          EXPECT_EQ(b.Overlap(placed[k].box), 0) << "label " << k;
        }
      }
      const double dx = std::max({b.x0 - labels[i].x, labels[i].x - b.x1, 0.0});
      const double dy = std::max({b.y0 - labels[i].y, labels[i].y - b.y1, 0.0});
      EXPECT_LE(std::hypot(dx, dy), p.place == LabelPlace::Beside ? reachBeside : reachLeader);
      if (p.place == LabelPlace::Beside) {
        // Beside: the gap away, the dot level with the box or off its corner.
        EXPECT_GE(std::hypot(dx, dy), area.gap - 1e-9);
        continue;
      }
      // A leader crosses no text, and ends on the label's edge.
      for (const Box& o : obstacles)
        EXPECT_FALSE(SegmentCrossesBox(p.lineX0, p.lineY0, p.lineX1, p.lineY1, o));
      for (std::size_t k = 0; k < placed.size(); ++k) {
        if (k != i && placed[k].place != LabelPlace::Dropped) {
          EXPECT_FALSE(SegmentCrossesBox(p.lineX0, p.lineY0, p.lineX1, p.lineY1, placed[k].box));
        }
      }
      EXPECT_LE(std::max({b.x0 - p.lineX1, p.lineX1 - b.x1, b.y0 - p.lineY1, p.lineY1 - b.y1}), 1e-9);
    }
  }
  // Every kind of place was taken, and some labels found none.
  EXPECT_GT(beside, 500);
  EXPECT_GT(leader, 100);
  EXPECT_GT(dropped, 100);
}

// The numbers of an SVG path's "d" attribute, pairs of x and y.
std::vector<double> PathNumbers(std::string d) {
  for (char& c : d) {
    if (std::isalpha(static_cast<unsigned char>(c))) c = ' ';
  }
  std::vector<double> numbers;
  std::istringstream in(d);
  double v;
  while (in >> v) numbers.push_back(v);
  return numbers;
}

struct Extent {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  double Cx() const { return (x0 + x1) / 2; }
  double Cy() const { return (y0 + y1) / 2; }
};
Extent Bounds(const std::vector<double>& xy) {
  Extent e;
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
    e.x0 = std::min(e.x0, xy[i]);
    e.x1 = std::max(e.x1, xy[i]);
    e.y0 = std::min(e.y0, xy[i + 1]);
    e.y1 = std::max(e.y1, xy[i + 1]);
  }
  return e;
}

// The "d" of every path whose style contains the given fill.
std::vector<std::string> PathsFilled(const std::string& svg, const std::string& fill) {
  std::vector<std::string> found;
  const std::string style = "<path style=\"", d = "\" d=\"";
  for (std::size_t at = svg.find(style); at != std::string::npos; at = svg.find(style, at + 1)) {
    const std::size_t styleEnd = svg.find(d, at);
    if (styleEnd == std::string::npos) break;
    if (svg.substr(at, styleEnd - at).find("fill:" + fill + ";") == std::string::npos) continue;
    const std::size_t begin = styleEnd + d.size();
    found.push_back(svg.substr(begin, svg.find('"', begin) - begin));
  }
  return found;
}

TEST_F(MapFiles, SvgPutsTheDotAtTheExactGeodesic) {
  MapRequest r = Request("fn31.svg");
  r.targets.resize(1);
  ASSERT_EQ(WriteMap(r), "");
  const std::string svg = ReadFile(r.path);
  // The sea is the disk of the map: its centre and radius.
  const std::vector<std::string> sea = PathsFilled(svg, "rgb(92%,95%,98%)");
  ASSERT_EQ(sea.size(), 1u);
  const Extent disk = Bounds(PathNumbers(sea[0]));
  const double radius = (disk.x1 - disk.x0) / 2;
  EXPECT_NEAR(disk.y1 - disk.y0, 2 * radius, 0.01);
  // The target's dot: the one small disk in the target colour.
  const std::vector<std::string> dots = PathsFilled(svg, "rgb(70%,5%,5%)");
  ASSERT_EQ(dots.size(), 1u);
  const Extent dot = Bounds(PathNumbers(dots[0]));
  EXPECT_LT(dot.x1 - dot.x0, 10);

  const GeographicLib::Geodesic& clarke = ReferenceClarke();
  double s12, azi1, azi2;
  clarke.Inverse(r.centreLat, r.centreLon, r.targets[0].lat, r.targets[0].lon, s12, azi1, azi2);
  const double rho = s12 / 1000 / HalfMeridianKm * radius;
  EXPECT_NEAR(dot.Cx(), disk.Cx() + rho * std::sin(azi1 * DegToRad), 1.0);
  EXPECT_NEAR(dot.Cy(), disk.Cy() - rho * std::cos(azi1 * DegToRad), 1.0);
  // And the azimuth is JO01aa's from FN31pr, not some other point's.
  EXPECT_NEAR(azi1, 52.9, 0.2);
  // The centre's ring is only a ring, with targets or without, with lines
  // or without: drawn after the title, it once began with a line from where
  // the subtitle had been set.
  for (const int targets : {1, 0}) {
    MapRequest bare = Request("bare.svg");
    bare.targets.resize(static_cast<std::size_t>(targets));
    bare.lines = false;
    ASSERT_EQ(WriteMap(bare), "");
    const std::string page = ReadFile(bare.path);
    bool found = false;
    for (std::size_t at = page.find("<path style=\"fill:none;"); at != std::string::npos;
         at = page.find("<path style=\"fill:none;", at + 1)) {
      const std::size_t d = page.find(" d=\"", at) + 4;
      const Extent e = Bounds(PathNumbers(page.substr(d, page.find('"', d) - d)));
      if (std::fabs(e.Cx() - disk.Cx()) < 1 && std::fabs(e.Cy() - disk.Cy()) < 1 && e.x1 - e.x0 < 20)
        found = true;
      // No stroked path runs from the title band down into the map.
      if (e.y0 < disk.y0 - 15) {
        EXPECT_LT(e.y1, disk.y0) << page.substr(at, 200);
      }
    }
    EXPECT_TRUE(found) << "the centre's ring, " << targets << " targets";
  }
}

// Width and height of a PNG from its header.
void PngSize(const std::string& bytes, int& width, int& height) {
  auto word = [&](std::size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  width = word(16);
  height = word(20);
}

TEST_F(MapFiles, EachFormatHasItsKindSizeAndContent) {
  // PNG: the signature, 1200 x 1200 by default, and a picture: paper, sea
  // and land each cover a real part of it, with antialiased shades between.
  const MapRequest png = Request("wall.png");
  ASSERT_EQ(WriteMap(png), "");
  const std::string pngBytes = ReadFile(png.path);
  ASSERT_GT(pngBytes.size(), 24u);
  EXPECT_EQ(pngBytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  int width = 0, height = 0;
  PngSize(pngBytes, width, height);
  EXPECT_EQ(width, 1200);
  EXPECT_EQ(height, 1200);
  cairo_surface_t* image = cairo_image_surface_create_from_png(png.path.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  double paper = 0, sea = 0, land = 0, other = 0;
  for (int y = 0; y < 1200; ++y) {
    for (int x = 0; x < 1200; ++x) {
      const unsigned char* px = data + y * stride + x * 4;  // B, G, R
      const int b = px[0], g = px[1], red = px[2];
      if (red == 255 && g == 255 && b == 255)
        ++paper;
      else if (std::abs(red - 235) < 3 && std::abs(g - 242) < 3 && std::abs(b - 250) < 3)
        ++sea;
      else if (std::abs(red - 194) < 3 && std::abs(g - 194) < 3 && std::abs(b - 189) < 3)
        ++land;
      else
        ++other;
    }
  }
  cairo_surface_destroy(image);
  const double total = 1200.0 * 1200.0;
  EXPECT_GT(paper / total, 0.3);
  EXPECT_GT(sea / total, 0.2);
  EXPECT_GT(land / total, 0.08);
  EXPECT_GT(other / total, 0.01);

  // SVG: its root element with the A4 page, hundreds of paths.
  const MapRequest svg = Request("wall.svg");
  ASSERT_EQ(WriteMap(svg), "");
  const std::string svgText = ReadFile(svg.path);
  EXPECT_EQ(svgText.substr(0, 5), "<?xml");
  EXPECT_NE(svgText.find("<svg"), std::string::npos);
  EXPECT_NE(svgText.find("width=\"595.275591pt\" height=\"841.889764pt\""), std::string::npos);
  std::size_t paths = 0;
  for (std::size_t at = svgText.find("<path"); at != std::string::npos; at = svgText.find("<path", at + 1))
    ++paths;
  EXPECT_GT(paths, 30u);
  EXPECT_GT(svgText.size(), 100000u);

  // PDF: one page of the paper asked for, with its title.
  MapRequest pdf = Request("wall.pdf");
  pdf.paper = MapPaper::A3;
  ASSERT_EQ(WriteMap(pdf), "");
  const std::string pdfBytes = ReadFile(pdf.path);
  EXPECT_EQ(pdfBytes.substr(0, 5), "%PDF-");
  EXPECT_NE(pdfBytes.find("/MediaBox [ 0 0 841.889764 1190.551181 ]"), std::string::npos);
  EXPECT_NE(pdfBytes.find("/Type /Page"), std::string::npos);
  EXPECT_NE(pdfBytes.find("%%EOF"), std::string::npos);
  EXPECT_GT(pdfBytes.size(), 30000u);

  // Nothing else is left in the directory.
  EXPECT_EQ(Names(), (std::set<std::string>{"wall.pdf", "wall.png", "wall.svg"}));
}

// The borders, quiet under the coast, and --no-borders; the Maidenhead
// fields, lettered, and none of their letters on another or on a grid label.
TEST_F(MapFiles, BordersAndFields) {
  struct Case {
    bool borders, fields;
  };
  for (const Case c : {Case{true, false}, Case{false, false}, Case{true, true}}) {
    MapRequest r = Request("layers.svg");
    r.borders = c.borders;
    r.fields = c.fields;
    MapDrawing drawing;
    ASSERT_EQ(WriteMap(r, &drawing), "");
    const std::string svg = ReadFile(r.path);
    EXPECT_EQ(svg.find("stroke:rgb(60%,60%,58%)") != std::string::npos, c.borders);
    EXPECT_EQ(svg.find("Land and borders: Natural Earth") != std::string::npos, c.borders);
    std::vector<const MapText*> letters, grid;
    for (const MapText& t : drawing.texts) {
      if (t.kind == MapTextKind::FieldLabel) letters.push_back(&t);
      if (t.kind == MapTextKind::RingLabel || t.kind == MapTextKind::SpokeLabel) grid.push_back(&t);
    }
    if (!c.fields) {
      EXPECT_TRUE(letters.empty());
      continue;
    }
    // From FN31pr most of the 324 fields show; FN itself, and JO, do.
    EXPECT_GT(letters.size(), 200u);
    EXPECT_LE(letters.size(), 324u);
    auto shown = [&](const char* name) {
      return std::any_of(letters.begin(), letters.end(), [&](const MapText* t) { return t->text == name; });
    };
    EXPECT_TRUE(shown("FN"));
    EXPECT_TRUE(shown("JO"));
    auto overlap = [](const MapText* a, const MapText* b) {
      return Box{a->x0, a->y0, a->x1, a->y1}.Overlap(Box{b->x0, b->y0, b->x1, b->y1});
    };
    for (std::size_t i = 0; i < letters.size(); ++i) {
      for (std::size_t k = 0; k < i; ++k) EXPECT_EQ(overlap(letters[i], letters[k]), 0) << letters[i]->text;
      for (const MapText* g : grid)
        EXPECT_EQ(overlap(letters[i], g), 0) << letters[i]->text << " " << g->text;
    }
    EXPECT_NE(svg.find("<g class=\"field\">"), std::string::npos);
  }
}

// A target on the long path: the line leaves the centre the other way,
// runs out to the rim, comes back in from the far side and ends at the dot.
TEST_F(MapFiles, TheLongPathGoesTheLongWay) {
  MapRequest r = Request("long.svg");
  r.targets.resize(1);      // JO01aa, 5459 km at 52.8 degrees from FN31pr
  r.targets[0].colour = 4;  // 80 m: Okabe-Ito's blue, #0072B2
  r.targets[0].shortPath = false;
  r.targets[0].longPath = true;
  r.targets[0].longAzimuth = 52.82 - 180;  // near enough the long path's own
  r.targets[0].longKm = 40008 - 5459;
  ASSERT_EQ(WriteMap(r), "");
  const std::string svg = ReadFile(r.path);
  const std::vector<std::string> sea = PathsFilled(svg, "rgb(92%,95%,98%)");
  ASSERT_EQ(sea.size(), 1u);
  const Extent disk = Bounds(PathNumbers(sea[0]));
  const double cx = disk.Cx(), cy = disk.Cy(), radius = (disk.x1 - disk.x0) / 2;
  // The line: the path stroked in the target's colour.
  const std::string stroke = "stroke:rgb(0%,44.705882%,69.803922%)";
  const std::size_t at = svg.find(stroke);
  ASSERT_NE(at, std::string::npos);
  const std::size_t d = svg.find(" d=\"", at) + 4;
  const std::vector<double> xy = PathNumbers(svg.substr(d, svg.find('"', d) - d));
  ASSERT_GT(xy.size(), 40u);
  double nearest = 1e300, farthest = 0;
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
    const double rho = std::hypot(xy[i] - cx, xy[i + 1] - cy);
    nearest = std::min(nearest, rho);
    farthest = std::max(farthest, rho);
    EXPECT_TRUE(std::isfinite(xy[i]) && std::isfinite(xy[i + 1]));
  }
  EXPECT_LT(nearest, 1) << "from the centre";
  EXPECT_GT(farthest, radius * 0.99) << "to the rim";
  // It leaves towards 232.8 degrees: its first steps lie south-west of the
  // centre (x smaller, y larger on the page).
  EXPECT_LT(xy[2], cx);
  EXPECT_GT(xy[3], cy);
  // And ends at the dot, 5459 km out on 52.8 degrees.
  const double rho = 5459 / HalfMeridianKm * radius;
  EXPECT_NEAR(xy[xy.size() - 2], cx + rho * std::sin(52.82 * DegToRad), 1.5);
  EXPECT_NEAR(xy[xy.size() - 1], cy - rho * std::cos(52.82 * DegToRad), 1.5);
}

// The PNG encoder is lossless: the file decodes (libpng checks every CRC
// and the deflate stream) to the very pixels drawn, at sizes whose rows are
// not a multiple of anything in particular.
TEST_F(MapFiles, ThePngHoldsThePixelsDrawn) {
  for (const int pixels : {100, 333, 1200}) {
    cairo_surface_t* drawn = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels, pixels);
    cairo_t* cr = cairo_create(drawn);
    DrawMap(cr, Fn31Request(), pixels, pixels);
    cairo_destroy(cr);
    cairo_surface_flush(drawn);
    std::string bytes;
    ASSERT_EQ(WritePng(
                  drawn,
                  [](void* closure, const unsigned char* data, unsigned int n) {
                    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), n);
                    return CAIRO_STATUS_SUCCESS;
                  },
                  &bytes),
              CAIRO_STATUS_SUCCESS);
    const fs::path name = dir_ / "round.png";
    WriteFile(name, bytes);
    cairo_surface_t* read = cairo_image_surface_create_from_png(name.c_str());
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS) << pixels;
    ASSERT_EQ(cairo_image_surface_get_width(read), pixels);
    ASSERT_EQ(cairo_image_surface_get_height(read), pixels);
    int differ = 0;
    for (int y = 0; y < pixels; ++y) {
      const auto* a = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(drawn) +
                                                             y * cairo_image_surface_get_stride(drawn));
      const auto* b = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(read) +
                                                             y * cairo_image_surface_get_stride(read));
      for (int x = 0; x < pixels; ++x) differ += (a[x] & 0xffffff) != (b[x] & 0xffffff);
    }
    EXPECT_EQ(differ, 0) << pixels;
    cairo_surface_destroy(read);
    cairo_surface_destroy(drawn);
  }
}

// DrawMapLabels, which the benchmark uses for the labels a map has no room
// for, draws a label as the map does: the labels of a map, drawn by it on a
// map of the same dots without names, give the very pixels and texts.
TEST_F(MapFiles, LabelsDrawnAloneAreTheMapsOwn) {
  constexpr int Pixels = 600;
  auto draw = [](const MapRequest& request, MapDrawing& drawing) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Pixels, Pixels);
    cairo_t* cr = cairo_create(surface);
    DrawMap(cr, request, Pixels, Pixels, &drawing);
    return std::make_pair(surface, cr);
  };
  const MapRequest labelled = Fn31Request();
  MapDrawing withLabels;
  auto [a, acr] = draw(labelled, withLabels);
  MapRequest unnamed = labelled;
  for (MapTarget& t : unnamed.targets) t.name.clear();
  MapDrawing alone;
  auto [b, bcr] = draw(unnamed, alone);
  alone.texts.clear();
  std::vector<MapText> labels;
  std::vector<MapLabelAt> at;
  for (const MapText& t : withLabels.texts) {
    if (t.kind != MapTextKind::TargetLabel) continue;
    labels.push_back(t);
    for (const MapTarget& target : labelled.targets) {
      if (t.text == target.name + "  " + target.detail) at.push_back(MapLabelAt{&target, t.x0, t.y0});
    }
  }
  ASSERT_EQ(labels.size(), labelled.targets.size());
  ASSERT_EQ(at.size(), labels.size());
  DrawMapLabels(bcr, at, Pixels, Pixels, &alone);
  ASSERT_EQ(alone.texts.size(), labels.size());
  for (std::size_t k = 0; k < labels.size(); ++k) {
    const MapText &x = labels[k], &y = alone.texts[k];
    EXPECT_EQ(y.kind, MapTextKind::TargetLabel);
    EXPECT_EQ(y.text, x.text);
    EXPECT_EQ(std::vector<double>({y.x0, y.y0, y.x1, y.y1, y.baseline, y.fontSize}),
              std::vector<double>({x.x0, x.y0, x.x1, x.y1, x.baseline, x.fontSize}));
  }
  int differ = 0, labelled_pixels = 0;
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  for (int y = 0; y < Pixels; ++y) {
    const auto* p = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(a) +
                                                           y * cairo_image_surface_get_stride(a));
    const auto* q = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(b) +
                                                           y * cairo_image_surface_get_stride(b));
    for (int x = 0; x < Pixels; ++x) differ += (p[x] & 0xffffff) != (q[x] & 0xffffff);
  }
  // The labels are there at all: the unnamed map without them differs.
  MapDrawing none;
  auto [c, ccr] = draw(unnamed, none);
  cairo_surface_flush(c);
  for (int y = 0; y < Pixels; ++y) {
    const auto* p = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(a) +
                                                           y * cairo_image_surface_get_stride(a));
    const auto* q = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(c) +
                                                           y * cairo_image_surface_get_stride(c));
    for (int x = 0; x < Pixels; ++x) labelled_pixels += (p[x] & 0xffffff) != (q[x] & 0xffffff);
  }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(labelled_pixels, 1000);
  for (auto [surface, cr] : {std::make_pair(a, acr), std::make_pair(b, bcr), std::make_pair(c, ccr)}) {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
}

TEST_F(MapFiles, PngSizeAndMiles) {
  MapRequest r = Request("small.png");
  r.size = 300.4;
  r.miles = true;
  r.title = "My station";
  ASSERT_EQ(WriteMap(r), "");
  int width = 0, height = 0;
  PngSize(ReadFile(r.path), width, height);
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 300);
  r.size = 10;  // raised to the smallest size
  ASSERT_EQ(WriteMap(r), "");
  PngSize(ReadFile(r.path), width, height);
  EXPECT_EQ(width, static_cast<int>(MinimumMapSize));
}

// The rings' labels and the scale under the map, in kilometres or in
// miles, their thousands grouped.
TEST_F(MapFiles, TheRingsAndTheScaleInKilometresOrMiles) {
  struct Case {
    bool miles;
    std::vector<std::string> rings;
    const char* scale;
  };
  const Case cases[] = {
      {false,
       {"2,500 km", "5,000", "7,500", "10,000", "12,500", "15,000", "17,500", "antipode  20,004 km"},
       "2,500 km between rings"},
      {true,
       {"1,500 mi", "3,000", "4,500", "6,000", "7,500", "9,000", "10,500", "12,000", "antipode  12,430 mi"},
       "1,500 mi between rings"},
  };
  for (const Case& c : cases) {
    MapRequest r = Request("rings.svg");
    r.miles = c.miles;
    MapDrawing drawing;
    ASSERT_EQ(WriteMap(r, &drawing), "");
    std::vector<std::string> rings;
    std::vector<std::string> footer;
    for (const MapText& t : drawing.texts) {
      if (t.kind == MapTextKind::RingLabel) rings.push_back(t.text);
      if (t.kind == MapTextKind::Footer) footer.push_back(t.text);
    }
    EXPECT_EQ(rings, c.rings);
    EXPECT_NE(std::find(footer.begin(), footer.end(), c.scale), footer.end()) << c.scale;
  }
}

// Titles and labels come from the command line: bytes that are not UTF-8
// (which cairo refuses to draw) and a title far wider than the map still
// give a map.
TEST_F(MapFiles, AnyTitleOrLabelIsDrawn) {
  const std::string titles[] = {"caf\xe9 \xff\xfe",        "\xe2\x82",          "\xed\xa0\x80 surrogate",
                                "\xf4\x90\x80\x80 beyond", "\xc0\xaf overlong", std::string(400, 'W')};
  for (const std::string& title : titles) {
    MapRequest r = Request("odd.svg");
    r.title = title;
    r.targets[0].name = "JO01aa \x80\x80 " + title;
    r.targets[0].detail = title;
    EXPECT_EQ(WriteMap(r), "") << title;
    EXPECT_NE(ReadFile(r.path).rfind("</svg>"), std::string::npos) << title;
  }
}

// A long title is broken into lines of a legible size, none wider than the
// title's width, and cut with an ellipsis past its last line.
TEST_F(MapFiles, ALongTitleIsBrokenIntoLegibleLines) {
  std::string words;
  for (int i = 0; i < 12; ++i) words += "Contest weekend from the hill, ";
  const std::string titles[] = {"Field day 2024 with the club\nsecond line", words, std::string(300, 'W')};
  for (const char* name : {"title.svg", "title.png"}) {
    for (const std::string& title : titles) {
      SCOPED_TRACE(std::string(name) + " " + title.substr(0, 20));
      MapRequest r = Request(name);
      r.title = title;
      MapDrawing drawing;
      ASSERT_EQ(WriteMap(r, &drawing), "");
      double unit = DefaultPngPixels, height = 0;
      if (std::string(name) == "title.svg") PaperSize(MapPaper::A4, unit, height);
      std::vector<std::string> lines;
      for (const MapText& t : drawing.texts) {
        if (t.kind != MapTextKind::Title) continue;
        lines.push_back(t.text);
        EXPECT_GE(t.fontSize, unit * 12 / (210 * PointsPerMm) - 1e-6) << t.text;
        EXPECT_LE(t.x1 - t.x0, unit * TitleWidth + 1e-6) << t.text;
      }
      ASSERT_GE(lines.size(), 2u);
      EXPECT_LE(lines.size(), TitleLines);
      const std::string ellipsis = "\xe2\x80\xa6";
      const bool cut =
          lines.back().size() >= ellipsis.size() &&
          lines.back().compare(lines.back().size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0;
      EXPECT_EQ(cut, title.size() > 100) << lines.back();
    }
  }
}

TEST_F(MapFiles, AFileThatCannotBeWrittenIsNamedWithTheReason) {
  const std::string missing = (dir_ / "no-such-dir" / "wall.png").string();
  MapRequest r = Request("x.png");
  r.path = missing;
  EXPECT_EQ(WriteMap(r), "cannot write map " + missing + ": No such file or directory");

  // A directory of the map's name: the map is drawn, the rename refused,
  // and the directory and its parent are as they were.
  fs::create_directory(dir_ / "taken.pdf");
  r.path = (dir_ / "taken.pdf").string();
  EXPECT_EQ(WriteMap(r), "cannot write map " + r.path + ": Is a directory");
  EXPECT_TRUE(fs::is_directory(dir_ / "taken.pdf"));
  EXPECT_EQ(Names(), std::set<std::string>{"taken.pdf"});

  r.path = (dir_ / "wall.jpg").string();
  EXPECT_NE(WriteMap(r).find("cannot write map " + r.path + ": "), std::string::npos);
  EXPECT_EQ(Names(), std::set<std::string>{"taken.pdf"});
}

TEST_F(MapFiles, ANameOfTheLongestLengthIsWritten) {
  // 255 bytes, the longest name a directory takes: the temporary file
  // beside it must not need a longer one.
  const std::string name = std::string(251, 'w') + ".png";
  MapRequest r = Request(name);
  r.size = MinimumMapSize;
  ASSERT_EQ(WriteMap(r), "");
  EXPECT_EQ(Names(), std::set<std::string>{name});
}

TEST_F(MapFiles, ANewMapReplacesTheOldOneWhole) {
  const fs::path name = dir_ / "wall.svg";
  WriteFile(name, "old map");
  MapRequest r = Request("wall.svg");
  ASSERT_EQ(WriteMap(r), "");
  const std::string svg = ReadFile(name);
  EXPECT_EQ(svg.substr(0, 5), "<?xml");
  EXPECT_NE(svg.rfind("</svg>"), std::string::npos);
  EXPECT_EQ(Names(), std::set<std::string>{"wall.svg"});
}

}  // namespace

namespace {

// A map drawn onto an image of pixels x pixels; what was drawn to drawing.
cairo_surface_t* DrawnImage(const MapRequest& r, int pixels, MapDrawing& drawing) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels, pixels);
  cairo_t* cr = cairo_create(image);
  DrawMap(cr, r, pixels, pixels, &drawing);
  cairo_destroy(cr);
  cairo_surface_flush(image);
  return image;
}

// The station's ring stays on top of contacts worked all round it, and
// nothing is drawn in the print margin of a PNG.
TEST(MapPrint, TheStationOnTopAndTheMarginClear) {
  MapRequest r = Fn31Request();
  r.targets.clear();
  // A ring of dots about the centre, over the station's own ring (6.95
  // pixels out on a 1200-pixel map: 283 km).
  for (int bearing = 0; bearing < 360; bearing += 20) {
    MapTarget t;
    const GeographicLib::Geodesic clarke(6378206.4, 1 / 294.978698213898);
    clarke.Direct(r.centreLat, r.centreLon, bearing, 290000, t.lat, t.lon);
    t.colour = 8;
    r.targets.push_back(t);
  }
  for (const int pixels : {1200, 3000}) {
    SCOPED_TRACE(pixels);
    MapDrawing drawing;
    cairo_surface_t* image = DrawnImage(r, pixels, drawing);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    const double unit = pixels, ringRadius = drawing.centreMark * 1.3;
    const Layout layout = MakeLayout(unit, unit);
    const int cx = static_cast<int>(layout.cx), cy = static_cast<int>(std::lround(layout.cy));
    // Right of the centre, on the ring: the station's dark ink, not the
    // dot's orange.
    const int x = cx + static_cast<int>(std::lround(ringRadius));
    const unsigned char* px = data + cy * stride + x * 4;  // B, G, R, unused
    EXPECT_LT(px[2], 90) << "red " << static_cast<int>(px[2]);
    cairo_surface_destroy(image);
    // 5 mm of A4's 210 mm: every text clear of the edges by that share.
    const double margin = unit * 5 / 210 - 0.5;
    for (const MapText& t : drawing.texts) {
      EXPECT_GE(std::min({t.x0, t.y0, unit - t.x1, unit - t.y1}), margin) << t.text;
    }
  }
}

}  // namespace
