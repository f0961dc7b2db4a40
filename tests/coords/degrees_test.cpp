#include "coords/degrees.h"

#include <gtest/gtest.h>

namespace {

struct FoldCase {
  long double lat, lon;          // as given
  long double wantLat, wantLon;  // after NormalizePoint
};

// Points beyond a pole continue over it; longitudes go once round the globe.
TEST(NormalizePoint, FoldsOverThePoleAndRoundTheGlobe) {
  const FoldCase cases[] = {
      {41.5L, 72.25L, 41.5L, 72.25L},  // on the globe: unchanged
      {90, 10, 90, 10},                // the pole itself stays
      {-90, -10, -90, -10},
      {0, 180, 0, 180},  // the 180th meridian stays
      {0, -180, 0, -180},
      {90.5L, 10.5L, 89.5L, -169.5L},    // over the North Pole
      {-90.5L, 10.5L, -89.5L, -169.5L},  // over the South Pole
      {90.5L, -170, 89.5L, 10},
      {10.5L, 180.5L, 10.5L, -179.5L},  // round the globe
      {10.5L, -180.5L, 10.5L, 179.5L},
      {91, 181, 89, 1},  // both at once
  };
  for (const auto& c : cases) {
    long double lat = c.lat, lon = c.lon;
    NormalizePoint(lat, lon);
    EXPECT_EQ(lat, c.wantLat) << "lat " << static_cast<double>(c.lat) << " lon "
                              << static_cast<double>(c.lon);
    EXPECT_EQ(lon, c.wantLon) << "lat " << static_cast<double>(c.lat) << " lon "
                              << static_cast<double>(c.lon);
  }
}

}  // namespace
