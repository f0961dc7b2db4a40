// Crowded maps: whatever the targets, the labels read back from the SVG
// overlap nothing (no other label, no dot, no grid label, not the title or
// the lines under the map), keep clear of the rim, stay on the page and
// near their dots; what finds no room is dropped and counted under the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "map/labels.h"
#include "map/map.h"
#include "map/marks.h"
#include "tests/support/temp_dir.h"

namespace {

struct SvgBox {
  std::string kind;
  Box box;
  std::string text;
};

// The text layer: each group's class, its rectangle and its text.
std::vector<SvgBox> TextBoxes(const std::string& svg) {
  std::vector<SvgBox> out;
  const std::string open = "<g class=\"";
  for (std::size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
    SvgBox b;
    const std::size_t kindEnd = svg.find('"', at + open.size());
    b.kind = svg.substr(at + open.size(), kindEnd - at - open.size());
    double x, y, w, h;
    if (std::sscanf(svg.c_str() + kindEnd, "\"><rect x=\"%lf\" y=\"%lf\" width=\"%lf\" height=\"%lf\"", &x,
                    &y, &w, &h) != 4)
      continue;
    b.box = Box{x, y, x + w, y + h};
    const std::size_t textAt = svg.find('>', svg.find("<text", kindEnd)) + 1;
    b.text = svg.substr(textAt, svg.find("</text>", textAt) - textAt);
    out.push_back(b);
  }
  return out;
}

// The subpaths of the one path filled with the given colour, as boxes: the
// dots, or the sea's disk.
std::vector<Box> FilledShapes(const std::string& svg, const std::string& fill) {
  std::vector<Box> out;
  const std::string style = "<path style=\"", d = "\" d=\"";
  for (std::size_t at = svg.find(style); at != std::string::npos; at = svg.find(style, at + 1)) {
    const std::size_t styleEnd = svg.find(d, at);
    if (styleEnd == std::string::npos) break;
    if (svg.substr(at, styleEnd - at).find("fill:" + fill + ";") == std::string::npos) continue;
    const std::size_t begin = styleEnd + d.size();
    const std::string path = svg.substr(begin, svg.find('"', begin) - begin);
    std::size_t m = path.find('M');
    while (m != std::string::npos) {
      const std::size_t next = path.find('M', m + 1);
      std::string sub = path.substr(m, next == std::string::npos ? std::string::npos : next - m);
      for (char& c : sub) {
        if (std::isalpha(static_cast<unsigned char>(c))) c = ' ';
      }
      Box b{1e300, 1e300, -1e300, -1e300};
      const char* p = sub.c_str();
      char* end = nullptr;
      std::vector<double> v;
      for (double n = std::strtod(p, &end); end != p; n = std::strtod(p, &end)) {
        v.push_back(n);
        p = end;
      }
      // The points on the curve: the start and each third pair after it
      // (a bezier's control points lie outside the circle).
      for (std::size_t i = 0; i + 1 < v.size(); i += 6) {
        b.x0 = std::min(b.x0, v[i]);
        b.x1 = std::max(b.x1, v[i]);
        b.y0 = std::min(b.y0, v[i + 1]);
        b.y1 = std::max(b.y1, v[i + 1]);
      }
      if (!v.empty()) out.push_back(b);
      m = next;
    }
  }
  return out;
}

// Glyph origins as cairo placed them.
std::vector<std::pair<double, double>> GlyphOrigins(const std::string& svg) {
  std::vector<std::pair<double, double>> out;
  const std::string use = "<use xlink:href=\"#glyph";
  for (std::size_t at = svg.find(use); at != std::string::npos; at = svg.find(use, at + 1)) {
    const std::size_t x = svg.find(" x=\"", at), y = svg.find(" y=\"", at);
    out.emplace_back(std::atof(svg.c_str() + x + 4), std::atof(svg.c_str() + y + 4));
  }
  return out;
}

// A repeatable scatter of n points.
std::vector<MapTarget> Scatter(int n, unsigned seed, double lat0, double lon0, double spreadDeg,
                               const std::string& prefix) {
  std::vector<MapTarget> out;
  unsigned s = seed;
  auto next = [&] {
    s = s * 1103515245u + 12345u;
    return static_cast<double>((s >> 8) & 0xffffff) / 16777216.0;
  };
  for (int i = 0; i < n; ++i) {
    MapTarget t;
    t.lat = std::clamp(lat0 + (next() * 2 - 1) * spreadDeg, -89.9, 89.9);
    t.lon = lon0 + (next() * 2 - 1) * spreadDeg * 2;
    if (t.lon > 180) t.lon -= 360;
    if (t.lon < -180) t.lon += 360;
    t.name = prefix + std::to_string(i);
    t.detail = std::to_string(1000 + i * 37) + " km  " + std::to_string(i % 360) + "\xc2\xb0";
    out.push_back(t);
  }
  return out;
}

struct Crowd {
  const char* name;
  std::vector<MapTarget> targets;
  int distinct;  // labelled points once each
  int shown;     // at least this many labels find room on A4
};

std::vector<Crowd> Crowds() {
  std::vector<Crowd> crowds;
  crowds.push_back({"50 across the world", Scatter(50, 1, 0, 0, 90, "T"), 50, 36});
  // (Labels only beside the middle of a side and leaders in 16 directions
  // found room for 52 on A4 and 44 on Letter.)
  crowds.push_back({"200 across the world", Scatter(200, 2, 0, 0, 90, "K"), 200, 55});
  // Within 100 km of London: the dots all but touch.
  crowds.push_back({"a cluster within 100 km", Scatter(40, 3, 51.5, -0.1, 0.6, "G"), 40, 4});
  // At the antipode of FN31pr (41.73 S, 107.29 E) and along the rim.
  std::vector<MapTarget> rim = Scatter(20, 4, -41.73, 107.29, 1.5, "A");
  for (int b = 0; b < 360; b += 12) {
    MapTarget t;
    t.lat = -41.73 + 3 * std::cos(b * 0.0174533);
    t.lon = 107.29 + 4 * std::sin(b * 0.0174533);
    t.name = "R" + std::to_string(b);
    t.detail = "19900 km";
    rim.push_back(t);
  }
  crowds.push_back({"the rim and the antipode", rim, static_cast<int>(rim.size()), 20});
  // Long names, in three scripts, and the same point given twice.
  std::vector<MapTarget> names = Scatter(30, 5, 45, 10, 20, "");
  for (std::size_t i = 0; i < names.size(); ++i) {
    const char* base[] = {"Long station name of an expedition ", "\xe6\x9d\xb1\xe4\xba\xac\xe9\x83\xbd ",
                          "\xd8\xa7\xd9\x84\xd9\x82\xd8\xa7\xd9\x87\xd8\xb1\xd8\xa9 ",
                          "\xd7\x99\xd7\xa8\xd7\x95\xd7\xa9\xd7\x9c\xd7\x99\xd7\x9d "};
    names[i].name = base[i % 4] + std::to_string(i) + std::string(i % 3 * 10, 'x');
  }
  names.push_back(names[3]);
  names.push_back(names[7]);
  crowds.push_back({"long names, two given twice", names, 30, 8});
  return crowds;
}

class CrowdedMap : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.Made()); }
  TempDir temp_{"tavo-crowd"};
};

