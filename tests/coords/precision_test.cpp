// The precision primitives: the chosen implementation at its awkward
// inputs, and, where the x87 one is built, the portable one against it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "coords/precision.h"

namespace {

constexpr long double Pi = 3.14159265358979323846264338327950288L;
// One unit in the last place at 1, relative.
constexpr long double Epsilon = std::numeric_limits<long double>::epsilon();

struct RoundCase {
  long double x, n;
  unsigned lowBits;
};

const RoundCase RoundCases[] = {
    {0, 0, 0},
    {0.4L, 0, 0},
    {0.5L, 0, 0},
    {1.5L, 2, 2},
    {2.5L, 2, 2},
    {3.5L, 4, 0},
    {-1, -1, 3},
    {-2.5L, -2, 2},
    {-3, -3, 1},
    {-0.4L, 0, 0},
    {41.0001L, 41, 1},
    {-65535.6L, -65536, 0},
    {65534.9L, 65535, 3},
    {1e-30L, 0, 0},
};

void ExpectRounds(void (*round)(long double, long double&, unsigned&)) {
  for (const RoundCase& c : RoundCases) {
    long double n = -99;
    unsigned lowBits = 99;
    round(c.x, n, lowBits);
    EXPECT_EQ(n, c.n) << c.x;
    EXPECT_EQ(lowBits, c.lowBits) << c.x;
  }
}

// The exact value of significand * 2^-shift must be |v|, with the
// significand within the width of the format.
void ExpectBinaryParts(void (*parts)(long double, Wide&, int&)) {
  const long double values[] = {1,      0.75L,  180,   -180,   0x1p-9L,   1.0L / 3,
                                -72.7L, 0.001L, 1e-4L, 1e-30L, 65535.99L, 0x1.fffffffffffffffep7L};
  for (long double v : values) {
    Wide significand = 0;
    int shift = 0;
    parts(v, significand, shift);
    // Normal: the leading bit is the top one of the format.
    EXPECT_TRUE(significand >> (SignificandBits - 1) == 1) << v;
    // Rebuilt in two halves, each exact: the high 64 bits and the rest.
    const long double high =
        std::ldexp(static_cast<long double>(static_cast<std::uint64_t>(significand >> 64)), 64 - shift);
    const long double low =
        std::ldexp(static_cast<long double>(static_cast<std::uint64_t>(significand)), -shift);
    EXPECT_EQ(high + low, std::fabs(v)) << v;
  }
  Wide significand = 1;
  int shift = 0;
  parts(0, significand, shift);
  EXPECT_TRUE(significand == 0);
}

TEST(Precision, NearestIntegerRoundsHalfToEvenAndCountsQuadrants) { ExpectRounds(NearestInteger); }

TEST(Precision, BinaryPartsAreExact) { ExpectBinaryParts(BinaryParts); }

TEST(Precision, TrigonometryAtItsAwkwardInputs) {
  long double s = 1, c = 0;
  SmallSinCos(-0.0L, s, c);
  EXPECT_EQ(s, 0.0L);
  EXPECT_TRUE(std::signbit(s));
  EXPECT_EQ(c, 1.0L);
  SmallSinCos(Pi / 6, s, c);
  EXPECT_NEAR(s, 0.5L, 2 * Epsilon);
  EXPECT_NEAR(c * c, 0.75L, 4 * Epsilon);
  struct Case {
    long double y, x, want;
  };
  const Case cases[] = {
      {0, 1, 0},           {0.0L, -0.0L, Pi},     {-0.0L, -1, -Pi}, {1, 0, Pi / 2},   {-1, 0, -Pi / 2},
      {1, -1, 3 * Pi / 4}, {-1, -1, -3 * Pi / 4}, {0, 0, 0},        {1, INFINITY, 0}, {1e-4000L, -1, Pi},
  };
  for (const Case& k : cases) EXPECT_NEAR(ArcTangent2(k.y, k.x), k.want, 2 * Epsilon) << k.y << " " << k.x;
  EXPECT_NEAR(ArcTangent(INFINITY), Pi / 2, 2 * Epsilon);
  EXPECT_NEAR(ArcTangent(-1), -Pi / 4, 2 * Epsilon);
  EXPECT_EQ(ArcTangent(-0.0L), 0.0L);
  EXPECT_TRUE(std::signbit(ArcTangent(-0.0L)));
}

#ifdef TAVO_HAVE_X87_PRECISION
// The portable implementation against the x87 one, on the same format: the
// integer functions identically, the trigonometry to two units in the last
// place (each is within one of the true value).
TEST(Precision, PortableAgreesWithX87) {
  ExpectRounds(portable_precision::NearestInteger);
  ExpectBinaryParts(portable_precision::BinaryParts);
  std::mt19937_64 random(5);
  std::uniform_real_distribution<long double> quarter(-Pi / 4, Pi / 4), any(-1e3L, 1e3L);
  long double worst = 0;
  for (int i = 0; i < 100000; ++i) {
    const long double x = i % 3 == 0 ? quarter(random) * 1e-6L : quarter(random);
    long double s1, c1, s2, c2;
    x87_precision::SmallSinCos(x, s1, c1);
    portable_precision::SmallSinCos(x, s2, c2);
    worst = std::fmax(worst, std::fabs(s1 - s2) / std::fabs(s1));
    worst = std::fmax(worst, std::fabs(c1 - c2) / c1);
    const long double y = any(random), z = any(random);
    const long double a1 = x87_precision::ArcTangent2(y, z), a2 = portable_precision::ArcTangent2(y, z);
    worst = std::fmax(worst, std::fabs(a1 - a2) / std::fabs(a1));
    const long double t1 = x87_precision::ArcTangent(y / z), t2 = portable_precision::ArcTangent(y / z);
    worst = std::fmax(worst, std::fabs(t1 - t2) / std::fabs(t1));
    Wide m1, m2;
    int e1, e2;
    x87_precision::BinaryParts(y, m1, e1);
    portable_precision::BinaryParts(y, m2, e2);
    ASSERT_TRUE(m1 == m2 && e1 == e2) << y;
  }
  EXPECT_LE(worst, 2 * Epsilon);
}
#endif

}  // namespace
