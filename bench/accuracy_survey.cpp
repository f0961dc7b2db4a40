// tavo_accuracy: the accuracy figures of the inverse geodesic, measured.
//   tavo_accuracy [PAIRS [SEED]]   (PAIRS per sample, default 1000000)
// Five samples, each with its worst input printed so that it can be run
// again:
//   1. pairs over the entry forms' whole range (latitudes to +-91.02 with a
//      tail beyond the poles, longitudes to +-181.02) against the exact
//      geodesic (GeographicLib on Clarke 1866): the worst distance error by
//      length of line, the worst azimuth error up to 19000 and 19500 km;
//   2. pairs within 4 degrees of antipodal against the exact geodesic: the
//      worst distance error, then refined by a local search from it;
//   3. and 4. pairs whose arc on the auxiliary sphere lies between 0.01 and
//      3.1 rad, and between 1e-6 and 3.138 rad, against the same formulas
//      evaluated in 113-bit arithmetic (tests/support/thomas_quad.h): the
//      worst relative distance and azimuth differences, by decade of arc;
//   5. pairs near antipodes and next to opposite poles: where the bearings
//      are more than 1 degree off, and whether BearingsInDoubt says so.
// Pairs within 1e-6 rad of a longitude difference of a quarter turn are left
// out of 3 and 4 (the routine interpolates there, the transcription
// divides by a vanishing cosine).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "geodesy/inverse.h"
#include "coords/degrees.h"
#include "tests/support/clarke_reference.h"
#include "tests/support/thomas_quad.h"

