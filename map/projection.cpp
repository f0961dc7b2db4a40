#include "map/projection.h"

#include <cmath>
#include <cstddef>

#include "coords/degrees.h"
#include "geodesy/exact.h"

namespace {

constexpr double DegToRad = static_cast<double>(RadiansPerDegree);
constexpr double RadToDeg = static_cast<double>(DegreesPerRadian);
constexpr double FullCircle = static_cast<double>(TwoPi);  // radians

// Deepest division of one edge: 2^-24 of an edge of a few degrees is well
// under a metre, past any pixel.
constexpr int MaximumDepth = 24;
// Halvings that place a cut on the edge of the cap: 2^-40 of the edge.
constexpr int CutIterations = 40;
// Points of the outer circle per radian along a join (about one a degree).
constexpr double CirclePointsPerRadian = 57.3;
// More than the km of geodesic per radian of angle between two points'
// unit vectors anywhere on the ellipsoid (at most about 6,400), and the
// margin past a near map's rim within which edges are divided finely.
constexpr double EdgeKmPerRadian = 6500;
constexpr double ReachMargin = 1.05;

// The half meridian, km, from the geodesic between the poles.
double ComputeAntipodeDistanceKm() {
  double s12 = 0, azi1 = 0, azi2 = 0;
  ClarkeGeodesic().Inverse(90, 0, -90, 0, s12, azi1, azi2);
  return s12 / 1000;
}

// A vertex, as a unit vector on the sphere of geodetic latitude and
// longitude (for dividing great-circle edges), with its projection.
struct Sample {
  double vx = 0, vy = 0, vz = 0;
  double distanceKm = 0;
  PlanePoint plane;
  bool onMap = false;  // outside the cap about the antipode
};

class Projector {
 public:
  Projector(GeoPoint centre, double reachKm)
      : centre_(centre),
        antipodeKm_(AntipodeDistanceKm()),
        capEdgeKm_(antipodeKm_ - CapKm),
        reachKm_(reachKm) {}

  // The divisions of an edge from a to b: those of the whole earth, or on a
  // map out to reachKm (which shows it larger by antipode / reachKm) finer
  // by that much, where the edge may come within reach.  Every point of the
  // edge lies at least (a + b - length) / 2 from the centre, by the
  // triangle inequality; its length is overestimated from the angle
  // between the unit vectors.
  double Zoom(const Sample& a, const Sample& b) const {
    if (reachKm_ <= 0) return 1;
    const double cross =
        std::hypot(a.vy * b.vz - a.vz * b.vy, a.vz * b.vx - a.vx * b.vz, a.vx * b.vy - a.vy * b.vx);
    const double angle = std::atan2(cross, a.vx * b.vx + a.vy * b.vy + a.vz * b.vz);
    const double nearestKm = (a.distanceKm + b.distanceKm - angle * EdgeKmPerRadian) / 2;
    return nearestKm > reachKm_ * ReachMargin ? 1 : antipodeKm_ / reachKm_;
  }

  Sample FromGeo(GeoPoint p) const {
    Sample s;
    const double phi = p.lat * DegToRad, lambda = p.lon * DegToRad;
    s.vx = std::cos(phi) * std::cos(lambda);
    s.vy = std::cos(phi) * std::sin(lambda);
    s.vz = std::sin(phi);
    Finish(s, p);
    return s;
  }

  // The point a fraction t of the way from a to b along their great circle
  // (not at constant speed, but monotonic in t).
  Sample Between(const Sample& a, const Sample& b, double t) const {
    Sample s;
    const double x = a.vx + t * (b.vx - a.vx), y = a.vy + t * (b.vy - a.vy), z = a.vz + t * (b.vz - a.vz);
    const double norm = std::sqrt(x * x + y * y + z * z);
    s.vx = x / norm;
    s.vy = y / norm;
    s.vz = z / norm;
    Finish(s,
           GeoPoint{std::atan2(s.vz, std::hypot(s.vx, s.vy)) * RadToDeg, std::atan2(s.vy, s.vx) * RadToDeg});
    return s;
  }

