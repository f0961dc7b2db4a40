// The map of the near zone (MapRequest::radiusKm): the rings' spacing and
// --radius auto's radius, the plane at a radius against PROJ's aeqd, the
// land's division at that scale, the dots where the projection puts them
// and the targets beyond the rim marked on it at their bearing.
#include <gtest/gtest.h>

#include <cairo.h>
#include <cmath>
#include <string>
#include <vector>

#include "map/land.h"
#include "map/layout.h"
#include "map/map.h"
#include "map/projection.h"
#include "map/rim.h"
#include "tests/map/fn31_request.h"

namespace {

constexpr double DegToRad = 0.017453292519943295769;
constexpr double RadToDeg = 57.295779513082320877;
constexpr double KmPerMile = 1.609344;

TEST(NearMap, RingSpacingAndTheAutomaticRadius) {
  struct Step {
    double radiusKm;
    bool miles;
    double stepKm;
  };
  const Step steps[] = {
      {0, false, 2500},
      {0, true, 1500 * KmPerMile},
      {3000, false, 500},
      {3001, false, 1000},
      {1000, false, 200},
      {250, false, 50},
      {7000, false, 2000},
      {19000, false, 2500},
      {10, false, 2},
      {1000 * KmPerMile, true, 200 * KmPerMile},
      {20000, true, 1500 * KmPerMile},
  };
  for (const Step& s : steps)
    EXPECT_NEAR(MapRingStepKm(s.radiusKm, s.miles), s.stepKm, 1e-9)
        << s.radiusKm << (s.miles ? " mi" : " km");

  struct Auto {
    const char* name;
    std::vector<MapDistance> distances;
    bool miles;
    double radiusKm, held;
  };
  const Auto cases[] = {
      {"95 % at 100 km", {{100, 95}, {5000, 5}}, false, 100, 0.95},
      {"95 % at 2,800 km, rounded to 500s", {{2800, 19}, {9000, 1}}, false, 3000, 0.95},
      {"3,100 km takes rings of 1,000", {{3100, 1}}, false, 4000, 1},
      {"just short of the share", {{500, 94}, {2800, 6}}, false, 3000, 1},
      {"in miles", {{2800, 1}}, true, 2000 * KmPerMile, 1},
      {"a few km: the smallest radius", {{5, 3}}, false, 10, 1},
      {"far: the whole earth", {{16000, 1}, {100, 1}}, false, 0, 1},
      {"nothing: the whole earth", {}, false, 0, 1},
  };
  for (const Auto& c : cases) {
    double held = -1;
    EXPECT_NEAR(MapAutoRadiusKm(c.distances, c.miles, held), c.radiusKm, 1e-6) << c.name;
    EXPECT_NEAR(held, c.held, 1e-12) << c.name;
  }
}

// PROJ 9.1.1: cs2cs +proj=longlat +ellps=clrk66 +to +proj=aeqd +ellps=clrk66
// +lat_0=.. +lon_0=.. +units=m, the points' easting and northing in metres.
struct ProjPoint {
  GeoPoint point;
  double east, north;
};
const GeoPoint Fn31{41.729167, -72.708333};
const ProjPoint Fn31Points[] = {
    {{42.36, -71.0}, 140733.516, 71470.614},      {{43.65, -79.38}, -537800.592, 234502.701},
    {{41.88, -87.63}, -1232379.399, 124281.913},  {{38.9, -77.04}, -375776.040, -304862.671},
    {{25.76, -80.19}, -759653.799, -1741659.393}, {{47.56, -52.7}, 1493145.285, 829953.389},
};
const GeoPoint Munich{48.146, 11.625};
const ProjPoint MunichPoints[] = {
    {{55.0, 12.0}, 24055.737, 762633.066},
    {{58.5, -3.0}, -851362.242, 1238102.191},
    {{38.0, 23.0}, 1001230.877, -1056814.125},
};

TEST(NearMap, ThePlaneAtARadiusIsProjsAeqd) {
  struct Case {
    GeoPoint centre;
    const ProjPoint* points;
    std::size_t n;
    double radiusKm;
  };
  const Case cases[] = {{Fn31, Fn31Points, std::size(Fn31Points), 2000},
                        {Fn31, Fn31Points, std::size(Fn31Points), 500},
                        {Munich, MunichPoints, std::size(MunichPoints), 1500}};
  for (const Case& c : cases) {
    const Layout layout = MakeLayout(1200, 1200, c.radiusKm);
    const double pixelsPerMetre = layout.radius / (c.radiusKm * 1000);
    for (std::size_t i = 0; i < c.n; ++i) {
      const ProjPoint& p = c.points[i];
      const PlanePoint at = ProjectPoint(c.centre, p.point);
      // Within a thousandth of a pixel at 1200 pixels, however near.
      EXPECT_NEAR(layout.X(at), layout.cx + p.east * pixelsPerMetre, 1e-3) << c.radiusKm << " " << i;
      EXPECT_NEAR(layout.Y(at), layout.cy - p.north * pixelsPerMetre, 1e-3) << c.radiusKm << " " << i;
    }
  }
}

// Near the centre the land is divided for the map's scale: no step of a
// coast within the rim is longer, on the page, than the whole earth's
// longest step is on its own map; far outside it the division stays coarse.
TEST(NearMap, TheLandIsDividedForTheScale) {
  const double reachKm = 800, antipodeKm = AntipodeDistanceKm();
  ProjectedLand fine, coarse;
  for (const LandPolygon& polygon : LandPolygons()) {
    ProjectPolygon(Fn31, polygon.rings, fine, reachKm);
    ProjectPolygon(Fn31, polygon.rings, coarse);
  }
  const double zoom = antipodeKm / reachKm, rim = reachKm / antipodeKm;
  auto longestInside = [&](const ProjectedLand& land) {
    double longest = 0;
    for (const PlanePath& path : land.coast) {
      for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        if (std::hypot(path[i].x, path[i].y) > rim && std::hypot(path[i + 1].x, path[i + 1].y) > rim)
          continue;
        longest = std::max(longest, std::hypot(path[i].x - path[i + 1].x, path[i].y - path[i + 1].y));
      }
    }
    return longest;
  };
  EXPECT_LE(longestInside(fine), MaximumStep / zoom * 1.0001);
  EXPECT_GT(longestInside(coarse), MaximumStep / zoom * 2);
  std::size_t finePoints = 0, coarsePoints = 0;
  for (const PlanePath& path : fine.coast) finePoints += path.size();
  for (const PlanePath& path : coarse.coast) coarsePoints += path.size();
  EXPECT_LT(finePoints, coarsePoints * 3) << "the far coasts stay as coarse as the whole earth's";
}

