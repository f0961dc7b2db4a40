#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>

#include "text/format.h"

namespace {

struct FixedCase {
  long double value;
  int width, decimals;
  const char* want;
};

TEST(FormatFixed, RoundsTheEighteenDigitTextAtTheCut) {
  const FixedCase cases[] = {
      {42.5L, 8, 3, "  42.500"},
      {0.0005L, 0, 3, "0.001"},
      {359.996L, 6, 2, "360.00"},        // carry into the integer digits, no blank
      {12345.6789L, 8, 3, "12345.679"},  // wider than the field: written in full
      {-0.0001L, 8, 3, "  -0.000"},      // the sign stays on a zero shown
      {9.9996L, 0, 3, "10.000"},         // a carry out of the first digit adds one
      {0.99996L, 0, 4, "1.0000"},
      {0.99994L, 0, 4, "0.9999"},
      {1.0005L, 0, 3, "1.001"},  // its 18 digits end ...500000: rounded up
      {2.5L, 0, 0, "3"},         // the cut rounds half up, not to even
      {-2.5L, 0, 0, "-3"},
      {0.5L, 0, 0, "1"},
      {0.4L, 3, 0, "  0"},
      {0.00005L, 0, 4, "0.0001"},
      {0.000049999L, 0, 4, "0.0000"},
      {0.00001L, 0, 4, "0.0000"},
      {0.0L, 6, 2, "  0.00"},
      {-0.0L, 0, 3, "0.000"},  // a negative zero is not below zero
      {71.25L, 8, 3, "  71.250"},
      {-71.25L, 9, 3, "  -71.250"},
      {1e-30L, 0, 18, "0.000000000000000000"},
      {1.5e-18L, 0, 18, "0.000000000000000002"},
      {0.123456789012345678L, 0, 18, "0.123456789012345678"},
      {1.0L / 3, 0, 18, "0.333333333333333333"},  // 18 significant digits only
      {2.0L / 3, 0, 18, "0.666666666666666667"},
      {100.0L / 3, 0, 18, "33.333333333333333300"},  // digits beyond the 18th are zeros
      {1e20L, 0, 2, "100000000000000000000.00"},
      {123456789012345678901234.0L, 0, 0, "123456789012345679000000"},
      {7.0L, 4, 0, "   7"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals), c.want)
        << static_cast<double>(c.value) << " width " << c.width << " decimals " << c.decimals;
  }
}

TEST(FormatFixed, HugeValuesKeepAllTheirIntegerDigits) {
  std::string text = FormatFixed(1.5e4000L, 0, 2);
  ASSERT_EQ(text.size(), 4001u + 3u);
  EXPECT_EQ(text.substr(0, 19), "1500000000000000000");
  EXPECT_EQ(text.substr(text.size() - 3), ".00");
  std::string largest = FormatFixed(-LDBL_MAX, 0, 0);  // -1.18973149535723176502e4932
  ASSERT_EQ(largest.size(), 1u + 4933u);
  EXPECT_EQ(largest.substr(0, 20), "-1189731495357231770");
}

TEST(FormatInteger, PadsButNeverCuts) {
  struct Case {
    long long value;
    int width;
    const char* want;
  };
  const Case cases[] = {
      {42, 5, "   42"}, {-7, 3, " -7"}, {123456, 3, "123456"},
      {0, 0, "0"},      {-1, 0, "-1"},  {LLONG_MIN, 0, "-9223372036854775808"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatInteger(c.value, c.width), c.want) << c.value;
}

}  // namespace
