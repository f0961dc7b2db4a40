// Code page 437, the PC character set, and its Unicode code points.
#pragma once

#include <cstdint>

// The Unicode code point of a code page 437 byte.  Bytes 1 to 31 and 127
// are the PC's glyphs for them (smileys, arrows, the house); byte 0 is
// U+0000, which the screen shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t ch);

// The code page 437 byte of a code point; false when code page 437 lacks it.
bool UnicodeToCp437(char32_t codePoint, std::uint8_t& ch);

// A plain ASCII character that stands in for a byte on a terminal whose
// locale cannot show the byte's code point (248, the degree sign, gives 'o').
// Printable ASCII stands for itself.
char Cp437StandIn(std::uint8_t ch);