// The drawn PNG: the weighted middle of the pixels of a colour within a
// window, and the pixels of the colour at all.
struct Image {
  cairo_surface_t* surface = nullptr;
  int size = 0;
  explicit Image(const MapRequest& request, MapDrawing& drawing, int pixels = 1200) : size(pixels) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels, pixels);
    cairo_t* cr = cairo_create(surface);
    DrawMap(cr, request, pixels, pixels, &drawing);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
  }
  ~Image() { cairo_surface_destroy(surface); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  // B, G, R of a pixel.
  const unsigned char* At(int x, int y) const {
    return cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + x * 4;
  }
  bool Near(int x, int y, Ink ink, int within) const {
    const unsigned char* p = At(x, y);
    return std::abs(p[2] - static_cast<int>(std::lround(ink.r * 255))) <= within &&
           std::abs(p[1] - static_cast<int>(std::lround(ink.g * 255))) <= within &&
           std::abs(p[0] - static_cast<int>(std::lround(ink.b * 255))) <= within;
  }
  // The middle of the pixels of ink within r of (x, y); false for none.
  bool Middle(double x, double y, double r, Ink ink, double& mx, double& my, int& count) const {
    double sx = 0, sy = 0;
    count = 0;
    for (int py = static_cast<int>(y - r); py <= static_cast<int>(y + r); ++py) {
      for (int px = static_cast<int>(x - r); px <= static_cast<int>(x + r); ++px) {
        if (px < 0 || py < 0 || px >= size || py >= size || !Near(px, py, ink, 8)) continue;
        sx += px + 0.5;
        sy += py + 0.5;
        ++count;
      }
    }
    if (count == 0) return false;
    mx = sx / count;
    my = sy / count;
    return true;
  }
};

