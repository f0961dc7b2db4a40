/*
 * Checks code page 437 conversion from byte to Unicode code point and back, and the ASCII
 * substitute for a byte. Sample pairs pin single table entries; loops over all 256 bytes cover
 * reversibility and the printable range.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <set>

TEST(Cp437, KnownCodePoints) {
  struct Case {
    std::uint8_t ch;
    char32_t codePoint;
  } cases[] = {
      {248, 0x00B0},  // degree sign
      {'A', U'A'},   {' ', U' '},   {'~', U'~'},   {1, 0x263A},   {127, 0x2302}, {128, 0x00C7}, {179, 0x2502},
      {196, 0x2500}, {219, 0x2588}, {225, 0x00DF}, {227, 0x03C0}, {241, 0x00B1}, {253, 0x00B2}, {255, 0x00A0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.ch), c.codePoint) << int(c.ch);
    std::uint8_t back = 0;
    ASSERT_TRUE(UnicodeToCp437(c.codePoint, back)) << int(c.ch);
    EXPECT_EQ(back, c.ch);
  }
}

TEST(Cp437, EveryByteRoundTripsAndCodePointsAreDistinct) {
  std::set<char32_t> seen;
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and never end the loop.
  for (int i = 0; i < 256; ++i) {
    char32_t cp = Cp437ToUnicode(static_cast<std::uint8_t>(i));
    EXPECT_TRUE(seen.insert(cp).second) << "byte " << i << " shares its code point";
    std::uint8_t back = 0;
    ASSERT_TRUE(UnicodeToCp437(cp, back)) << i;
    EXPECT_EQ(back, i);
  }
}

TEST(Cp437, CodePointsOutsideTheTableAreNotFound) {
  // 0x00E3 and 0x00FE fit in a byte, so passing small values through unchanged would fail here;
  // 0x110000 is one past Unicode's last code point.
  for (char32_t cp : {char32_t(0x20AC), char32_t(0x00E3), char32_t(0x4E2D), char32_t(0x1F600),
                      char32_t(0x00FE), char32_t(0x110000)}) {
    std::uint8_t ch = 42;
    EXPECT_FALSE(UnicodeToCp437(cp, ch)) << std::hex << std::uint32_t(cp);
  }
}

TEST(Cp437, StandInsArePrintableAscii) {
  EXPECT_EQ(Cp437StandIn(248), 'o');
  EXPECT_EQ(Cp437StandIn('N'), 'N');
  EXPECT_EQ(Cp437StandIn(196), '-');
  EXPECT_EQ(Cp437StandIn(179), '|');
  EXPECT_EQ(Cp437StandIn(130), 'e');
  EXPECT_EQ(Cp437StandIn(0), ' ');
  for (int i = 0; i < 256; ++i) {
    char c = Cp437StandIn(static_cast<std::uint8_t>(i));
    // The upper bound shuts out 127, the DEL control code.
    EXPECT_TRUE(c >= 32 && c < 127) << "byte " << i;
  }
}
