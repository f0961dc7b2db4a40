// The projection of the map and the cutting of the land: reference points
// placed by GeographicLib's direct problem, synthetic polygons across the
// antipode and round the centre, and the whole coastline from awkward
// centres checked against an independent point-in-polygon test.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "map/land.h"
#include "map/projection.h"
#include "tests/support/clarke_reference.h"
#include "tests/support/emulation.h"

namespace {

constexpr double DegToRad = 0.017453292519943295769;
constexpr double RadToDeg = 57.295779513082320877;
// Half the meridian of Clarke 1866 (the value of geodesy/inverse.cpp).
constexpr double HalfMeridianKm = 20003.776085966;

const GeographicLib::Geodesic& Clarke() { return ReferenceClarke(); }

// The point distanceKm from centre along azimuth, by the direct problem.
GeoPoint Along(GeoPoint centre, double azimuth, double distanceKm) {
  double lat = 0, lon = 0;
  Clarke().Direct(centre.lat, centre.lon, azimuth, distanceKm * 1000, lat, lon);
  return GeoPoint{lat, lon};
}

GeoPoint Antipode(GeoPoint p) { return GeoPoint{-p.lat, p.lon > 0 ? p.lon - 180 : p.lon + 180}; }

TEST(MapProjection, AntipodeDistanceIsHalfTheMeridian) {
  EXPECT_NEAR(AntipodeDistanceKm(), HalfMeridianKm, 1e-6);
}

TEST(MapProjection, ReferencePoints) {
  const double r = 1 / HalfMeridianKm;
  struct Case {
    GeoPoint centre;
    double azimuth, km;  // the point, by the direct problem
    double x, y;         // where it must land
  };
  const Case cases[] = {
      {{0, 0}, 90, 5000, r * 5000, 0},
      {{0, 0}, -90, 5000, -r * 5000, 0},
      {{0, 0}, 0, 5000, 0, r * 5000},
      {{0, 0}, 180, 12000, 0, -r * 12000},
      {{41.729167, -72.708333},
       52.8,
       5458,
       r * 5458 * std::sin(52.8 * DegToRad),
       r * 5458 * std::cos(52.8 * DegToRad)},
      {{-33.895833, 151.208333},
       135,
       17000,
       r * 17000 * std::sin(135 * DegToRad),
       r * 17000 * std::cos(135 * DegToRad)},
      {{10, 179.99}, 80, 3000, r * 3000 * std::sin(80 * DegToRad), r * 3000 * std::cos(80 * DegToRad)},
      {{-60, -179.99},
       -100,
       19000,
       r * 19000 * std::sin(-100 * DegToRad),
       r * 19000 * std::cos(-100 * DegToRad)},
      {{89.9, 30}, 200, 8000, r * 8000 * std::sin(200 * DegToRad), r * 8000 * std::cos(200 * DegToRad)},
  };
  for (const Case& c : cases) {
    const PlanePoint p = ProjectPoint(c.centre, Along(c.centre, c.azimuth, c.km));
    EXPECT_NEAR(p.x, c.x, 1e-9) << c.centre.lat << "," << c.centre.lon << " az " << c.azimuth;
    EXPECT_NEAR(p.y, c.y, 1e-9) << c.centre.lat << "," << c.centre.lon << " az " << c.azimuth;
  }
}

TEST(MapProjection, CentreAtOriginAntipodeOnTheOuterCircle) {
  const GeoPoint centres[] = {{0, 0},
                              {41.729167, -72.708333},
                              {-33.895833, 151.208333},
                              {-17.5, 180},
                              {90, 0},
                              {-90, 0},
                              {89.99, -45},
                              {-89.99, 135}};
  for (GeoPoint c : centres) {
    const PlanePoint at = ProjectPoint(c, c);
    EXPECT_NEAR(std::hypot(at.x, at.y), 0, 1e-12) << c.lat << "," << c.lon;
    const PlanePoint far = ProjectPoint(c, Antipode(c));
    EXPECT_NEAR(std::hypot(far.x, far.y), 1, 1e-9) << c.lat << "," << c.lon;
  }
}

TEST(MapProjection, PolesLookAlongTheCentreMeridian) {
  // At the North Pole the centre's own meridian runs down the map, 90 E to
  // the right; at the South Pole it runs up, 90 E to the right as well.
  const double rho = ProjectPoint({90, 0}, {0, 0}).y;
  EXPECT_LT(rho, -0.49);
  struct Case {
    GeoPoint centre, point;
    double x, y;  // in units of the distance pole to equator
  };
  const Case cases[] = {
      {{90, 0}, {0, 0}, 0, -1},    {{90, 0}, {0, 90}, 1, 0}, {{90, 0}, {0, 180}, 0, 1},
      {{90, 30}, {0, 30}, 0, -1},  {{-90, 0}, {0, 0}, 0, 1}, {{-90, 0}, {0, 90}, 1, 0},
      {{-90, 0}, {0, -90}, -1, 0},
  };
  for (const Case& c : cases) {
    const PlanePoint p = ProjectPoint(c.centre, c.point);
    EXPECT_NEAR(p.x, -rho * c.x, 1e-9) << c.centre.lat << "," << c.centre.lon << " to " << c.point.lon;
    EXPECT_NEAR(p.y, -rho * c.y, 1e-9) << c.centre.lat << "," << c.centre.lon << " to " << c.point.lon;
  }
}

// ---------------------------------------------------------------------------
// Cutting.  The fill's nonzero winding number at the projection of a sample
// point must say whether the point is land.

int Winding(const std::vector<PlanePath>& paths, PlanePoint p) {
  int winding = 0;
  for (const PlanePath& path : paths) {
    for (std::size_t i = 0; i < path.size(); ++i) {
      const PlanePoint a = path[i], b = path[(i + 1) % path.size()];
      const double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
      if (a.y <= p.y && b.y > p.y && side > 0) ++winding;
      if (a.y > p.y && b.y <= p.y && side < 0) --winding;
    }
  }
  return winding;
}

// The longest step of any path, closing steps of the fill included: a cut
// gone wrong shows as a line across the map.
double LongestStep(const std::vector<PlanePath>& paths, bool closed) {
  double longest = 0;
  for (const PlanePath& path : paths) {
    for (std::size_t i = 0; i + (closed ? 0 : 1) < path.size(); ++i) {
      const PlanePoint a = path[i], b = path[(i + 1) % path.size()];
      longest = std::max(longest, std::hypot(a.x - b.x, a.y - b.y));
    }
  }
  return longest;
}

// A box of latitude and longitude, with a vertex every degree along its
// sides, traversed with its inside on the right.
std::vector<GeoPoint> Box(double south, double north, double west, double east) {
  std::vector<GeoPoint> ring;
  for (double lat = south; lat < north; lat += 1) ring.push_back({lat, west});
  for (double lon = west; lon < east; lon += 1) ring.push_back({north, lon});
  for (double lat = north; lat > south; lat -= 1) ring.push_back({lat, east});
  for (double lon = east; lon > west; lon -= 1) ring.push_back({south, lon});
  ring.push_back(ring.front());
  return ring;
}

// A parallel all the way round, eastwards (the south side on the right) or
// westwards.
std::vector<GeoPoint> Parallel(double lat, bool eastwards) {
  std::vector<GeoPoint> ring;
  for (int k = 0; k <= 72; ++k) ring.push_back({lat, eastwards ? -180.0 + 5 * k : 180.0 - 5 * k});
  return ring;
}

struct Synthetic {
  const char* name;
  GeoPoint centre;
  std::vector<std::vector<GeoPoint>> rings;
  // The land: between south and north, and from west eastwards over width
  // degrees of longitude (360: all of them).
  double south, north, west, width;
};

// 1 land, 0 sea, -1 within two degrees of the coast, not to be judged.
int Expected(const Synthetic& s, GeoPoint p) {
  const double m = 2;
  const bool latIn = p.lat > s.south + m && p.lat < s.north - m;
  const bool latNear = std::fabs(p.lat - s.south) <= m || std::fabs(p.lat - s.north) <= m;
  if (s.width >= 360) return latNear ? -1 : latIn;
  const double d = std::fmod(p.lon - s.west + 720, 360);
  const bool lonIn = d > m && d < s.width - m;
  const bool lonNear = d <= m || std::fabs(d - s.width) <= m || d >= 360 - m;
  if ((latNear && (lonIn || lonNear)) || (lonNear && latIn)) return -1;
  return latIn && lonIn;
}

TEST(MapCutting, SyntheticPolygonsAcrossTheAntipodeAndRoundTheCentre) {
  const Synthetic cases[] = {
      // The antipode (0, 180) inside, the cap well clear of the edges.
      {"box about the antipode", {0, 0}, {Box(-10, 10, 170, 190)}, -10, 10, 170, 20},
      // The east side runs along 180 through the antipode: cut there.
      {"box with the antipode on its side", {0, 0}, {Box(-10, 10, 170, 180)}, -10, 10, 170, 10},
      // The antipode (-45, -170) on the north-east corner.
      {"corner on the antipode", {45, 10}, {Box(-60, -45, -185, -170)}, -60, -45, -185, 15},
      {"box in the north-west quadrant", {45, 10}, {Box(20, 50, -100, -60)}, 20, 50, -100, 40},
      {"box across 180 seen from near 180", {-30, 179.5}, {Box(-20, 10, 160, 200)}, -20, 10, 160, 40},
      // Round the centre: a polar cap seen from its pole, and seen from the
      // other pole (the antipode inside it, like Antarctica from the north).
      {"cap round the centre", {90, 0}, {Parallel(75, false)}, 75, 91, 0, 360},
      {"cap round the antipode", {90, 0}, {Parallel(-65, true)}, -91, -65, 0, 360},
      {"cap round the antipode from near the pole", {-89.5, 20}, {Parallel(70, false)}, 70, 91, 0, 360},
      {"cap round the centre near 180", {-70, 179.9}, {Parallel(-60, true)}, -91, -60, 0, 360},
  };
  for (const Synthetic& s : cases) {
    ProjectedLand land;
    ProjectPolygon(s.centre, s.rings, land);
    ASSERT_FALSE(land.fill.empty()) << s.name;
    EXPECT_LT(LongestStep(land.fill, true), 0.03) << s.name;
    EXPECT_LT(LongestStep(land.coast, false), 0.03) << s.name;
    int checked = 0;
    for (double lat = -88; lat <= 88; lat += 3) {
      for (double lon = -179; lon < 180; lon += 4) {
        const GeoPoint p{lat, lon};
        const int expected = Expected(s, p);
        const PlanePoint at = ProjectPoint(s.centre, p);
        if (expected < 0 || std::hypot(at.x, at.y) > 0.98) continue;
        ++checked;
        EXPECT_EQ(Winding(land.fill, at) != 0, expected == 1) << s.name << " at " << lat << "," << lon;
      }
    }
    EXPECT_GT(checked, 1000) << s.name;
  }
}

TEST(MapCutting, RingInsideTheCapIsDropped) {
  const GeoPoint centre{20, 30};
  const GeoPoint a = Antipode(centre);
  ProjectedLand land;
  ProjectPolygon(centre,
                 {{{a.lat - 0.1, a.lon - 0.1},
                   {a.lat + 0.1, a.lon - 0.1},
                   {a.lat + 0.1, a.lon + 0.1},
                   {a.lat - 0.1, a.lon + 0.1},
                   {a.lat - 0.1, a.lon - 0.1}}},
                 land);
  EXPECT_TRUE(land.fill.empty());
  EXPECT_TRUE(land.coast.empty());
}

// Open lines (borders, the fields' meridians and parallels): every piece
// lies on the map, in short steps, each point where the projection puts the
// line, and a line through the antipode is cut at the cap, never drawn
// across the map.
TEST(MapLines, CutAtTheCapAndPlacedAsProjected) {
  struct Case {
    const char* name;
    GeoPoint centre;
    std::vector<GeoPoint> line;
    std::size_t pieces;
  };
  std::vector<GeoPoint> equator, eastern, meridian;
  for (int lon = -180; lon <= 180; lon += 5) equator.push_back(GeoPoint{0, static_cast<double>(lon)});
  // 90 E east about to 90 W, over the 180th meridian.
  for (int lon = 90; lon <= 270; lon += 5) eastern.push_back(GeoPoint{0, lon > 180 ? lon - 360.0 : lon});
  for (int lat = -90; lat <= 90; lat += 10) meridian.push_back(GeoPoint{static_cast<double>(lat), 20});
  const Case cases[] = {
      // Seen from (0, 0) the half of the equator over the 180th meridian
      // passes through the antipode (0, 180): one piece up to the cap, one
      // from it; the whole equator starts and ends there: one piece.
      {"half the equator through the antipode", {0, 0}, eastern, 2},
      {"the equator from its antipode round", {0, 0}, equator, 1},
      // Seen from the pole the equator is a circle, never cut.
      {"equator from the pole", {90, 0}, equator, 1},
      // The meridian 20 E seen from (-30, -160): its antipode (30, 20) lies
      // on the line.
      {"meridian through the antipode", {-30, -160}, meridian, 2},
      {"meridian away from it", {45, -100}, meridian, 1},
  };
  for (const Case& c : cases) {
    std::vector<PlanePath> out;
    ProjectLine(c.centre, c.line, out);
    EXPECT_EQ(out.size(), c.pieces) << c.name;
    EXPECT_LT(LongestStep(out, false), 0.03) << c.name;
    for (const PlanePath& piece : out) {
      for (const PlanePoint& p : piece) EXPECT_LT(std::hypot(p.x, p.y), 1) << c.name;
    }
    // The line's own vertices away from the cap lie on the pieces.
    for (const GeoPoint& v : c.line) {
      const PlanePoint at = ProjectPoint(c.centre, v);
      if (std::hypot(at.x, at.y) > 0.99) continue;
      double nearest = 1;
      for (const PlanePath& piece : out) {
        for (const PlanePoint& p : piece) nearest = std::min(nearest, std::hypot(p.x - at.x, p.y - at.y));
      }
      EXPECT_LT(nearest, 1e-9) << c.name << " at " << v.lat << "," << v.lon;
    }
  }
}

TEST(MapLand, BordersAsDescribed) {
  // The arcs two countries share, and no coastline: the middle vertex of a
  // border is never a vertex of the land's rings (which hold only coasts).
  EXPECT_EQ(BorderLines().size(), 326u);
  std::set<std::pair<double, double>> coast;
  for (const LandPolygon& polygon : LandPolygons()) {
    for (const std::vector<GeoPoint>& ring : polygon.rings) {
      for (const GeoPoint& p : ring) coast.insert({p.lat, p.lon});
    }
  }
  int inland = 0;
  for (const std::vector<GeoPoint>& line : BorderLines()) {
    ASSERT_GE(line.size(), 2u);
    for (const GeoPoint& p : line) {
      ASSERT_LE(std::fabs(p.lat), 90);
      ASSERT_LE(std::fabs(p.lon), 180);
    }
    if (line.size() < 3) continue;
    const GeoPoint mid = line[line.size() / 2];
    EXPECT_EQ(coast.count({mid.lat, mid.lon}), 0u) << mid.lat << "," << mid.lon;
    ++inland;
  }
  EXPECT_GT(inland, 200);
}

// ---------------------------------------------------------------------------
// The whole coastline.  Ground truth: a sample point is land when the
// meridian arc from it to the North Pole (at sea) crosses the rings an odd
// number of times; points within half a degree of a coast are not used.

double Wrap(double degrees) {
  while (degrees > 180) degrees -= 360;
  while (degrees <= -180) degrees += 360;
  return degrees;
}

struct Vec {
  double x, y, z;
};
Vec Unit(GeoPoint p) {
  return {std::cos(p.lat * DegToRad) * std::cos(p.lon * DegToRad),
          std::cos(p.lat * DegToRad) * std::sin(p.lon * DegToRad), std::sin(p.lat * DegToRad)};
}
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double AngleBetween(Vec a, Vec b) { return std::atan2(std::sqrt(Dot(Cross(a, b), Cross(a, b))), Dot(a, b)); }

// Angular distance, degrees, from p to the great-circle arc a-b.
double ArcDistance(Vec p, Vec a, Vec b) {
  Vec n = Cross(a, b);
  const double len = std::sqrt(Dot(n, n));
  if (len > 1e-15) {
    n = {n.x / len, n.y / len, n.z / len};
    if (Dot(Cross(a, p), n) >= 0 && Dot(Cross(p, b), n) >= 0)
      return std::asin(std::fabs(Dot(p, n))) * RadToDeg;
  }
  return std::min(AngleBetween(p, a), AngleBetween(p, b)) * RadToDeg;
}

bool CrossesNorthwards(GeoPoint p, GeoPoint a, GeoPoint b) {
  const double span = Wrap(b.lon - a.lon), from = Wrap(p.lon - a.lon);
  if (span == 0) return false;
  const bool straddles = span > 0 ? from >= 0 && from < span : from <= 0 && from > span;
  if (!straddles) return false;
  // The latitude of the great circle a-b at p's longitude.
  const double t = (std::tan(a.lat * DegToRad) * std::sin((span - from) * DegToRad) +
                    std::tan(b.lat * DegToRad) * std::sin(from * DegToRad)) /
                   std::sin(span * DegToRad);
  return std::atan(t) * RadToDeg > p.lat;
}

constexpr double CosTenDegrees = 0.98480775301220805936;

struct Sample {
  GeoPoint point;
  bool land;
};

const std::vector<Sample>& LandSamples() {
  static const std::vector<Sample> samples = [] {
    std::vector<Sample> out;
    std::vector<std::vector<Vec>> units;
    for (const LandPolygon& polygon : LandPolygons()) {
      for (const std::vector<GeoPoint>& ring : polygon.rings) {
        units.emplace_back();
        for (GeoPoint g : ring) units.back().push_back(Unit(g));
      }
    }
    for (double lat = -87.5; lat < 88; lat += 2.5) {
      for (double lon = -178; lon < 180; lon += 5) {
        const GeoPoint p{lat, lon + lat / 7};  // staggered rows
        const Vec v = Unit(p);
        bool nearCoast = false, land = false;
        std::size_t r = 0;
        for (const LandPolygon& polygon : LandPolygons()) {
          for (const std::vector<GeoPoint>& ring : polygon.rings) {
            const std::vector<Vec>& u = units[r++];
            for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
              // Edges are under 10 degrees long: a vertex 10 degrees away
              // puts its edge beyond half a degree.
              if (!nearCoast && Dot(v, u[i]) > CosTenDegrees && ArcDistance(v, u[i], u[i + 1]) < 0.5)
                nearCoast = true;
              if (CrossesNorthwards(p, ring[i], ring[i + 1])) land = !land;
            }
          }
        }
        if (!nearCoast) out.push_back({p, land});
      }
    }
    return out;
  }();
  return samples;
}