 private:
  void Finish(Sample& s, GeoPoint p) const {
    double azimuth = 0;
    GeodesicFromCentre(centre_, p, s.distanceKm, azimuth);
    s.plane = PlaneAtAzimuth(azimuth, s.distanceKm / antipodeKm_);
    s.onMap = s.distanceKm < capEdgeKm_;
  }

  GeoPoint centre_;
  double antipodeKm_;
  double capEdgeKm_;
  double reachKm_;
};

double PlaneDistance(PlanePoint a, PlanePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// One ring followed round: the runs of it that lie on the map.  A run that
// starts (ends) at the cap has entered (left) it there.
struct Run {
  PlanePath points;
  bool entered = false;
  bool left = false;
};

class RingTracer {
 public:
  explicit RingTracer(const Projector& projector) : projector_(projector) {}

  // closed: the line is a ring (its last vertex repeats its first), so the
  // run it ends with goes on into the run it began with.
  void Trace(const std::vector<GeoPoint>& ring, std::vector<Run>& runs, bool closed = true) {
    runs_.clear();
    if (ring.size() < 2) return;
    Sample previous = projector_.FromGeo(ring[0]);
    if (previous.onMap) Begin(previous.plane, false);
    for (std::size_t i = 1; i < ring.size(); ++i) {
      const Sample next = projector_.FromGeo(ring[i]);
      Edge(previous, next, 0);
      previous = next;
    }
    // A ring that never touched the cap is one closed run; otherwise the
    // open run at the end continues into the run the ring started with.
    if (closed && runs_.size() > 1 && !runs_.front().entered && !runs_.back().left) {
      Run& last = runs_.back();
      last.points.insert(last.points.end(), runs_.front().points.begin() + 1, runs_.front().points.end());
      last.left = runs_.front().left;
      runs_.erase(runs_.begin());
    }
    for (Run& run : runs_) runs.push_back(std::move(run));
  }

 private:
  void Begin(PlanePoint p, bool entered) {
    runs_.push_back(Run{});
    runs_.back().points.push_back(p);
    runs_.back().entered = entered;
  }

  void Add(PlanePoint p) { runs_.back().points.push_back(p); }

  void End() { runs_.back().left = true; }

  // The last point on the map between a (on it) and b (in the cap).
  Sample CapEdge(const Sample& a, const Sample& b) const {
    double on = 0, off = 1;
    Sample edge = a;
    for (int i = 0; i < CutIterations; ++i) {
      const double t = (on + off) / 2;
      const Sample s = projector_.Between(a, b, t);
      if (s.onMap) {
        on = t;
        edge = s;
      } else {
        off = t;
      }
    }
    return edge;
  }

  // Follow the edge from a (already added when on the map) to b.
  void Edge(const Sample& a, const Sample& b, int depth) {
    if (a.onMap && b.onMap) {
      const double chord = PlaneDistance(a.plane, b.plane);
      const double zoom = projector_.Zoom(a, b);
      const double flatness = Flatness / zoom;
      if (chord > flatness && depth < MaximumDepth) {
        const Sample m = projector_.Between(a, b, 0.5);
        const PlanePoint mid{(a.plane.x + b.plane.x) / 2, (a.plane.y + b.plane.y) / 2};
        if (!m.onMap || chord > MaximumStep / zoom || PlaneDistance(m.plane, mid) > flatness) {
          Edge(a, m, depth + 1);
          Edge(m, b, depth + 1);
          return;
        }
      }
      Add(b.plane);
    } else if (a.onMap) {
      const Sample edge = CapEdge(a, b);
      Edge(a, edge, depth + 1);
      End();
    } else if (b.onMap) {
      const Sample edge = CapEdge(b, a);
      Begin(edge.plane, true);
      Edge(edge, b, depth + 1);
    }
    // Both in the cap: the edge is a few km long and stays inside it.
  }

  const Projector& projector_;
  std::vector<Run> runs_;
};

double Angle(PlanePoint p) { return std::atan2(p.y, p.x); }

// Twice the signed area; positive when the closed path runs anticlockwise.
double SignedArea(const PlanePath& path) {
  double sum = 0;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    sum += path[i].x * path[i + 1].y - path[i + 1].x * path[i].y;
  }
  if (!path.empty()) sum += path.back().x * path.front().y - path.front().x * path.back().y;
  return sum;
}

// The outer circle clockwise from angle `from` down to angle `to`
// (to <= from), endpoints included.
void AppendCircle(PlanePath& path, double from, double to) {
  const int n = 1 + static_cast<int>((from - to) * CirclePointsPerRadian);
  for (int i = 0; i <= n; ++i) {
    const double a = from + (to - from) * i / n;
    path.push_back(PlanePoint{std::cos(a), std::sin(a)});
  }
}

// Join the cut runs of a polygon into closed subpaths along the outer
// circle: from each exit, clockwise, to the nearest entry.
void JoinRuns(std::vector<Run>& runs, std::vector<PlanePath>& fill) {
  std::vector<bool> used(runs.size(), false);
  for (std::size_t start = 0; start < runs.size(); ++start) {
    if (used[start]) continue;
    PlanePath path;
    std::size_t current = start;
    while (!used[current]) {
      used[current] = true;
      const PlanePath& points = runs[current].points;
      path.insert(path.end(), points.begin(), points.end());
      const double exitAngle = Angle(points.back());
      std::size_t next = start;
      double best = FullCircle + 1;
      for (std::size_t k = 0; k < runs.size(); ++k) {
        if (used[k] && k != start) continue;
        double turn = exitAngle - Angle(runs[k].points.front());
        while (turn < 0) turn += FullCircle;
        while (turn >= FullCircle) turn -= FullCircle;
        if (turn < best) {
          best = turn;
          next = k;
        }
      }
      AppendCircle(path, exitAngle, exitAngle - best);
      current = next;
    }
    fill.push_back(std::move(path));
  }
}

}  // namespace

