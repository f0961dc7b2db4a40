/*
 * Checks, from tables of inputs and expected strings, how FormatDMS splits decimal degrees into
 * degrees, minutes and seconds and how HemisphereName chooses a direction from the sign and the
 * kind.
 */
#include <cfloat>
#include <string>

#include <gtest/gtest.h>

#include "coords/text.h"

namespace {

// The degree sign in code page 437.
const std::string Deg = "\xF8";

struct DmsCase {
  long double x;
  std::string want;
};

TEST(FormatDMS, FieldsOfTwoCharactersWithTruncatedMinutesAndRoundedSeconds) {
  // For 42.51 the fraction gives 30.6 minutes, cut to 30, and the remaining 0.6 gives 36 seconds.
  // The tie cases are binary fractions, so their half seconds are exact.
  const DmsCase cases[] = {
      {42.5L, "42" + Deg + " 30'  0\""},
      {7.25L, " 7" + Deg + " 15'  0\""},
      {42.51L, "42" + Deg + " 30' 36\""},
      {0.0125L, " 0" + Deg + "  0' 45\""},
      {0, " 0" + Deg + "  0'  0\""},
      // 59.5 seconds or more read 60; the minutes are not carried.
      {120.999999L, "120" + Deg + " 59' 60\""},
      {89.9999L, "89" + Deg + " 59' 60\""},
      // Exact ties of the seconds go to the even integer.
      {10.03125L, "10" + Deg + "  1' 52\""},  // 52.5
      {0.09375L, " 0" + Deg + "  5' 38\""},   // 37.5
      {0.15625L, " 0" + Deg + "  9' 22\""},   // 22.5
      {0.21875L, " 0" + Deg + " 13'  8\""},   // 7.5
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDMS(c.x), c.want) << "x = " << static_cast<double>(c.x);
  }
  // The degree sign counts as one byte here. Degrees of three digits make the text one longer.
  EXPECT_EQ(FormatDMS(7.25L).size(), 11u);
}

struct HemisphereCase {
  long double x;
  const char* kind;
  const char* want;
};

TEST(HemisphereName, ExactKindLatAndStrictComparisonWithZero) {
  // Only values above zero are North or West, down to the smallest positive long double; both
  // zeros fall to South or East.
  const HemisphereCase cases[] = {
      {45, "Lat", " North"},
      {LDBL_TRUE_MIN, "Lat", " North"},
      {0, "Lat", " South"},
      {-0.0L, "Lat", " South"},
      {-45, "Lat", " South"},
      {71.1L, "Lon", " West"},
      {0, "Lon", " East"},
      {-12.5L, "Lon", " East"},
      // Only "Lat" itself names a latitude.
      {45, "lat", " West"},
      {45, "Latitude", " West"},
      {45, "La", " West"},
      {-45, "LAT", " East"},
      {45, "", " West"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HemisphereName(c.x, c.kind), c.want)
        << "x = " << static_cast<double>(c.x) << ", kind \"" << c.kind << "\"";
  }
}

}  // namespace
