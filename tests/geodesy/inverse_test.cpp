// The spheroidal inverse: worked examples, accuracy against the exact
// geodesic (GeographicLib), fidelity of the extended arithmetic against the
// same formulas in 113-bit arithmetic, and the awkward inputs with their
// neighbourhoods.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <random>

#include "coords/degrees.h"
#include "geodesy/inverse.h"
#include "grid/codec.h"
#include "tests/support/clarke_reference.h"
#include "tests/support/form_pairs.h"
#include "tests/support/thomas_quad.h"
#include "tests/support/emulation.h"

namespace {

using namespace thomas_quad;

constexpr long double AxisRatio = 0.99660992469607129684L;
// Pole to pole along a meridian, km: 2 a E(e^2) to 50 digits; checked
// against GeographicLib below.
constexpr long double HalfMeridianKm = 20003.7760859657223767719L;

struct Result {
  long double forward, reverse, km;
};

Result Inverse(long double lat1, long double lon1, long double lat2, long double lon2) {
  Result r;
  InverseGeodesic(lat1, lon1, lat2, lon2, r.forward, r.reverse, r.km);
  return r;
}

// The exact geodesic on Clarke 1866.  Points beyond a pole are brought onto
// the globe first (GeographicLib takes latitudes within +-90 only).
Result Exact(long double lat1, long double lon1, long double lat2, long double lon2) {
  const GeographicLib::Geodesic& clarke = ReferenceClarke();
  NormalizePoint(lat1, lon1);
  NormalizePoint(lat2, lon2);
  double s12, azi1, azi2;
  clarke.Inverse(static_cast<double>(lat1), static_cast<double>(lon1), static_cast<double>(lat2),
                 static_cast<double>(lon2), s12, azi1, azi2);
  // GeographicLib gives the forward azimuth at point 2; the reverse one is
  // opposite.
  return {std::fmod(azi1 + 360.0, 360.0), std::fmod(azi2 + 540.0, 360.0), s12 / 1000};
}

// Difference of two azimuths round the circle, in degrees.
long double AzimuthGap(long double a, long double b) {
  long double g = std::fabs(a - b);
  return g > 180 ? 360 - g : g;
}

bool InRange(const Result& r) {
  return std::isfinite(r.forward) && std::isfinite(r.reverse) && std::isfinite(r.km) && r.forward >= 0 &&
         r.forward < 360 && r.reverse >= 0 && r.reverse < 360 && r.km >= 0;
}

// Agreement to n significant digits.
::testing::AssertionResult Digits(const char* what, long double got, long double want, int n) {
  long double tolerance = 0.5L * std::pow(10.0L, 1 - n) * std::fabs(want);
  if (want == 0) tolerance = 1e-15L;
  if (std::fabs(got - want) <= tolerance) return ::testing::AssertionSuccess();
  char text[160];
  std::snprintf(text, sizeof text, "%s = %.15Lg, want %.15Lg (%d digits)", what, got, want, n);
  return ::testing::AssertionFailure() << text;
}

// ---------------------------------------------------------------------------
// Worked examples.

struct Worked {
  long double lat1, lon1, lat2, lon2, forward, reverse, km;
  int digits;
};

const Worked WorkedExamples[] = {
    {41 + 43.75L / 60, -(74 - 77.5L / 60), 51 + 1.25L / 60, 2.5L / 60, 52.8249261952L, 289.124510080L,
     5458.76307930L, 12},
    {40, -75, 41, -75, 0, 180, 111.042398102L, 12},
    {41, -75, 40, -75, 180, 0, 111.042398102L, 12},
    {40, 170, 41, -170, 79.7576653421L, 272.824023093L, 1695.31807277L, 12},
    {-33.925L, 18.425L, -34.6L, -58.375L, 245.428751772L, 113.546133022L, 6884.48280352L, 12},
    {0.01L, 1, 0.01L, 11, 89.9991250982L, 270.000874902L, 1113.20700363L, 12},
    {40, 1, -39.9L, -179.1L, 68.3499279L, 291.859135L, 19983.8753L, 9},
};

TEST(InverseGeodesicWorked, ExamplesToTheirDigits) {
  for (const Worked& w : WorkedExamples) {
    SCOPED_TRACE(testing::Message() << w.lat1 << " " << w.lon1 << " -> " << w.lat2 << " " << w.lon2);
    Result r = Inverse(w.lat1, w.lon1, w.lat2, w.lon2);
    EXPECT_TRUE(Digits("forward", r.forward, w.forward, w.digits));
    EXPECT_TRUE(Digits("reverse", r.reverse, w.reverse, w.digits));
    EXPECT_TRUE(Digits("km", r.km, w.km, w.digits));
  }
}

TEST(InverseGeodesicWorked, MeridianAzimuthsAreExact) {
  // Both angles come from the x = 0 rows of FullCircleAngle; going south the
  // sum of the rounded quarter turns falls one unit short of 180.
  Result north = Inverse(40, -75, 41, -75);
  EXPECT_EQ(north.forward, 0.0L);
  EXPECT_NEAR(north.reverse, 180.0L, 1e-16L);
  Result south = Inverse(41, -75, 40, -75);
  EXPECT_NEAR(south.forward, 180.0L, 1e-16L);
  EXPECT_EQ(south.reverse, 0.0L);
}

TEST(InverseGeodesicWorked, LongitudeDifferenceIsPeriodic) {
  Result across = Inverse(40, 170, 41, -170);  // difference -340
  Result plain = Inverse(40, 0, 41, 20);
  EXPECT_NEAR(across.forward, plain.forward, 1e-12L);
  EXPECT_NEAR(across.reverse, plain.reverse, 1e-12L);
  EXPECT_NEAR(across.km, plain.km, 1e-9L);
}

// The intermediate values of the first example, against the second
// transcription; the fidelity test below ties the routine to it.
TEST(InverseGeodesicWorked, FirstExampleIntermediateValues) {
  const Worked& w = WorkedExamples[0];
  Steps s = QuadThomas(w.lat1, w.lon1, w.lat2, w.lon2);
  struct Value {
    const char* name;
    Quad got;
    long double want;
  };
  const Value values[] = {
      {"phi1", s.phi1, 0.728311352447L},
      {"phi2", s.phi2, 0.890481528778L},
      {"deltaLambda", s.deltaLambda, 1.26972703083L},
      {"beta1", s.beta1, 0.726624819272L},
      {"beta2", s.beta2, 0.888820386897L},
      {"betaM", s.betaM, 0.807722603084L},
      {"deltaBetaM", s.deltaBetaM, 0.0810977838127L},
      {"H", s.H, 0.471120532096L},
      {"L", s.L, 0.172269298609L},
      {"k", s.k, 0.655461402783L},
      {"d", s.d, 0.856002923696L},
      {"T", s.T, 1.13343541313L},
      {"U", s.U, 1.25376368308L},
      {"V", s.V, 0.0363938115523L},
      {"X", s.X, 1.29015749463L},
      {"Y", s.Y, 1.21736987153L},
      {"D", s.D, 5.13870334296L},
      {"E", s.E, -1.31092280557L},
      {"A", s.A, 6.73644340332L},
      {"W", s.W, -1.57932488575L},
      {"delta1", s.delta1, 0.000207591533633L},
      {"delta2", s.delta2, -0.0000000576535264092L},
      {"S", s.S, 5458763.07930L},
      {"F", s.F, -1.11765459673L},
      {"M", s.M, -1.66608243742L},
      {"G", s.G, 0.00192091651950L},
      {"Q", s.Q, 0.00172855403521L},
      {"t", s.t, 0.737924350842L},
      {"omega1", s.omega1, 0.157520884420L},
      {"omega2", s.omega2, 1.07948977365L},
      {"alpha1", s.alpha1, 0.921968889229L},
      {"alpha2", s.alpha2, 5.04617464911L},
  };
  for (const Value& v : values) EXPECT_TRUE(Digits(v.name, static_cast<long double>(v.got), v.want, 12));
  EXPECT_EQ(s.alpha1Passes, 1);
  EXPECT_EQ(s.alpha2Passes, 0);
  // The routine's own tangent at the example's value.
  EXPECT_TRUE(Digits("Tangent(dl)", Tangent(static_cast<long double>(s.deltaLambda)),
                     static_cast<long double>(tanq(s.deltaLambda)), 18));
  Result r = Inverse(w.lat1, w.lon1, w.lat2, w.lon2);
  EXPECT_TRUE(Digits("km vs quad", r.km, static_cast<long double>(s.km), 15));
}

TEST(InverseGeodesicWorked, SwappingThePointsExchangesTheAzimuths) {
  const long double pairs[][4] = {
      {40, -75, 41, -75},
      {41.7291666666666667L, -72.7083333333333333L, 51.0208333333333333L, 0.0416666666666666667L},
      {40, 170, 41, -170},
      {-33.925L, 18.425L, -34.6L, -58.375L},
      {0.01L, 1, 0.01L, 11},
      {40, 1, -39.9L, -179.1L},
      {-60, 30, 75, -100}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(testing::Message() << p[0] << " " << p[1] << " -> " << p[2] << " " << p[3]);
    Result ab = Inverse(p[0], p[1], p[2], p[3]);
    Result ba = Inverse(p[2], p[3], p[0], p[1]);
    EXPECT_LE(AzimuthGap(ab.forward, ba.reverse), 1e-12L);
    EXPECT_LE(AzimuthGap(ab.reverse, ba.forward), 1e-12L);
    EXPECT_NEAR(ab.km, ba.km, 1e-12L * ab.km);
  }
}

// ---------------------------------------------------------------------------
// The small functions.

TEST(InverseGeodesicFunctions, TangentKeepsItsDigitsAndSignEverywhere) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<long double> any(-7, 7);
  long double worst = 0;
  for (int i = 0; i < 20000; ++i) {
    long double x = any(random);
    if (i % 4 == 0) x = std::nearbyint(x / 1.5707963267948966L) * 1.57079632679489661926L + x * 1e-12L;
    Quad exact = tanq(Quad(x));
    long double got = Tangent(x);
    worst = std::fmax(worst, static_cast<long double>(fabsq((Quad(got) - exact) / exact)));
  }
  EXPECT_LE(worst, 3e-19L);
  // 90 degrees in radians lies within a unit in the last place of pi/2, on
  // a side that depends on the format (beyond it in the 80-bit one): huge,
  // with the sign of the true tangent of the value as held.
  const long double quarter = 90 * 0.0174532925199432957692L;
  EXPECT_GT(std::fabs(Tangent(quarter)), 1e18L);
  EXPECT_EQ(std::signbit(Tangent(quarter)), tanq(Quad(quarter)) < 0);
  EXPECT_GT(Tangent(89 * 0.0174532925199432957692L), 0);
}