// cairo's SVG colour of an ink: "rgb(70%,5%,5%)".
std::string SvgFill(Ink ink) {
  std::string out = "rgb(";
  const double parts[] = {ink.r, ink.g, ink.b};
  for (int i = 0; i < 3; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%f", parts[i] * 100);
    std::string t = text;
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    out += t + (i < 2 ? "%," : "%)");
  }
  return out;
}

// The bands of the busy maps: eight that a log holds, told apart by colour.
constexpr int BusyBands[] = {3, 4, 6, 7, 8, 10, 12, 14};

// A crowded SVG keeps its lines short, for the XML readers that refuse a
// line of megabytes, and is still well-formed XML.
TEST_F(CrowdedMap, TheSvgOfManyTargetsHasShortLines) {
  MapRequest r;
  r.centreLat = 41.729166666666667;
  r.centreLon = -72.708333333333333;
  r.targets = Scatter(20000, 5, 0, 0, 90, "S");
  for (std::size_t i = 0; i < r.targets.size(); ++i) r.targets[i].colour = BusyBands[i % 8];
  r.path = (temp_.Path() / "many.svg").string();
  ASSERT_EQ(WriteMap(r), "");
  const std::string svg = ReadFile(r.path);
  std::size_t longest = 0;
  for (std::size_t at = 0; at < svg.size();) {
    std::size_t end = svg.find('\n', at);
    if (end == std::string::npos) end = svg.size();
    longest = std::max(longest, end - at);
    at = end + 1;
  }
  EXPECT_LT(longest, 4096u);
  EXPECT_NE(svg.rfind("</svg>"), std::string::npos);
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xmllint (libxml2-utils) is not installed: the SVG's XML is not read";
  }
  const std::string command = "xmllint --noout '" + r.path + "' 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// The labels are of one size in points on every paper, so that a larger
