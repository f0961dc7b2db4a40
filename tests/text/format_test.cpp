#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "tests/support/printf_fixed.h"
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

// Ties and near-ties at both roundings: the 18th significant digit (to
// even, on the exact binary value) and the cut at the decimals (the first
// dropped digit of the 18 deciding).  Every value here is the same long
// double, or rounds the same, in the 64-bit and the 113-bit formats.
TEST(FormatFixed, RoundsTiesTwiceAsTheEighteenDigitsSay) {
  const FixedCase cases[] = {
      {1000000000000000005.0L, 0, 0, "1000000000000000000"},  // 19 digits, a tie: to even, down
      {1000000000000000015.0L, 0, 0, "1000000000000000020"},  // to even, up
      {1000000000000000025.0L, 0, 0, "1000000000000000020"},
      {999999999999999999.5L, 0, 1, "1000000000000000000.0"},   // a tie carried into a 19th digit
      {18446744073709551616.0L, 0, 0, "18446744073709551600"},  // 2^64: digits beyond the 18th are zeros
      {0.125L, 0, 2, "0.13"},                                   // exact binary ties at the cut: up
      {0.375L, 0, 2, "0.38"},
      {8.5L, 0, 0, "9"},
      {-9.5L, 0, 0, "-10"},
      {-0.5L, 0, 0, "-1"},
      {-0.4L, 0, 0, "-0"},
      {2.675L, 0, 2, "2.68"},                // just below 2.675, whose 18 digits are 2.67500000000000000
      {359.995L, 0, 2, "360.00"},            // the same, carried into the integer digits
      {2.6749999999999999L, 0, 2, "2.67"},   // 1e-16 below the tie: its 18 digits end ...99990
      {2.674999999999999L, 0, 2, "2.67"},    // 1e-15 below it
      {2.67500000000000001L, 0, 2, "2.68"},  // 1e-17 above it
      {-12345.6785000000000001L, 0, 3, "-12345.679"},  // a tie in the 18 digits of a larger value
      {5e-19L, 0, 18, "0.000000000000000001"},         // the first digit decides at the last decimal
      {1e-5L, 0, 4, "0.0000"},
      {9.999999999999999999L, 0, 17, "10.00000000000000000"},
      {0.1L, 0, 18, "0.100000000000000000"},
      {LDBL_TRUE_MIN, 0, 18, "0.000000000000000000"},  // the smallest subnormal
      {-LDBL_TRUE_MIN, 0, 2, "-0.00"},
      {LDBL_MIN, 0, 3, "0.000"},
      {99.5L, 4, 0, " 100"},
      {1.5L, 0, -3, "2"},                      // decimals below 0 are 0
      {1.25L, 0, 25, "1.250000000000000000"},  // and above 18 are 18
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals), c.want)
        << static_cast<double>(c.value) << " width " << c.width << " decimals " << c.decimals;
  }
}

// The integer conversion against the C library's correctly rounded
// printf, as FormatFixed was first written: random significands over the
// whole exponent range and over the range of distances and angles, exact
// 19-digit ties, and dyadic values that tie at the cut.
TEST(FormatFixed, AgreesWithTheEighteenDigitPrintf) {
  std::mt19937_64 random(20261222);
  auto check = [](long double value, int decimals) {
    ASSERT_EQ(FormatFixed(value, 0, decimals), PrintfFixed(value, 0, decimals))
        << std::scientific << static_cast<double>(value) << " decimals " << decimals;
  };
  for (int i = 0; i < 60000; ++i) {
    // Up to 128 random bits, rounded to the significand.
    const long double significand =
        static_cast<long double>(random()) + std::ldexp(static_cast<long double>(random()), -64);
    const int exponent =
        i % 10 == 0 ? static_cast<int>(random() % 32900) - 16450 : static_cast<int>(random() % 90) - 60;
    long double value = std::ldexp(significand, exponent - 64);
    if (random() % 2 == 1) value = -value;
    const int decimals = static_cast<int>(random() % 19);
    check(value, decimals);
    if (HasFailure()) return;

    const std::uint64_t tie = (1000000000000000000ULL + random() % 8000000000000000000ULL) / 10 * 10 + 5;
    check(std::ldexp(static_cast<long double>(tie), -static_cast<int>(random() % 70)), decimals);
    const long double dyadic =
        static_cast<long double>(random() % 100000000) / std::ldexp(1.0L, static_cast<int>(random() % 24));
    check(dyadic, decimals);
    if (HasFailure()) return;
  }
}

TEST(FormatFixed, AppendsToWhatIsThere) {
  std::string out = "km\t";
  AppendFixed(out, 1234.5678L, 10, 3);
  AppendFixed(out, -0.0001L, 0, 2);
  EXPECT_EQ(out, "km\t  1234.568-0.00");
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
