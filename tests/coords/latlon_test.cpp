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
      // The typographic marks for minutes and seconds, and blanks after
      // the comma.
      {"42\xC2\xB0"
       "30\xE2\x80\x99N,71\xC2\xB0"
       "15\xE2\x80\x99W",
       true, 42.5L, -71.25L, ""},
      {"42\xC2\xB0"
       "30\xE2\x80\x99"
       "36\xE2\x80\x9DN,71\xC2\xB0"
       "15\xE2\x80\xB2"
       "36\xE2\x80\xB3W",
       true, (30 / 60.0L + 42) + 36 / 3600.0L, -((15 / 60.0L + 71) + 36 / 3600.0L), ""},
      {"42\xC2\xB0"
       "30\xCA\xB9"
       "36\xCA\xBAS,71d15\xCA\xB9"
       "E",
       true, -((30 / 60.0L + 42) + 36 / 3600.0L), 15 / 60.0L + 71, ""},
      {"42.5, -71.25", true, 42.5L, -71.25L, ""},
      {"42.5,\t -71.25", true, 42.5L, -71.25L, ""},
      {"42.5 ,-71.25", false, 0, 0, "\"42.5 ,-71.25\": unexpected ' ' in the latitude"},
      {"42.5, ", false, 0, 0, "\"42.5, \": no longitude"},
      // A character that is no sign is quoted whole, half of none is kept.
      {"42\xE2\x80\x98,71", false, 0, 0, "\"42\xE2\x80\x98,71\": unexpected '\xE2\x80\x98' in the latitude"},
      {"42,71\xC2\xAB", false, 0, 0, "\"42,71\xC2\xAB\": unexpected '\xC2\xAB' in the longitude"},
      {"42\xE2\x80,71", false, 0, 0, "\"42\xE2\x80,71\": unexpected '\xE2' in the latitude"},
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