// page has room for more of them: A2, four times A4's area, several times
// as many.
TEST_F(CrowdedMap, ALargerPageHoldsMoreLabels) {
  MapRequest r;
  r.centreLat = 41.729166666666667;
  r.centreLon = -72.708333333333333;
  r.targets = Scatter(3000, 9, 0, 0, 90, "L");
  r.path = (temp_.Path() / "paper.svg").string();
  int shown[2] = {0, 0};
  double size[2] = {0, 0};
  const MapPaper papers[] = {MapPaper::A4, MapPaper::A2};
  for (int k = 0; k < 2; ++k) {
    r.paper = papers[k];
    MapDrawing drawing;
    ASSERT_EQ(WriteMap(r, &drawing), "");
    for (const MapText& t : drawing.texts) {
      if (t.kind != MapTextKind::TargetLabel) continue;
      ++shown[k];
      size[k] = t.fontSize;
    }
    EXPECT_EQ(shown[k] + drawing.labelsDropped, 3000);
  }
  EXPECT_GT(shown[0], 10);
  EXPECT_GE(shown[1], 3 * shown[0]) << "A4 " << shown[0] << ", A2 " << shown[1];
  EXPECT_NEAR(size[1], size[0], 1e-9);
}

TEST_F(CrowdedMap, LabelsNeverCollideAndStayOnThePage) {
  for (const Crowd& crowd : Crowds()) {
    // Plain, and busy: with the grid's field letters, a legend of eight
    // bands, the dots in their colours and a long title of two lines.
    for (const bool busy : {false, true})
      for (MapPaper paper : {MapPaper::A4, MapPaper::Letter}) {
        MapRequest r;
        r.centreLat = 41.729166666666667;
        r.centreLon = -72.708333333333333;
        r.centreGrid = "FN31pr";
        r.targets = crowd.targets;
        r.paper = paper;
        std::vector<std::string> fills = {"rgb(70%,5%,5%)"};
        if (busy) {
          r.fields = true;
          r.title =
              "Contest log of the expedition to the far islands, every band worked from the beach and the "
              "hill\nsecond line of the title, as long as the first one and longer still than that";
          fills.clear();
          for (int band : BusyBands) {
            r.legend.push_back(MapLegendEntry{"band " + std::to_string(band) + "  1234", band, 1234});
            fills.push_back(SvgFill(BandInk(band)));
          }
          for (std::size_t i = 0; i < r.targets.size(); ++i) r.targets[i].colour = BusyBands[i % 8];
        }
        r.path = (temp_.Path() / "crowd.svg").string();
        MapDrawing drawing;
        ASSERT_EQ(WriteMap(r, &drawing), "") << crowd.name;
        const std::string svg = ReadFile(r.path);
        double width = 0, height = 0;
        PaperSize(paper, width, height);

        const std::vector<SvgBox> texts = TextBoxes(svg);
        std::vector<Box> labels, others, spokes;
        for (const SvgBox& t : texts) (t.kind == "label" ? labels : others).push_back(t.box);
        for (const SvgBox& t : texts) {
          if (t.kind == "spoke") spokes.push_back(t.box);
        }
        if (busy) {
          EXPECT_TRUE(
              std::any_of(texts.begin(), texts.end(), [](const SvgBox& t) { return t.kind == "field"; }));
        }
        std::vector<Box> dots;
        for (const std::string& fill : fills) {
          const std::vector<Box> some = FilledShapes(svg, fill);
          dots.insert(dots.end(), some.begin(), some.end());
        }
        const std::vector<Box> sea = FilledShapes(svg, "rgb(92%,95%,98%)");
        ASSERT_EQ(sea.size(), 1u);
        const Rim rim{(sea[0].x0 + sea[0].x1) / 2, (sea[0].y0 + sea[0].y1) / 2, (sea[0].x1 - sea[0].x0) / 2,
                      0.5};

        // (And a dot for each band of the legend.)
        EXPECT_EQ(static_cast<int>(dots.size()), crowd.distinct + static_cast<int>(r.legend.size()))
            << crowd.name;
        EXPECT_EQ(drawing.dots, crowd.distinct) << crowd.name;
        EXPECT_EQ(static_cast<int>(labels.size()) + drawing.labelsDropped, crowd.distinct) << crowd.name;
        // The field letters take much of the room.
        EXPECT_GE(static_cast<int>(labels.size()), busy ? crowd.shown / 10 : crowd.shown) << crowd.name;
        // The count of what was left out, under the map.
        const std::string left = std::to_string(drawing.labelsDropped) +
                                 (drawing.labelsDropped == 1 ? " label" : " labels") + " left out";
        EXPECT_EQ(svg.find(left) != std::string::npos, drawing.labelsDropped > 0)
            << crowd.name << ": " << left;

        constexpr double Slack = 1e-6;
        for (std::size_t i = 0; i < labels.size(); ++i) {
          const Box& b = labels[i];
          SCOPED_TRACE(std::string(crowd.name) + ", label " + std::to_string(i));
          EXPECT_TRUE(b.x0 >= -Slack && b.y0 >= -Slack && b.x1 <= width + Slack && b.y1 <= height + Slack);
          EXPECT_FALSE(BoxTouchesRim(b, rim));
          for (std::size_t k = 0; k < i; ++k) EXPECT_LE(b.Overlap(labels[k]), Slack) << "label " << k;
          for (const Box& o : others) EXPECT_LE(b.Overlap(o), Slack);
          // A gap between a label and a spoke's letters.
          const double keep = width * 0.003;
          for (const Box& o : spokes)
            EXPECT_LE(b.Overlap(Box{o.x0 - keep, o.y0 - keep, o.x1 + keep, o.y1 + keep}), Slack);
          for (const Box& d : dots) EXPECT_LE(b.Overlap(d), Slack);
          // Near some dot: beside it or at the end of a short leader.
          double nearest = 1e300;
          for (const Box& d : dots) {
            const double cx = (d.x0 + d.x1) / 2, cy = (d.y0 + d.y1) / 2;
            nearest = std::min(nearest, std::hypot(std::max({b.x0 - cx, cx - b.x1, 0.0}),
                                                   std::max({b.y0 - cy, cy - b.y1, 0.0})));
          }
          // (The longest leader reaches 8 % of the page's width, and the text
          // lies a halo's width inside the box placed.)
          EXPECT_LT(nearest, width * 0.083);
        }
        // The boxes are where the glyphs are: every glyph cairo drew starts
        // inside some text's box.
        for (const auto& [x, y] : GlyphOrigins(svg)) {
          bool inside = false;
          for (const SvgBox& t : texts) {
            inside = inside || (x >= t.box.x0 - 0.5 && x <= t.box.x1 + 0.5 && y >= t.box.y0 && y <= t.box.y1);
          }
          EXPECT_TRUE(inside) << crowd.name << ": a glyph at " << x << "," << y;
        }
      }
  }
}

}  // namespace