// The transcription's arc cosine and full-circle angle, which the routine
// replaces by other forms, by quadrant and at their edges.
TEST(InverseGeodesicFunctions, TranscriptionAnglesByQuadrant) {
  const Quad pi = QPi;
  struct Case {
    Quad y, x, want;
  };
  const Case cases[] = {
      {1, 1, pi / 4}, {1, -1, 3 * pi / 4}, {-1, -1, 5 * pi / 4}, {-1, 1, 7 * pi / 4},
      {0, 1, 0},      {0, -1, pi},         {1, 0, pi / 2},       {-1, 0, 3 * pi / 2},
      {0, 0, 0},      {-0.0L, -0.0L, 0},   {1, -0.0L, pi / 2},   {1, INFINITY, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(static_cast<long double>(QFullCircleAngle(c.y, c.x)), static_cast<long double>(c.want),
                1e-18L)
        << static_cast<double>(c.y) << " " << static_cast<double>(c.x);
  }
  EXPECT_NEAR(static_cast<long double>(QArcCosine(0.5L)), static_cast<long double>(pi / 3), 1e-18L);
  EXPECT_NEAR(static_cast<long double>(QArcCosine(-0.5L)), static_cast<long double>(2 * pi / 3), 1e-18L);
}

// ---------------------------------------------------------------------------
// Accuracy against the exact geodesic, over the whole range of the entry
// forms (latitudes to +-91.02, longitudes to +-181.02).

TEST(InverseGeodesicAccuracy, HundredThousandRandomPairs) {
  std::mt19937_64 random(20240601);
  std::uniform_real_distribution<long double> unit(-1, 1);
  auto latitude = [&]() -> long double {
    long double u = unit(random);
    if (std::fabs(u) > 0.98L) return std::copysign(90 + (std::fabs(u) - 0.98L) / 0.02L * 1.02L, u);
    return std::asin(u / 0.98L) * 57.295779513082320877L;
  };
  long double worstKm = 0, worstAzimuth = 0, worstKmAnywhere = 0, longest = 0;
  int outOfRange = 0;
  // A tenth of them under the emulator (tests/support/emulation.h).
  const int pairs = NativeOrEmulated(100000, 10000);
  for (int i = 0; i < pairs; ++i) {
    long double lat1 = latitude(), lon1 = 181.02L * unit(random);
    long double lat2 = latitude(), lon2 = 181.02L * unit(random);
    Result r = Inverse(lat1, lon1, lat2, lon2);
    Result e = Exact(lat1, lon1, lat2, lon2);
    if (!InRange(r)) ++outOfRange;
    long double kmError = std::fabs(r.km - e.km);
    worstKmAnywhere = std::fmax(worstKmAnywhere, kmError);
    if (e.km <= 19000) {
      worstKm = std::fmax(worstKm, kmError);
      worstAzimuth = std::fmax(worstAzimuth,
                               std::fmax(AzimuthGap(r.forward, e.forward), AzimuthGap(r.reverse, e.reverse)));
    }
    longest = std::fmax(longest, e.km);
  }
  EXPECT_EQ(outOfRange, 0);
  EXPECT_LE(worstKm, 0.015L);
  EXPECT_LE(worstAzimuth, 0.004L);
  EXPECT_LE(worstKmAnywhere, 30);
  std::printf("accuracy: up to 19000 km %.4Lf km, %.5Lf deg; anywhere %.4Lf km (longest %.3Lf km)\n", worstKm,
              worstAzimuth, worstKmAnywhere, longest);
}

// ---------------------------------------------------------------------------
// Fidelity: the extended evaluation against the same formulas in 113 bits,
// at well-conditioned pairs.

TEST(InverseGeodesicFidelity, AgreesWithQuadPrecisionTranscription) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<long double> lat(-89.9L, 89.9L), lon(-181.02L, 181.02L);
  long double worstKm = 0, worstAzimuth = 0;
  int used = 0;
  while (used < 20000) {
    long double lat1 = lat(random), lon1 = lon(random), lat2 = lat(random), lon2 = lon(random);
    long double dl = std::fabs(lon2 - lon1);
    if (std::fabs(dl - 90) < 1e-6L || std::fabs(dl - 270) < 1e-6L) continue;
    Steps q = QuadThomas(lat1, lon1, lat2, lon2);
    if (q.d < Quad(0.01L) || q.d > Quad(3.1L)) continue;
    ++used;
    Result r = Inverse(lat1, lon1, lat2, lon2);
    worstKm = std::fmax(worstKm, static_cast<long double>(fabsq((Quad(r.km) - q.km) / q.km)));
    worstAzimuth = std::fmax(worstAzimuth, AzimuthGap(r.forward, static_cast<long double>(q.forward)));
    worstAzimuth = std::fmax(worstAzimuth, AzimuthGap(r.reverse, static_cast<long double>(q.reverse)));
  }
  EXPECT_LE(worstKm, 1e-15L);
  EXPECT_LE(worstAzimuth, 1e-12L);
  std::printf("fidelity: distance %.3Lg relative, azimuth %.3Lg deg\n", worstKm, worstAzimuth);
}