TEST(NearMap, DotsWhereTheProjectionPutsThemTargetsBeyondOnTheRim) {
  MapRequest r = Fn31Request();
  r.radiusKm = 2000;
  r.lines = false;
  // Inside: Boston and Toronto (PROJ's points above); beyond: JO01aa at
  // 5459 km on 52.8 degrees, standing for 7 contacts, and Miami at 1,906 km
  // inside.
  r.targets = {{42.36, -71.0, "", ""},
               {43.65, -79.38, "", ""},
               {25.76, -80.19, "", ""},
               {51.020833333333333, 0.041666666666667, "", ""}};
  r.targets[3].count = 7;
  MapDrawing drawing;
  const Image image(r, drawing);
  const Layout layout = MakeLayout(1200, 1200, r.radiusKm);
  const double perMetre = layout.radius / (r.radiusKm * 1000);
  EXPECT_EQ(drawing.dots, 3);
  EXPECT_EQ(drawing.beyondRim, 7);
  for (const ProjPoint& p : {Fn31Points[0], Fn31Points[1], Fn31Points[4]}) {
    double x = 0, y = 0;
    int n = 0;
    const double ex = layout.cx + p.east * perMetre, ey = layout.cy - p.north * perMetre;
    ASSERT_TRUE(image.Middle(ex, ey, 12, TargetInk, x, y, n)) << p.point.lat;
    EXPECT_GT(n, 10);
    EXPECT_NEAR(x, ex, 0.3) << p.point.lat;
    EXPECT_NEAR(y, ey, 0.3) << p.point.lat;
  }
  // The mark: a triangle whose middle on the rim is at the target's
  // bearing; its pixels' middle (the triangle's centroid) lies a third of
  // its size inside the rim.
  double km = 0, azimuth = 0;
  GeodesicFromCentre(Fn31, GeoPoint{r.targets[3].lat, r.targets[3].lon}, km, azimuth);
  ASSERT_GT(km, r.radiusKm);
  const double size = 1200 * RimMarkSize;
  const double rx = layout.cx + layout.radius * std::sin(azimuth * DegToRad);
  const double ry = layout.cy - layout.radius * std::cos(azimuth * DegToRad);
  double x = 0, y = 0;
  int n = 0;
  ASSERT_TRUE(image.Middle(rx, ry, 2 * size, TargetInk, x, y, n));
  EXPECT_GT(n, 20);
  EXPECT_NEAR(std::atan2(x - layout.cx, layout.cy - y) * RadToDeg, azimuth, 0.25);
  EXPECT_NEAR(std::hypot(x - layout.cx, y - layout.cy), layout.radius - size / 3, 1.0);
  // Its count, and the footer's.
  int counts = 0;
  bool footer = false;
  for (const MapText& t : drawing.texts) {
    if (t.kind == MapTextKind::RimCount) {
      ++counts;
      EXPECT_EQ(t.text, "7");
    }
    if (t.kind == MapTextKind::Footer && t.text.rfind("7 beyond 2,000 km", 0) == 0) footer = true;
  }
  EXPECT_EQ(counts, 1);
  EXPECT_TRUE(footer);
  // The land is clipped to the disc: just outside the rim, clear of the
  // spokes' labels, the page is paper.
  int outside = 0, notPaper = 0;
  for (int k = 0; k < 720; ++k) {
    const double a = k * 0.5 * DegToRad;
    const int px = static_cast<int>(layout.cx + (layout.radius + 4) * std::sin(a));
    const int py = static_cast<int>(layout.cy - (layout.radius + 4) * std::cos(a));
    bool nearText = false;
    for (const MapText& t : drawing.texts)
      nearText |= px > t.x0 - 3 && px < t.x1 + 3 && py > t.y0 - 3 && py < t.y1 + 3;
    if (nearText || std::fabs(std::remainder(k * 0.5 - azimuth, 360)) < 3) continue;
    ++outside;
    notPaper += !image.Near(px, py, PaperInk, 0);
  }
  EXPECT_GT(outside, 600);
  EXPECT_EQ(notPaper, 0);
}

TEST(NearMap, RingsAndTheirLabelsSuitTheRadius) {
  struct Case {
    double radiusKm;
    bool miles;
    std::vector<std::string> rings;
    const char* scale;
  };
  const Case cases[] = {
      {3000, false, {"500 km", "1,000", "1,500", "2,000", "2,500", "3,000"}, "500 km between rings"},
      {1000 * KmPerMile, true, {"200 mi", "400", "600", "800", "1,000"}, "200 mi between rings"},
      {250, false, {"50 km", "100", "150", "200", "250"}, "50 km between rings"},
      {7000, false, {"2,000 km", "4,000", "6,000", "7,000"}, "2,000 km between rings"},
  };
  for (const Case& c : cases) {
    MapRequest r = Fn31Request();
    r.radiusKm = c.radiusKm;
    r.miles = c.miles;
    MapDrawing drawing;
    const Image image(r, drawing, 600);
    std::vector<std::string> rings;
    bool scale = false;
    for (const MapText& t : drawing.texts) {
      if (t.kind == MapTextKind::RingLabel) rings.push_back(t.text);
      if (t.kind == MapTextKind::Footer && t.text == c.scale) scale = true;
    }
    EXPECT_EQ(rings, c.rings) << c.radiusKm;
    EXPECT_TRUE(scale) << c.scale;
  }
}

}  // namespace