namespace {

using thomas_quad::QuadThomas;
using thomas_quad::Steps;

struct Line {
  long double forward, reverse, km;
};

Line Thomas(long double lat1, long double lon1, long double lat2, long double lon2) {
  Line l;
  InverseGeodesic(lat1, lon1, lat2, lon2, l.forward, l.reverse, l.km);
  return l;
}

Line Exact(long double lat1, long double lon1, long double lat2, long double lon2) {
  NormalizePoint(lat1, lon1);
  NormalizePoint(lat2, lon2);
  double s12, azi1, azi2;
  ReferenceClarke().Inverse(static_cast<double>(lat1), static_cast<double>(lon1), static_cast<double>(lat2),
                            static_cast<double>(lon2), s12, azi1, azi2);
  return {std::fmod(azi1 + 360.0, 360.0), std::fmod(azi2 + 540.0, 360.0), s12 / 1000};
}

long double AzimuthGap(long double a, long double b) {
  const long double g = std::fabs(a - b);
  return g > 180 ? 360 - g : g;
}

struct Worst {
  long double value = 0;
  long double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
  void Take(long double v, long double a, long double b, long double c, long double d) {
    if (v > value) {
      value = v;
      lat1 = a;
      lon1 = b;
      lat2 = c;
      lon2 = d;
    }
  }
  void Print(const char* what, const char* unit) const {
    std::printf("  %-44s %10.4Lg %-8s at %.17Lg,%.17Lg %.17Lg,%.17Lg\n", what, value, unit, lat1, lon1, lat2,
                lon2);
  }
};

constexpr long double Rad = 0.0174532925199432957692L;

long double Errors(long double lat1, long double lon1, long double lat2, long double lon2,
                   long double& azimuth, long double& exactKm) {
  const Line t = Thomas(lat1, lon1, lat2, lon2), e = Exact(lat1, lon1, lat2, lon2);
  azimuth = std::fmax(AzimuthGap(t.forward, e.forward), AzimuthGap(t.reverse, e.reverse));
  exactKm = e.km;
  return std::fabs(t.km - e.km);
}

void FormsRange(long pairs, std::mt19937_64& random) {
  std::uniform_real_distribution<long double> unit(-1, 1);
  auto latitude = [&]() -> long double {
    const long double u = unit(random);
    if (std::fabs(u) > 0.98L) return std::copysign(90 + (std::fabs(u) - 0.98L) / 0.02L * 1.02L, u);
    return std::asin(u / 0.98L) / Rad;
  };
  Worst km19000, km19500, km19900, kmAll, az19000, az19500;
  for (long i = 0; i < pairs; ++i) {
    const long double lat1 = latitude(), lon1 = 181.02L * unit(random);
    const long double lat2 = latitude(), lon2 = 181.02L * unit(random);
    long double azimuth, exactKm;
    const long double km = Errors(lat1, lon1, lat2, lon2, azimuth, exactKm);
    kmAll.Take(km, lat1, lon1, lat2, lon2);
    if (exactKm <= 19900) km19900.Take(km, lat1, lon1, lat2, lon2);
    if (exactKm <= 19500) {
      km19500.Take(km, lat1, lon1, lat2, lon2);
      az19500.Take(azimuth, lat1, lon1, lat2, lon2);
    }
    if (exactKm <= 19000) {
      km19000.Take(km, lat1, lon1, lat2, lon2);
      az19000.Take(azimuth, lat1, lon1, lat2, lon2);
    }
  }
  std::printf("1. %ld pairs over the forms' range, against the exact geodesic\n", pairs);
  km19000.Print("distance error, lines up to 19000 km", "km");
  az19000.Print("azimuth error, lines up to 19000 km", "degree");
  km19500.Print("distance error, lines up to 19500 km", "km");
  az19500.Print("azimuth error, lines up to 19500 km", "degree");
  km19900.Print("distance error, lines up to 19900 km", "km");
  kmAll.Print("distance error, any line", "km");
}

void NearAntipodes(long pairs, std::mt19937_64& random) {
  std::uniform_real_distribution<long double> unit(0, 1);
  Worst km, azimuthWorst;
  // The shortest exact distance at which the bearings are more than 1 and
  // more than 90 degrees off.
  long double shortestOver1 = 1e9L, shortestOver90 = 1e9L;
  for (long i = 0; i < pairs; ++i) {
    const long double lat1 = std::asin(2 * unit(random) - 1) / Rad, lon1 = 360 * unit(random) - 180;
    const long double gap = 4 * std::pow(10.0L, -6 * unit(random)), angle = 6.283185307179586L * unit(random);
    const long double lat2 = -lat1 + gap * std::cos(angle);
    long double lon2 = lon1 + 180 + gap * std::sin(angle) / std::fmax(0.01L, std::cos(lat1 * Rad));
    if (std::fabs(lat2) > 90) continue;
    if (lon2 > 180) lon2 -= 360;
    long double azimuth, exactKm;
    km.Take(Errors(lat1, lon1, lat2, lon2, azimuth, exactKm), lat1, lon1, lat2, lon2);
    azimuthWorst.Take(azimuth, lat1, lon1, lat2, lon2);
    if (azimuth > 1) shortestOver1 = std::fmin(shortestOver1, exactKm);
    if (azimuth > 90) shortestOver90 = std::fmin(shortestOver90, exactKm);
  }
  std::printf("2. %ld pairs within 4 degrees of antipodal, against the exact geodesic\n", pairs);
  azimuthWorst.Print("azimuth error", "degree");
  std::printf("  azimuth error over 1 degree from %.3Lf km on, over 90 degrees from %.3Lf km on\n",
              shortestOver1, shortestOver90);
  km.Print("distance error", "km");
  // A local search from the worst: steps in all four coordinates, shrinking
  // while none gains.
  Worst best = km;
  long double step = 0.01L;
  std::normal_distribution<long double> normal(0, 1);
  for (int i = 0; i < 40000 && step > 1e-9L; ++i) {
    const long double a = best.lat1 + step * normal(random), b = best.lon1 + step * normal(random);
    const long double c = best.lat2 + step * normal(random), d = best.lon2 + step * normal(random);
    if (std::fabs(a) > 90 || std::fabs(c) > 90) continue;
    long double azimuth, exactKm;
    const long double v = Errors(a, b, c, d, azimuth, exactKm);
    if (v > best.value) {
      best.Take(v, a, b, c, d);
    } else if (i % 200 == 199) {
      step /= 2;
    }
  }
  best.Print("distance error, refined", "km");
}

void Fidelity(long pairs, std::mt19937_64& random, long double minArc, long double maxArc,
              const char* title) {
  std::uniform_real_distribution<long double> unit(0, 1);
  Worst km, azimuth;
  constexpr int Decades = 8;
  long double kmByDecade[Decades] = {}, azByDecade[Decades] = {};
  long used = 0;
  while (used < pairs) {
    const long double lat1 = std::asin(2 * unit(random) - 1) / Rad * 0.9989L;  // within +-89.9
    const long double lon1 = 362.04L * unit(random) - 181.02L;
    // The second point at a log-uniform arc in a random direction.
    const long double arc = minArc * std::pow(maxArc / minArc, unit(random)) / Rad;
    const long double angle = 6.283185307179586L * unit(random);
    const long double lat2 = lat1 + arc * std::cos(angle);
    const long double lon2 = lon1 + arc * std::sin(angle) / std::cos(lat1 * Rad);
    if (std::fabs(lat2) > 89.9L) continue;
    const long double dl = std::fabs(std::fmod(std::fabs(lon2 - lon1), 180.0L) - 90);
    if (dl < 1e-6L / Rad) continue;
    const Steps q = QuadThomas(lat1, lon1, lat2, lon2);
    const long double d = static_cast<long double>(q.d);
    if (d < minArc || d > maxArc) continue;
    ++used;
    const Line t = Thomas(lat1, lon1, lat2, lon2);
    const long double relative = static_cast<long double>(fabsq((Quad(t.km) - q.km) / q.km));
    const long double az = std::fmax(AzimuthGap(t.forward, static_cast<long double>(q.forward)),
                                     AzimuthGap(t.reverse, static_cast<long double>(q.reverse)));
    km.Take(relative, lat1, lon1, lat2, lon2);
    azimuth.Take(az, lat1, lon1, lat2, lon2);
    int decade = static_cast<int>(std::floor(std::log10(d))) + 6;
    if (decade < 0) decade = 0;
    if (decade >= Decades) decade = Decades - 1;
    kmByDecade[decade] = std::fmax(kmByDecade[decade], relative);
    azByDecade[decade] = std::fmax(azByDecade[decade], az);
  }
  std::printf("%s\n", title);
  km.Print("relative distance difference", "");
  azimuth.Print("azimuth difference", "degree");
  for (int k = 0; k < Decades; ++k) {
    if (kmByDecade[k] == 0 && azByDecade[k] == 0) continue;
    std::printf("    arcs from 1e%+d rad: distance %.3Lg relative, azimuth %.3Lg degree\n", k - 6,
                kmByDecade[k], azByDecade[k]);
  }
}

// The arc by which a pair misses the antipode on the auxiliary sphere, and
// H = cos beta1 cos beta2, from the reduced latitudes in long double.
void GapAndH(long double lat1, long double lon1, long double lat2, long double lon2, long double& gap,
             long double& H) {
  constexpr long double AxisRatio = 0.99660992469607129684L;
  const long double b1 = std::atan(std::tan(lat1 * Rad) * AxisRatio),
                    b2 = std::atan(std::tan(lat2 * Rad) * AxisRatio);
  H = std::cos(b1) * std::cos(b2);
  // Half the chord between point 1 and the antipode of point 2.
  const long double x = std::cos(b1) * std::cos(lon1 * Rad) + std::cos(b2) * std::cos(lon2 * Rad);
  const long double y = std::cos(b1) * std::sin(lon1 * Rad) + std::cos(b2) * std::sin(lon2 * Rad);
  const long double z = std::sin(b1) + std::sin(b2);
  gap = 2 * std::asin(std::sqrt(x * x + y * y + z * z) / 2);
}

// Where Thomas's bearings are more than 1 degree off, against the exact
// geodesic: the largest gap / H among such pairs, the largest error where
// BearingsInDoubt is false, and how many such pairs it misses.  Pairs
// within 4 degrees of antipodal, and pairs next to opposite poles at gaps
// down to 1e-20 rad.
void BearingEnvelope(long pairs, std::mt19937_64& random) {
  std::uniform_real_distribution<long double> unit(0, 1);
  Worst ratio, outside;
  long over = 0, missed = 0;
  for (long i = 0; i < pairs; ++i) {
    long double lat1, lon1 = 360 * unit(random) - 180, lat2, lon2;
    if (i % 2 == 0) {
      lat1 = std::asin(2 * unit(random) - 1) / Rad;
      const long double gap = 4 * std::pow(10.0L, -6 * unit(random)),
                        angle = 6.283185307179586L * unit(random);
      lat2 = -lat1 + gap * std::cos(angle);
      lon2 = lon1 + 180 + gap * std::sin(angle) / std::fmax(0.01L, std::cos(lat1 * Rad));
    } else {
      const long double colatitude = std::pow(10.0L, -1 - 9 * unit(random));
      lat1 = (unit(random) < 0.5L ? -1 : 1) * (90 - colatitude);
      const long double gap = std::pow(10.0L, -20 + 14 * unit(random)) / Rad;
      const long double angle = 6.283185307179586L * unit(random);
      lat2 = -lat1 + gap * std::cos(angle);
      lon2 = lon1 + 180 + gap * std::sin(angle) / std::cos(lat1 * Rad);
    }
    if (std::fabs(lat2) >= 90) continue;
    if (lon2 > 180) lon2 -= 360;
    long double azimuth, exactKm;
    Errors(lat1, lon1, lat2, lon2, azimuth, exactKm);
    const bool doubt = BearingsInDoubt(lat1, lon1, lat2, lon2);
    if (!doubt) outside.Take(azimuth, lat1, lon1, lat2, lon2);
    if (azimuth <= 1) continue;
    ++over;
    if (!doubt) ++missed;
    long double gap, H;
    GapAndH(lat1, lon1, lat2, lon2, gap, H);
    if (gap > 1e-12L) ratio.Take(gap / H, lat1, lon1, lat2, lon2);
  }
  std::printf("5. %ld pairs near antipodes and next to opposite poles: the bearings' envelope\n", pairs);
  std::printf("  %ld pairs with bearings more than 1 degree off, %ld of them not in doubt\n", over, missed);
  ratio.Print("largest gap / H with them (gaps over 1e-12 rad)", "rad");
  outside.Print("largest bearing error where not in doubt", "degree");
}

}  // namespace

int main(int argc, char** argv) {
  const long pairs = argc > 1 ? std::atol(argv[1]) : 1000000;
  std::mt19937_64 random(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261222);
  FormsRange(pairs, random);
  NearAntipodes(pairs, random);
  char title[160];
  std::snprintf(title, sizeof title,
                "3. %ld pairs with arcs from 0.01 to 3.1 rad, against the formulas in 113-bit arithmetic",
                pairs);
  Fidelity(pairs, random, 0.01L, 3.1L, title);
  std::snprintf(title, sizeof title,
                "4. %ld pairs with arcs from 1e-6 to 3.138 rad, against the formulas in 113-bit arithmetic",
                pairs);
  Fidelity(pairs, random, 1e-6L, 3.138L, title);
  BearingEnvelope(pairs, random);
  return 0;
}