// Short arcs: the difference grows as 1/arc, from the rounding of the
// absolute angles to 64 bits (2.2e-13 relative and 1.1e-11 degree at
// 1e-6 rad, measured by tavo_accuracy); a bound of that shape holds.
TEST(InverseGeodesicFidelity, ShortArcsDifferAsTheRoundingOfTheirAngles) {
  std::mt19937_64 random(8);
  std::uniform_real_distribution<long double> unit(0, 1);
  const long double rad = 0.0174532925199432957692L;
  long double worstKm = 0, worstAzimuth = 0;  // times the arc
  for (int i = 0; i < 20000; ++i) {
    const long double lat1 = -80 + 160 * unit(random), lon1 = -180 + 360 * unit(random);
    const long double arc = std::pow(10.0L, -6 + 4 * unit(random)), angle = 6.283185307L * unit(random);
    const long double lat2 = lat1 + arc / rad * std::cos(angle);
    const long double lon2 = lon1 + arc / rad * std::sin(angle) / std::cos(lat1 * rad);
    const Steps q = QuadThomas(lat1, lon1, lat2, lon2);
    const Result r = Inverse(lat1, lon1, lat2, lon2);
    const long double d = static_cast<long double>(q.d);
    worstKm = std::fmax(worstKm, static_cast<long double>(fabsq((Quad(r.km) - q.km) / q.km)) * d);
    worstAzimuth =
        std::fmax(worstAzimuth, d * std::fmax(AzimuthGap(r.forward, static_cast<long double>(q.forward)),
                                              AzimuthGap(r.reverse, static_cast<long double>(q.reverse))));
  }
  EXPECT_LE(worstKm, 3e-19L);
  EXPECT_LE(worstAzimuth, 1.5e-17L);
  std::printf("short arcs: distance %.3Lg relative and azimuth %.3Lg degree, times the arc in rad\n", worstKm,
              worstAzimuth);
}

