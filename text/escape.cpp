#include "text/escape.h"

namespace {

constexpr unsigned char Delete = 0x7f;
constexpr unsigned char C1Lead = 0xc2;  // U+0080 to U+00BF: C2 80 to C2 BF
constexpr unsigned char C1Last = 0x9f;  // the last C1 control, U+009F

unsigned char Byte(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

bool Continuation(unsigned char c) { return (c & 0xc0) == 0x80; }

// The escape of one byte: \x and two lower-case hexadecimal digits.
void AppendByteEscape(std::string& out, unsigned char byte) {
  static constexpr char Hex[] = "0123456789abcdef";
  out += "\\x";
  out += Hex[byte >> 4];
  out += Hex[byte & 0xf];
}

}  // namespace

std::size_t Utf8CharacterLength(std::string_view text) {
  if (text.empty()) return 0;
  const unsigned char c = Byte(text, 0);
  if (c < 0x80) return 1;
  // The lead byte gives the length and the range of the second byte that
  // keeps the character shortest, off the surrogates and within U+10FFFF.
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xbf;
  if (c >= 0xc2 && c <= 0xdf) {
    length = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    length = 3;
    if (c == 0xe0) low = 0xa0;   // U+0800 and up
    if (c == 0xed) high = 0x9f;  // below U+D800
  } else if (c >= 0xf0 && c <= 0xf4) {
    length = 4;
    if (c == 0xf0) low = 0x90;   // U+10000 and up
    if (c == 0xf4) high = 0x8f;  // U+10FFFF at most
  } else {
    return 0;  // a continuation byte, C0, C1 or F5 to FF
  }
  if (text.size() < length) return 0;
  const unsigned char second = Byte(text, 1);
  if (second < low || second > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (!Continuation(Byte(text, k))) return 0;
  }
  return length;
}

std::string EscapeMessage(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = Utf8CharacterLength(text.substr(i));
    const unsigned char c = Byte(text, i);
    const bool control =
        length == 1 ? (c < 0x20 || c == Delete) : (length == 2 && c == C1Lead && Byte(text, i + 1) <= C1Last);
    if (length == 0) {
      AppendByteEscape(out, c);
      ++i;
    } else if (control) {
      for (std::size_t k = 0; k < length; ++k) AppendByteEscape(out, Byte(text, i + k));
      i += length;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

std::string ReplaceMalformedUtf8(std::string_view text, char replacement) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = Utf8CharacterLength(text.substr(i));
    if (length == 0 || text[i] == '\0') {
      out += replacement;
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}