TEST(MapLand, DataAsDescribed) {
  EXPECT_EQ(LandPolygons().size(), 125u);
  EXPECT_EQ(LandVertexCount(), 4997);
  for (const LandPolygon& polygon : LandPolygons()) {
    for (const std::vector<GeoPoint>& ring : polygon.rings) {
      ASSERT_GE(ring.size(), 4u);
      EXPECT_EQ(ring.front().lat, ring.back().lat);
      EXPECT_EQ(ring.front().lon, ring.back().lon);
    }
  }
  // Known land and sea, by the ground truth used below.
  int land = 0, sea = 0;
  for (const Sample& s : LandSamples()) (s.land ? land : sea)++;
  EXPECT_GT(land, 300);
  EXPECT_GT(sea, 2 * land);
}

TEST(MapLand, EveryCentreShowsTheSameLand) {
  const GeoPoint centres[] = {
      {0, 0},
      {0, -100},
      {90, 0},
      {-90, 0},
      {89.9, 40},
      {-89.9, -140},
      {-17.5, 180},
      {10, 179.99},
      {-40, -179.9},
      {41.729167, -72.708333},
      {-33.895833, 151.208333},
      {51.020833, 0.041667},
      {-23.5, -46.6},
      {-41.3, 174.8},
      {-35, -60},
      {64, -150},
      // The antipode on a vertex of the Gulf of Guinea's coast.
      {-4.2624, -174.1013},
  };
  // Under the emulator (tests/support/emulation.h) every fifth sample.
  const std::size_t stride = NativeOrEmulated(1, 5);
  for (GeoPoint centre : centres) {
    ProjectedLand land;
    for (const LandPolygon& polygon : LandPolygons()) ProjectPolygon(centre, polygon.rings, land);
    EXPECT_LT(LongestStep(land.fill, true), 0.03) << centre.lat << "," << centre.lon;
    EXPECT_LT(LongestStep(land.coast, false), 0.03) << centre.lat << "," << centre.lon;
    int wrong = 0, checked = 0;
    for (std::size_t i = 0; i < LandSamples().size(); i += stride) {
      const Sample& s = LandSamples()[i];
      const PlanePoint at = ProjectPoint(centre, s.point);
      if (std::hypot(at.x, at.y) > 0.98) continue;
      ++checked;
      if ((Winding(land.fill, at) != 0) != s.land) {
        ++wrong;
        ADD_FAILURE() << "centre " << centre.lat << "," << centre.lon << ": " << s.point.lat << ","
                      << s.point.lon << (s.land ? " is land" : " is sea");
        if (wrong > 5) break;
      }
    }
    EXPECT_GT(checked, 1500 / static_cast<int>(stride));
  }
}

}  // namespace