// ---------------------------------------------------------------------------
// Awkward inputs, each with its neighbourhood.

const long double Offsets[] = {1e-3L, 1e-6L, 1e-9L, 1e-12L};
const long double Directions[][2] = {{1, 0}, {0, 1}, {0.7L, 0.7L}, {-0.6L, 0.8L}};

TEST(InverseGeodesicAwkward, IdenticalPointsGiveZeroAndNorth) {
  const long double points[][4] = {
      {0, 0, 0, 0},
      {41.7291666666666667L, -72.7083333333333333L, 41.7291666666666667L, -72.7083333333333333L},
      {-33.925L, 18.425L, -33.925L, 18.425L},
      {89.999L, 10, 89.999L, 10},
      {90, 10, 90, -120},
      {-90, 0, -90, 77},          // the same pole under two longitudes
      {91.02L, 5, 88.98L, -175},  // beyond the pole: the same point
  };
  for (const auto& p : points) {
    SCOPED_TRACE(testing::Message() << p[0] << " " << p[1] << " -> " << p[2] << " " << p[3]);
    Result r = Inverse(p[0], p[1], p[2], p[3]);
    EXPECT_EQ(r.km, 0.0L);
    EXPECT_EQ(r.forward, 0.0L);
    EXPECT_EQ(r.reverse, 0.0L);
  }
  // Longitudes 180 and -180: the same point, up to the rounding of 2 pi.
  Result r = Inverse(45, 180, 45, -180);
  EXPECT_TRUE(InRange(r));
  EXPECT_LT(r.km, 1e-15L);
}

// A line a few millimetres long, or less, on the ellipsoid: flat, with the
// radii of curvature at its mid-latitude.  Good to a part in 1e12 below
// 1e-6 degree; GeographicLib, in double, loses the azimuth of such lines.
Result Local(long double lat1, long double lon1, long double lat2, long double lon2) {
  const long double a = 6378206.4L, f = 1 - AxisRatio, e2 = f * (2 - f), rad = 0.0174532925199432957692L;
  long double phi = (lat1 + lat2) / 2 * rad, w = 1 - e2 * std::sin(phi) * std::sin(phi);
  long double north = a * (1 - e2) / (w * std::sqrt(w)) * ((lat2 - lat1) * rad);
  long double east = a / std::sqrt(w) * std::cos(phi) * ((lon2 - lon1) * rad);
  long double azimuth = std::atan2(east, north) / rad;
  if (azimuth < 0) azimuth += 360;
  return {azimuth, std::fmod(azimuth + 180, 360), std::hypot(north, east) / 1000};
}

TEST(InverseGeodesicAwkward, NearlyIdenticalPointsKeepTheirDistance) {
  const long double bases[][2] = {
      {0, 0}, {41.7291666666666667L, -72.7083333333333333L}, {-60, 120}, {89.9L, 0}};
  for (long double offset : Offsets) {
    // Each latitude and longitude is turned into radians on its own, to
    // about 1e-19 rad, so the offset keeps a relative accuracy of about
    // 1e-19 / (offset in radians): 6e-6 at 1e-12 degree.
    const long double relative = 1e-8L + 4e-19L / (offset * 0.0174532925199432957692L);
    const long double degrees = 1e-6L + relative * 57.3L;
    long double worstRelative = 0, worstAzimuth = 0;
    for (const auto& b : bases) {
      for (const auto& dir : Directions) {
        SCOPED_TRACE(testing::Message() << b[0] << " " << b[1] << " offset " << offset << " dir " << dir[0]);
        long double lat2 = b[0] + offset * dir[0], lon2 = b[1] + offset * dir[1];
        Result r = Inverse(b[0], b[1], lat2, lon2);
        Result e = offset > 1e-4L ? Exact(b[0], b[1], lat2, lon2) : Local(b[0], b[1], lat2, lon2);
        ASSERT_TRUE(InRange(r));
        EXPECT_LE(std::fabs(r.km - e.km) / e.km, relative);
        EXPECT_LE(AzimuthGap(r.forward, e.forward), degrees);
        EXPECT_LE(AzimuthGap(r.reverse, e.reverse), degrees);
        worstRelative = std::fmax(worstRelative, std::fabs(r.km - e.km) / e.km);
        worstAzimuth = std::fmax(
            worstAzimuth, std::fmax(AzimuthGap(r.forward, e.forward), AzimuthGap(r.reverse, e.reverse)));
      }
    }
    std::printf("nearly identical, %.0Lg degree apart: distance %.3Lg relative, azimuth %.3Lg deg\n", offset,
                worstRelative, worstAzimuth);
  }
}

TEST(InverseGeodesicAwkward, ExactAntipodesGiveHalfTheMeridian) {
  struct Case {
    long double lat1, lon1, lat2, lon2, azimuth;
  };
  const Case cases[] = {
      // Latitudes opposite: over the pole of point 1's hemisphere, as the
      // exact geodesic goes; on the equator over the North Pole.
      {40, -75, -40, 105, 0},   {-40, 105, 40, -75, 180},     {0, 0, 0, 180, 0},  {0, 10, 0, -170, 0},
      {-10, 0, 10, 180, 180},   {60.5L, 30, -60.5L, -150, 0}, {90, 0, -90, 0, 0}, {-90, 0, 90, 33, 0},
      {89.5L, 0, -90.5L, 0, 0},  // -90.5 at 0 is -89.5 at 180
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lat1 << " " << c.lon1 << " -> " << c.lat2 << " " << c.lon2);
    Result r = Inverse(c.lat1, c.lon1, c.lat2, c.lon2);
    EXPECT_NEAR(r.km, HalfMeridianKm, 1e-9L);
    EXPECT_NEAR(r.km, Exact(c.lat1, c.lon1, c.lat2, c.lon2).km, 1e-6L);
    EXPECT_EQ(r.forward, c.azimuth);
    EXPECT_EQ(r.reverse, c.azimuth);
  }
}