double AntipodeDistanceKm() {
  static const double distance = ComputeAntipodeDistanceKm();
  return distance;
}

void GeodesicFromCentre(GeoPoint centre, GeoPoint point, double& distanceKm, double& azimuth) {
  double s12 = 0, azi2 = 0;
  ClarkeGeodesic().Inverse(centre.lat, centre.lon, point.lat, point.lon, s12, azimuth, azi2);
  distanceKm = s12 / 1000;
}

PlanePoint ProjectPoint(GeoPoint centre, GeoPoint point) {
  double distanceKm = 0, azimuth = 0;
  GeodesicFromCentre(centre, point, distanceKm, azimuth);
  return PlaneAtAzimuth(azimuth, distanceKm / AntipodeDistanceKm());
}

PlanePoint PlaneAtAzimuth(double azimuth, double rho) {
  const double alpha = azimuth * DegToRad;
  return PlanePoint{rho * std::sin(alpha), rho * std::cos(alpha)};
}

void ProjectPolygon(GeoPoint centre, const std::vector<std::vector<GeoPoint>>& rings, ProjectedLand& out,
                    double reachKm) {
  const Projector projector(centre, reachKm);
  RingTracer tracer(projector);
  std::vector<Run> cut;
  bool antipodeOnLand = true;
  bool anyRing = false;
  for (const std::vector<GeoPoint>& ring : rings) {
    std::vector<Run> runs;
    tracer.Trace(ring, runs);
    for (Run& run : runs) {
      if (run.points.size() < 2) continue;
      out.coast.push_back(run.points);
      if (run.entered || run.left) {
        cut.push_back(std::move(run));
        continue;
      }
      // A whole ring, with the land on its right: anticlockwise on the plane
      // means the land lies outside it, towards the antipode.
      anyRing = true;
      if (SignedArea(run.points) <= 0) antipodeOnLand = false;
      out.fill.push_back(std::move(run.points));
    }
  }
  if (!cut.empty()) {
    JoinRuns(cut, out.fill);
  } else if (anyRing && antipodeOnLand) {
    PlanePath circle;
    AppendCircle(circle, FullCircle, 0);
    out.fill.push_back(std::move(circle));
  }
}

void ProjectLine(GeoPoint centre, const std::vector<GeoPoint>& line, std::vector<PlanePath>& out,
                 double reachKm) {
  const Projector projector(centre, reachKm);
  RingTracer tracer(projector);
  std::vector<Run> runs;
  tracer.Trace(line, runs, false);
  for (Run& run : runs) {
    if (run.points.size() >= 2) out.push_back(std::move(run.points));
  }
}
