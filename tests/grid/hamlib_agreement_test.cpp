// Agreement with an independent implementation of the locator system.
#include <hamlib/rig.h>

#include <cctype>
#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "grid/codec.h"
#include "tests/support/emulation.h"

namespace {

// Distance of v from the nearest multiple of step.
long double FromBoundary(long double v, long double step) {
  const long double r = std::fmod(std::fabs(v), step);
  return std::fmin(r, step - r);
}

// Keep clear of subsquare boundaries (5 minutes of longitude, 2.5 of
// latitude) by more than the 0.001-minute allowance, with room to spare.
constexpr long double kMarginMinutes = 0.002L;

TEST(HamlibAgreement, RandomPointsAwayFromBoundaries) {
  rig_set_debug(RIG_DEBUG_NONE);
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> lonDist(-180.0, 180.0), latDist(-90.0, 90.0);
  const int wanted = NativeOrEmulated(1000000, 100000);  // a tenth under the emulator
  int compared = 0, agreed = 0;
  while (compared < wanted) {
    const double lonEast = lonDist(random), lat = latDist(random);
    if (FromBoundary(lonEast * 60.0L, 5) <= kMarginMinutes ||
        FromBoundary(lat * 60.0L, 2.5L) <= kMarginMinutes)
      continue;
    char theirs[16] = {0};
    ASSERT_EQ(longlat2locator(lonEast, lat, theirs, 3), RIG_OK);
    std::string expect(theirs);
    for (char& c : expect) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    GridSquare ours;
    LatLonToGrid(lat, -static_cast<Degrees>(lonEast), ours);
    ++compared;
    if (ours.Str() == expect) {
      ++agreed;
    } else if (compared - agreed <= 10) {
      ADD_FAILURE() << "lat " << lat << " lon east " << lonEast << ": ours " << ours.Str() << " theirs "
                    << theirs;
    }
  }
  EXPECT_EQ(agreed, compared);
  RecordProperty("agreed", agreed);
}

}  // namespace
