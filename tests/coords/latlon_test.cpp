// The latitude,longitude grammar on its own: the decimal scan, the
// longitude's sense, and a refused word leaving the point alone.  The
// accepted forms and the reasons are told through tavo-calc's points
// (tests/calc/point_test.cpp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "coords/text.h"

namespace {

TEST(LatLonText, DecimalsAreTheNearestLongDouble) {
  // The quick conversion against the C library's correctly rounded one,
  // for short and long digit strings (past 19 digits the library converts).
  const char* texts[] = {"0.1",
                         "42.123456789",
                         "179.99999999999999999",
                         "0.000000000000000000001",
                         "12345678901234567890.5",
                         "89.9999999999999999999999999",
                         "7",
                         "007.50"};
  for (const char* t : texts) {
    long double v = 0;
    ASSERT_TRUE(ParseDecimal(t, v)) << t;
    EXPECT_EQ(v, std::strtold(t, nullptr)) << t;
  }
  long double v = 0;
  EXPECT_FALSE(ParseDecimal(".", v));
  EXPECT_FALSE(ParseDecimal("1.2.3", v));
  EXPECT_FALSE(ParseDecimal("1e5", v));
}

TEST(LatLonText, ReadsEastPositiveOrLeavesThePointAlone) {
  struct Case {
    const char* word;
    bool ok;
    long double lat, lon;  // when ok
    const char* why;       // when not
  };
  const Case cases[] = {
      {"42.5,-71.25", true, 42.5L, -71.25L, ""},
      {"42.5N,71.25W", true, 42.5L, -71.25L, ""},
      {"33:52S,151:12E", true, -(52 / 60.0L + 33), 12 / 60.0L + 151, ""},
      {"42.5", false, 0, 0, "\"42.5\": a latitude and a longitude need a comma between them"},
      {"1,2,3", false, 0, 0, "\"1,2,3\": more than one comma"},
      {"42,7x1", false, 0, 0, "\"42,7x1\": unexpected 'x' in the longitude"},
      {"91,0", false, 0, 0, "\"91,0\": latitude beyond 90 degrees"},
      {",5", false, 0, 0, "\",5\": no latitude"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    Degrees lat = 7, lon = 8;
    std::string why;
    ASSERT_EQ(ParseLatLon(c.word, lat, lon, why), c.ok) << why;
    if (c.ok) {
      EXPECT_EQ(lat, c.lat);
      EXPECT_EQ(lon, c.lon);
    } else {
      EXPECT_EQ(why, c.why);
      EXPECT_EQ(lat, 7);
      EXPECT_EQ(lon, 8);
    }
  }
}

}  // namespace