TEST(InverseGeodesicAwkward, NearAntipodesStayWithinThirtyKilometres) {
  // Around exact antipodes: in range, close to the exact geodesic, and no
  // further from half the meridian than the offset itself.
  const long double bases[][2] = {{40, -75}, {0, 0}, {-70, 10}};
  for (const auto& b : bases) {
    for (long double offset : Offsets) {
      for (const auto& dir : Directions) {
        SCOPED_TRACE(testing::Message() << b[0] << " " << b[1] << " offset " << offset << " dir " << dir[0]);
        long double lat2 = -b[0] + offset * dir[0], lon2 = b[1] + 180 + offset * dir[1];
        Result r = Inverse(b[0], b[1], lat2, lon2);
        ASSERT_TRUE(InRange(r));
        EXPECT_LE(std::fabs(r.km - Exact(b[0], b[1], lat2, lon2).km), 30);
        EXPECT_LE(std::fabs(r.km - HalfMeridianKm), offset * 112 * 1.5L + 1e-9L);
        long double pole = r.forward;
        EXPECT_TRUE(pole == 0 || pole == 180);
        EXPECT_EQ(r.reverse, pole);
      }
    }
  }
  // Through the band where the half meridian hands over to the series, at
  // every latitude and direction.
  std::mt19937_64 random(3);
  std::uniform_real_distribution<long double> unit(0, 1);
  long double worst = 0;
  for (int i = 0; i < 20000; ++i) {
    long double lat1 = std::asin(2 * unit(random) - 1) * 57.29577951308232L;
    if (std::fabs(lat1) > 89.8L) continue;
    long double gap = 0.05L + 0.15L * unit(random), angle = 6.2831853L * unit(random);
    long double lat2 = -lat1 + gap * std::cos(angle);
    long double lon2 = 180 + gap * std::sin(angle) / std::cos(lat1 / 57.29577951308232L);
    Result r = Inverse(lat1, 0, lat2, lon2);
    ASSERT_TRUE(InRange(r));
    worst = std::fmax(worst, std::fabs(r.km - Exact(lat1, 0, lat2, lon2).km));
  }
  EXPECT_LE(worst, 30);
  std::printf("near antipodes (0.05 to 0.2 degree off): worst distance error %.3Lf km\n", worst);
}

TEST(InverseGeodesicAwkward, NearAntipodesHaveNoJump) {
  // Walk away from the antipode along a diagonal, across the hand-over band,
  // in steps of 8 m.  The blend is steep (Thomas's value runs away from the
  // half meridian there) but has no jump: handing over without it would jump
  // by up to 20 km.
  const long double lat1 = 0.5L, lon1 = 0;
  const int steps = 4000;
  long double previous = -1;
  for (int i = 0; i <= steps; ++i) {
    long double offset = 0.3L * i / steps;
    Result r = Inverse(lat1, lon1, -lat1 + offset * 0.7L, 180 + offset * 0.7L);
    ASSERT_TRUE(InRange(r));
    if (previous >= 0) {
      EXPECT_LE(std::fabs(r.km - previous), 0.5L) << offset;
    }
    previous = r.km;
  }
}

// Pairs near opposite poles are not nearly antipodal in the sense that
// troubles the series: they keep Thomas's bearings and distance.
TEST(InverseGeodesicAwkward, NearOppositePolesKeepThomassBearings) {
  struct Case {
    long double lat1, lon1, lat2, lon2;
  };
  // 89 59 59.9999 as the form makes it.
  const long double form = (59.0L / 60 + 89) + 59.9999L / 3600;
  const Case cases[] = {
      {89.98L, 0, -89.98L, 60},
      {89.95L, 10, -89.96L, -100},
      {-89.99L, 5, 89.97L, 150},
      {89.9L, 0, -89.9L, 0},
      {89.5L, 30, -89.6L, 200},
      {-88, 0, 88.1L, 90},
      // Within millimetres of antipodal, so that 1 - L rounds to 0, yet
      // outside the band of the path over a pole, which is this narrow
      // here: the series must take 1 - L without cancellation.
      {89.99997L, 0, -89.99997L, 179.97L},
      {89.999999999L, 10, -89.9999999999L, 100},  // and a quarter turn apart
      {form, -10, -form, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lat1 << " " << c.lon1 << " -> " << c.lat2 << " " << c.lon2);
    Result r = Inverse(c.lat1, c.lon1, c.lat2, c.lon2);
    Result e = Exact(c.lat1, c.lon1, c.lat2, c.lon2);
    EXPECT_LE(AzimuthGap(r.forward, e.forward), 0.01L);
    EXPECT_LE(AzimuthGap(r.reverse, e.reverse), 0.01L);
    EXPECT_NEAR(r.km, e.km, 0.003L);
  }
  // As the screens give them: grid squares, longitudes west-positive.
  struct Squares {
    const char *from, *to;
    long double forward, reverse;
  };
  const Squares squares[] = {{"JR09AX", "JA00AA", 180, 0}, {"JR09AX", "PA00AA", 120, 300}};
  for (const Squares& q : squares) {
    SCOPED_TRACE(testing::Message() << q.from << " -> " << q.to);
    Degrees lon1, lat1, lon2, lat2;
    GridToLatLon(q.from, lon1, lat1);
    GridToLatLon(q.to, lon2, lat2);
    Result r = Inverse(lat1, -lon1, lat2, -lon2);
    EXPECT_LE(AzimuthGap(r.forward, q.forward), 0.01L);
    EXPECT_LE(AzimuthGap(r.reverse, q.reverse), 0.01L);
    EXPECT_NEAR(r.km, Exact(lat1, -lon1, lat2, -lon2).km, 0.003L);
  }
}

