// The azimuth a rotator is sent for a bearing, by range and position.
#include "rotator/azimuth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

struct Choice {
  double bearing, min, max, current;
  bool reachable;
  double azimuth;
};

TEST(ChooseAzimuth, RangesAndShortestTurns) {
  const Choice cases[] = {
      {200, -180, 180, 0, true, -160},  // a stop at south: past 180 the other way
      {200, 0, 360, 0, true, 200},
      {200, -180, 450, 0, true, -160},  // -160 is 160 away, 200 is 200
      {200, -180, 450, 100, true, 200},
      {10, 0, 450, 0, true, 10},
      {10, 0, 450, 300, true, 370},  // the overlap: on past north
      {10, -180, 450, 300, true, 370},
      {350, -180, 450, 0, true, -10},
      {350, 0, 450, 0, true, 350},  // no -10 in 0..450
      {180, -180, 180, 10, true, 180},
      {180, -180, 180, -10, true, -180},
      {180, -180, 180, 0, true, -180},  // a tie: the smaller
      {0, 0, 360, 359, true, 360},
      {0, 0, 360, 1, true, 0},
      {359.9999999999, 0, 360, 0, true, 0},  // a hair below 360 is north, 0
      {90, 0, 180, 0, true, 90},
      {270, 0, 180, 0, false, 0},  // half a circle misses the other half
      {181, 0, 180, 0, false, 0},
      {45, 45, 45, 0, true, 45},  // a range of one value
      {46, 45, 45, 0, false, 0},
      {10, 200, 100, 0, false, 0},  // min > max
      {10, 0, 1e300, 0, false, 0},  // no rotator's range: refused, not searched turn by turn
      {10, -1e7, 360, 0, false, 0},
      {10, -36000, 36000, 725, true, 730},
      {std::numeric_limits<double>::quiet_NaN(), 0, 360, 0, false, 0},
      {std::numeric_limits<double>::infinity(), 0, 360, 0, false, 0},
  };
  for (const Choice& c : cases) {
    double azimuth = -999;
    const bool reachable = ChooseAzimuth(c.bearing, {c.min, c.max}, c.current, azimuth);
    EXPECT_EQ(reachable, c.reachable)
        << c.bearing << " in " << c.min << ".." << c.max << " from " << c.current;
    if (reachable && c.reachable) {
      EXPECT_NEAR(azimuth, c.azimuth, 1e-9)
          << c.bearing << " in " << c.min << ".." << c.max << " from " << c.current;
    }
    if (!reachable) {
      EXPECT_EQ(azimuth, -999) << "left alone when unreachable";
    }
  }
}

// For random ranges, positions and bearings: the value found lies in the
// range, points along the bearing, and no value that does so is nearer;
// none is found exactly when none of bearing + 360 k lies in the range.
TEST(ChooseAzimuth, PropertiesOnRandomRanges) {
  std::mt19937 random(20261222);
  std::uniform_real_distribution<double> start(-400, 400), span(0, 800), bearing(0, 360);
  for (int i = 0; i < 20000; ++i) {
    const AzimuthRange range{start(random), 0};
    AzimuthRange r = range;
    r.max = r.min + span(random);
    const double current = r.min + (r.max - r.min) * bearing(random) / 360;
    const double b = bearing(random);
    double best = 0;
    bool any = false;
    for (int k = -4; k <= 4; ++k) {
      const double v = b + 360.0 * k;
      if (v >= r.min && v <= r.max && (!any || std::fabs(v - current) < std::fabs(best - current))) best = v;
      any = any || (v >= r.min && v <= r.max);
    }
    double got = 0;
    ASSERT_EQ(ChooseAzimuth(b, r, current, got), any) << b << " in " << r.min << ".." << r.max;
    if (!any) continue;
    EXPECT_GE(got, r.min);
    EXPECT_LE(got, r.max);
    EXPECT_NEAR(std::remainder(got - b, 360.0), 0, 1e-9);
    EXPECT_NEAR(std::fabs(got - current), std::fabs(best - current), 1e-9);
  }
}

TEST(SentAzimuth, TwoDecimalsInsideTheRange) {
  struct Case {
    double azimuth, min, max, sent;
  } cases[] = {
      {123.456, 0, 360, 123.46},
      {-159.996, -180, 180, -160.0},
      {179.999, -180, 179.999, 179.99},
      {-179.999, -179.999, 180, -179.99},
      {360, 0, 360, 360},
      {0.004, 0, 360, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(SentAzimuth(c.azimuth, {c.min, c.max}), c.sent, 1e-12) << c.azimuth;
  }
}

TEST(TurnShareDone, FromStartToTargetClamped) {
  struct Case {
    double start, target, now, share;
  } cases[] = {
      {0, 100, 0, 0},   {0, 100, 25, 0.25}, {0, 100, 100, 1}, {0, -160, -40, 0.25},
      {0, 100, -10, 0}, {0, 100, 130, 0.7}, {50, 50, 50, 1},  // a turn of no length is done
  };
  for (const Case& c : cases) EXPECT_NEAR(TurnShareDone(c.start, c.target, c.now), c.share, 1e-12) << c.now;
}

TEST(AngleBetween, ModuloAFullCircle) {
  struct Case {
    double a, b, angle;
  } cases[] = {{10, 370, 0}, {-160, 200, 0}, {359.5, 0.5, 1}, {0, 180, 180}, {-90, 90, 180}, {10, 20, 10}};
  for (const Case& c : cases) {
    EXPECT_NEAR(AngleBetween(c.a, c.b), c.angle, 1e-12) << c.a << " " << c.b;
    EXPECT_NEAR(AngleBetween(c.b, c.a), c.angle, 1e-12) << c.b << " " << c.a;
  }
}

}  // namespace
