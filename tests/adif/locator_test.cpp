// Which GRIDSQUARE and MY_GRIDSQUARE texts a log may hold: ADIF's locator
// of 2, 4, 6 or 8 characters, narrower than the squares tavo types.
#include <gtest/gtest.h>

#include "adif/adif.h"

namespace {

TEST(AdifLocator, PairsOfTheirOwnRanges) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"FN", true},
      {"fn", true},
      {"FN31", true},
      {"FN31pr", true},
      {"fn31PR", true},
      {"FN31pr47", true},
      {"AA00AA00", true},
      {"RR99XX99", true},
      {"rr99xx", true},
      // Field letters past R, subsquare letters past X.
      {"SS00aa", false},
      {"ZZ99zz", false},
      {"FN31yy", false},
      {"FN31xy", false},
      {"SA", false},
      {"AS", false},
      // Lengths other than 2, 4, 6, 8; digits and letters out of place.
      {"", false},
      {"F", false},
      {"FN3", false},
      {"FN31p", false},
      {"FN31pr4", false},
      {"FN31pr470", false},
      {"F131", false},
      {"FNA1", false},
      {"FN3A", false},
      {"FN311r", false},
      {"FN31pr4a", false},
      {"FN31 r", false},
      {"FN 31", false},
      {"FN\x80\x31", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAdifLocator(c.text), c.valid) << c.text;
}

}  // namespace