// Across the edge of the antipodal band the bearings turn from the path
// over a pole to Thomas's without a jump, and at every point no further from
// the exact geodesic than the worse of the two.
TEST(InverseGeodesicAwkward, BearingsHandOverAcrossTheAntipodalEdge) {
  const long double lats[] = {0.5L, 10, 40, -25};
  for (long double lat1 : lats) {
    SCOPED_TRACE(testing::Message() << "latitude " << lat1);
    const int steps = 3000;
    Result previous{};
    long double worstExcess = 0;
    for (int i = 0; i <= steps; ++i) {
      // From 0.05 to 0.2 degree short of the antipode, along the parallel.
      const long double lon2 = 180 - (0.05L + 0.15L * i / steps);
      Result r = Inverse(lat1, 0, -lat1, lon2);
      ASSERT_TRUE(InRange(r));
      if (i > 0) {
        EXPECT_LE(AzimuthGap(r.forward, previous.forward), 0.5L) << lon2;
        EXPECT_LE(AzimuthGap(r.reverse, previous.reverse), 0.5L) << lon2;
      }
      previous = r;
      Result e = Exact(lat1, 0, -lat1, lon2);
      Steps q = QuadThomas(lat1, 0, -lat1, lon2);
      const long double pole = Inverse(lat1, 0, -lat1, 180).forward;  // the path over a pole
      const long double bound = std::fmax(
          std::fmax(AzimuthGap(static_cast<long double>(q.forward), e.forward), AzimuthGap(pole, e.forward)),
          std::fmax(AzimuthGap(static_cast<long double>(q.reverse), e.reverse), AzimuthGap(pole, e.reverse)));
      const long double got = std::fmax(AzimuthGap(r.forward, e.forward), AzimuthGap(r.reverse, e.reverse));
      worstExcess = std::fmax(worstExcess, got - bound);
    }
    EXPECT_LE(worstExcess, 1e-6L);
    std::printf("hand-over at latitude %.1Lf: worst excess over the worse side %.3Lf deg\n", lat1,
                worstExcess);
  }
}

// Every pair the entry forms can give, with the neighbourhoods of the
// awkward inputs weighted in: three finite results in range.
TEST(InverseGeodesicAwkward, EveryPairOfTheFormsGivesFiniteResultsInRange) {
  std::mt19937_64 random(18);
  FormPairPicker picker([&] { return random(); });
  int bad = 0;
  const int pairs = NativeOrEmulated(400000, 40000);  // a tenth under the emulator
  for (int i = 0; i < pairs; ++i) {
    const FormPair p = picker.Next();
    const Result r = Inverse(p.lat1, p.lon1, p.lat2, p.lon2);
    if (!InRange(r) || !(r.km <= HalfMeridianKm)) {
      if (++bad <= 5) {
        ADD_FAILURE() << std::setprecision(21) << p.lat1 << "," << p.lon1 << " " << p.lat2 << "," << p.lon2
                      << ": " << r.forward << " " << r.reverse << " " << r.km;
      }
    }
  }
  EXPECT_EQ(bad, 0);
}

// The one call that gives both is the two calls, bit for bit, on every
// kind of pair the forms give (antipodes and poles weighted in).
TEST(InverseGeodesicAwkward, WithDoubtIsTheTwoCallsBitForBit) {
  std::mt19937_64 random(21);
  FormPairPicker picker([&] { return random(); });
  auto same = [](long double a, long double b) { return a == b && std::signbit(a) == std::signbit(b); };
  int bad = 0, doubts = 0;
  const int pairs = NativeOrEmulated(200000, 20000);  // a tenth under the emulator
  for (int i = 0; i < pairs; ++i) {
    const FormPair p = picker.Next();
    const Result r = Inverse(p.lat1, p.lon1, p.lat2, p.lon2);
    const bool doubt = BearingsInDoubt(p.lat1, p.lon1, p.lat2, p.lon2);
    long double forward = -1, reverse = -1, km = -1;
    bool withDoubt = !doubt;
    InverseGeodesicWithDoubt(p.lat1, p.lon1, p.lat2, p.lon2, forward, reverse, km, withDoubt);
    doubts += doubt ? 1 : 0;
    if (!same(forward, r.forward) || !same(reverse, r.reverse) || !same(km, r.km) || withDoubt != doubt) {
      if (++bad <= 5) {
        ADD_FAILURE() << std::setprecision(21) << p.lat1 << "," << p.lon1 << " " << p.lat2 << "," << p.lon2;
      }
    }
  }
  EXPECT_EQ(bad, 0);
  EXPECT_GT(doubts, 0);  // the antipodal neighbourhoods were reached
}

// Where Thomas's bearings are more than 1 degree from the exact geodesic's,
// BearingsInDoubt says so; away from the antipode it never does.
TEST(InverseGeodesicAwkward, BearingsInDoubtCoverEveryLargeBearingError) {
  struct Case {
    const char *from, *to;
    bool doubt;
  };
  const Case squares[] = {
      {"JJ00AA", "RI99RX", true},   // 270 and 90 against the geodesic's 72.94 and 287.06
      {"FN31PR", "JO01AA", false},  // the first worked example
      {"JJ00AA", "RI99AA", false},  // 19,880 km, within 0.3 degree
      {"JR09AX", "JA00AA", false},  // next to opposite poles
  };
  for (const Case& c : squares) {
    Degrees lon1, lat1, lon2, lat2;
    GridToLatLon(c.from, lon1, lat1);
    GridToLatLon(c.to, lon2, lat2);
    EXPECT_EQ(BearingsInDoubt(lat1, -lon1, lat2, -lon2), c.doubt) << c.from << " " << c.to;
  }
  EXPECT_TRUE(BearingsInDoubt(40, 1, -39.9L, -179.1L));  // the seventh worked example
  EXPECT_TRUE(BearingsInDoubt(0, 0, 0, 180));
  EXPECT_FALSE(BearingsInDoubt(40, -75, 40, -75));
  EXPECT_FALSE(BearingsInDoubt(90, 0, -89.9L, 10));

  // Within 4 degrees of antipodal at every latitude and direction, and the
  // forms' pairs.
  std::mt19937_64 random(24);
  std::uniform_real_distribution<long double> unit(0, 1);
  FormPairPicker picker([&] { return random(); });
  int uncovered = 0, farFlagged = 0;
  const int pairs = NativeOrEmulated(300000, 30000);  // a tenth under the emulator
  for (int i = 0; i < pairs; ++i) {
    FormPair p;
    if (i % 3 == 0) {
      p = picker.Next();
    } else {
      p.lat1 = std::asin(2 * unit(random) - 1) * 57.29577951308232L;
      p.lon1 = 360 * unit(random) - 180;
      const long double gap = 4 * std::pow(10.0L, -6 * unit(random)), angle = 6.2831853L * unit(random);
      p.lat2 = -p.lat1 + gap * std::cos(angle);
      p.lon2 = p.lon1 + 180 + gap * std::sin(angle) / std::fmax(0.01L, std::cos(p.lat1 / 57.29577951308232L));
    }
    const Result r = Inverse(p.lat1, p.lon1, p.lat2, p.lon2);
    const Result e = Exact(p.lat1, p.lon1, p.lat2, p.lon2);
    const bool doubt = BearingsInDoubt(p.lat1, p.lon1, p.lat2, p.lon2);
    const long double error = std::fmax(AzimuthGap(r.forward, e.forward), AzimuthGap(r.reverse, e.reverse));
    // Lines under a kilometre are left to the tests of nearly identical
    // points, and points within 1e-6 degree of a pole to those of the
    // poles: GeographicLib, in double, loses their azimuths, and at a pole
    // every direction leads to the other one.
    const bool measurable =
        e.km > 1 && std::fabs(90 - std::fabs(p.lat1)) > 1e-6L && std::fabs(90 - std::fabs(p.lat2)) > 1e-6L;
    if (error > 1 && !doubt && measurable && ++uncovered <= 5) {
      ADD_FAILURE() << std::setprecision(21) << p.lat1 << "," << p.lon1 << " " << p.lat2 << "," << p.lon2
                    << ": off by " << error << " degree";
    }
    if (doubt && e.km < 19800) ++farFlagged;
  }
  EXPECT_EQ(uncovered, 0);
  EXPECT_EQ(farFlagged, 0);
}

TEST(InverseGeodesicAwkward, SamePointUnderTwoLongitudesIsOnePoint) {
  struct Case {
    long double lat1, lon1, lat2, lon2;
  };
  const Case cases[] = {
      {45, 180, 45, -180},
      {10, 170, 10, -190},
      {-33.925L, 18.425L, -33.925L, 378.425L},
      {0, -181.02L, 0, 178.98L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lat1 << " " << c.lon1 << " -> " << c.lat2 << " " << c.lon2);
    Result r = Inverse(c.lat1, c.lon1, c.lat2, c.lon2);
    EXPECT_EQ(r.km, 0.0L);
    EXPECT_EQ(r.forward, 0.0L);
    EXPECT_EQ(r.reverse, 0.0L);
  }
  // 180 West and 180 East as the grid squares give them (west-positive).
  Degrees lon1, lat1, lon2, lat2;
  GridToLatLon("AJ00AA", lon1, lat1);
  GridToLatLon("SJ00AA", lon2, lat2);
  Result r = Inverse(lat1, -lon1, lat2, -lon2);
  EXPECT_EQ(r.km, 0.0L);
  EXPECT_EQ(r.forward, 0.0L);
  EXPECT_EQ(r.reverse, 0.0L);
}

TEST(InverseGeodesicAwkward, NoDistanceBeyondTheHalfMeridian) {
  // The constant against GeographicLib's geodesic from pole to pole.
  EXPECT_NEAR(Exact(90, 0, -90, 0).km, HalfMeridianKm, 1e-9L);
  // Along the equator towards the antipode the series would run on to half
  // the equator (20037.5 km); the exact geodesic leaves the equator (from
  // 179.39 degrees on) and stays below the half meridian.  The series
  // follows the equator up to the band of the path over a pole, 8.9 km too
  // long at worst (measured).
  long double worst = 0;
  for (int i = 0; i <= 2000; ++i) {
    const long double lon2 = 178 + 2.0L * i / 2000;
    Result r = Inverse(0, 0, 0, lon2);
    EXPECT_LE(r.km, HalfMeridianKm) << lon2;
    worst = std::fmax(worst, std::fabs(r.km - Exact(0, 0, 0, lon2).km));
  }
  EXPECT_LE(worst, 9);
  EXPECT_LE(Inverse(0, 0, 0, 179.8768L).km, HalfMeridianKm);
}

TEST(InverseGeodesicAwkward, LatitudeNinetyIsThatPole) {
  struct Case {
    long double lat1, lon1, lat2, lon2;
  };
  const Case cases[] = {
      {90, 0, 40, 10},
      {90, 123, 89, 123},
      {-90, 0, -89, 50},
      {90, 0, -40, 0},
      {40, -75, 90, 0},
      {-90, 10, 10, 10},
      {89.99999999999999999L, 0, 89, 0},  // rounds to pi/2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lat1 << " " << c.lon1 << " -> " << c.lat2 << " " << c.lon2);
    Result r = Inverse(c.lat1, c.lon1, c.lat2, c.lon2);
    Result e = Exact(c.lat1, c.lon1, c.lat2, c.lon2);
    ASSERT_TRUE(InRange(r));
    EXPECT_NEAR(r.km, e.km, 0.015L);
    // Just off the pole the results run on continuously.
    for (long double offset : Offsets) {
      long double lat1 = std::fabs(c.lat1) >= 89.9L ? c.lat1 - std::copysign(offset, c.lat1) : c.lat1;
      long double lat2 = std::fabs(c.lat2) >= 89.9L ? c.lat2 - std::copysign(offset, c.lat2) : c.lat2;
      Result n = Inverse(lat1, c.lon1, lat2, c.lon2);
      EXPECT_LE(std::fabs(n.km - r.km), offset * 112 * 1.01L + 1e-9L) << offset;
      // The azimuth at the point away from the pole turns with the offset.
      long double far = std::fabs(c.lat1) >= 89.9L ? n.reverse - r.reverse : n.forward - r.forward;
      EXPECT_LE(AzimuthGap(far, 0), offset * 100) << offset;
    }
  }
}

TEST(InverseGeodesicAwkward, QuarterTurnLongitudeDifferencesAreTheLimit) {
  struct Case {
    long double lat1, lon1, lat2, lon2;
  };
  const Case cases[] = {
      {40, -75, 41, 15},
      {45, -45, 45, 45},
      {41.7291666666666667L, -72.7083333333333333L, 41.7291666666666667L, 17.2916666666666667L},
      {30, -135, 50, 135},
      {-20, 100, 10, -170},
      {10, 0, 20, -90},
      {-70, 0, 60, 90},
      {1, -181, 3, 89},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lat1 << " " << c.lon1 << " -> " << c.lat2 << " " << c.lon2);
    Result r = Inverse(c.lat1, c.lon1, c.lat2, c.lon2);
    Result e = Exact(c.lat1, c.lon1, c.lat2, c.lon2);
    ASSERT_TRUE(InRange(r));
    EXPECT_LE(AzimuthGap(r.forward, e.forward), 0.004L);
    EXPECT_LE(AzimuthGap(r.reverse, e.reverse), 0.004L);
    EXPECT_NEAR(r.km, e.km, 0.015L);
    for (long double offset : Offsets) {
      Result below = Inverse(c.lat1, c.lon1, c.lat2, c.lon2 - offset);
      Result above = Inverse(c.lat1, c.lon1, c.lat2, c.lon2 + offset);
      ASSERT_TRUE(InRange(below) && InRange(above));
      if (offset < 1e-4L) {
        EXPECT_LE(AzimuthGap(below.forward, r.forward), 1e-6L) << offset;
        EXPECT_LE(AzimuthGap(above.forward, r.forward), 1e-6L) << offset;
        EXPECT_LE(AzimuthGap(below.reverse, r.reverse), 1e-6L) << offset;
        EXPECT_LE(AzimuthGap(above.reverse, r.reverse), 1e-6L) << offset;
      } else {
        // Far enough out the azimuth turns by more than 1e-6; it still runs
        // straight through the quarter turn.
        EXPECT_LE(AzimuthGap((below.forward + above.forward) / 2, r.forward), 1e-6L);
        EXPECT_LE(AzimuthGap((below.reverse + above.reverse) / 2, r.reverse), 1e-6L);
      }
    }
  }
}

TEST(InverseGeodesicAwkward, HalfTurnLongitudeDifferenceRunsOverAPole) {
  struct Case {
    long double lat1, lon1, lat2, lon2, azimuth;
  };
  const Case cases[] = {
      {40, -90, 41, 90, 0},
      {-40, -90, -41, 90, 180},
      {40, -30, 50, 150, 0},
      {10, 179, -5, -1, 0},
      {-10, -181, 5, -1, 180},
      {41.7291666666666667L, -72.7083333333333333L, 41.7291666666666667L, 107.291666666666667L, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lat1 << " " << c.lon1 << " -> " << c.lat2 << " " << c.lon2);
    Result r = Inverse(c.lat1, c.lon1, c.lat2, c.lon2);
    Result e = Exact(c.lat1, c.lon1, c.lat2, c.lon2);
    ASSERT_TRUE(InRange(r));
    EXPECT_LE(AzimuthGap(r.forward, c.azimuth), 1e-12L);
    EXPECT_LE(AzimuthGap(r.reverse, c.azimuth), 1e-12L);
    EXPECT_NEAR(r.km, e.km, 0.015L);
    for (long double offset : Offsets) {
      for (long double sign : {-1.0L, 1.0L}) {
        Result n = Inverse(c.lat1, c.lon1, c.lat2, c.lon2 + sign * offset);
        Result ne = Exact(c.lat1, c.lon1, c.lat2, c.lon2 + sign * offset);
        ASSERT_TRUE(InRange(n));
        EXPECT_LE(AzimuthGap(n.forward, ne.forward), 0.004L) << offset;
        EXPECT_LE(AzimuthGap(n.reverse, ne.reverse), 0.004L) << offset;
        EXPECT_LE(AzimuthGap(n.forward, r.forward), offset * 100) << offset;
      }
    }
  }
}

TEST(InverseGeodesicAwkward, LatitudesBeyondAPoleContinueOverIt) {
  struct Case {
    long double lat1, lon1, lat2, lon2;      // as entered
    long double lat1n, lon1n, lat2n, lon2n;  // the same points on the globe
  };
  const Case cases[] = {
      {90.5L, 10, 40, -75, 89.5L, -170, 40, -75},
      {-90.5L, 10, 40, -75, -89.5L, -170, 40, -75},
      {40, -75, 91.02L, 181.02L, 40, -75, 88.98L, 1.02L},
      {-91.02L, -181.02L, -30, 20, -88.98L, -1.02L, -30, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lat1 << " " << c.lon1 << " -> " << c.lat2 << " " << c.lon2);
    Result r = Inverse(c.lat1, c.lon1, c.lat2, c.lon2);
    Result n = Inverse(c.lat1n, c.lon1n, c.lat2n, c.lon2n);
    Result e = Exact(c.lat1n, c.lon1n, c.lat2n, c.lon2n);
    EXPECT_NEAR(r.km, n.km, 1e-9L);
    EXPECT_LE(AzimuthGap(r.forward, n.forward), 1e-9L);
    EXPECT_LE(AzimuthGap(r.reverse, n.reverse), 1e-9L);
    EXPECT_NEAR(r.km, e.km, 0.015L);
  }
}

}  // namespace
