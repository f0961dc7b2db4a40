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

// The length (1 to 4) that the lead byte of text announces, 0 when it
// begins no well-formed character, and how many of text's bytes, from the
// lead, lie in their ranges (at most that length).  The lead byte gives
// the range of the second byte that keeps the character shortest, off the
// surrogates and within U+10FFFF.
struct Lead {
  std::size_t length = 0;
  std::size_t valid = 0;
};

Lead ReadLead(std::string_view text) {
  const unsigned char c = Byte(text, 0);
  if (c < 0x80) return {1, 1};
  Lead lead;
  unsigned char low = 0x80, high = 0xbf;
  if (c >= 0xc2 && c <= 0xdf) {
    lead.length = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    lead.length = 3;
    if (c == 0xe0) low = 0xa0;   // U+0800 and up
    if (c == 0xed) high = 0x9f;  // below U+D800
  } else if (c >= 0xf0 && c <= 0xf4) {
    lead.length = 4;
    if (c == 0xf0) low = 0x90;   // U+10000 and up
    if (c == 0xf4) high = 0x8f;  // U+10FFFF at most
  } else {
    return lead;  // a continuation byte, C0, C1 or F5 to FF
  }
  lead.valid = 1;
  if (text.size() < 2) return lead;
  const unsigned char second = Byte(text, 1);
  if (second < low || second > high) return lead;
  lead.valid = 2;
  while (lead.valid < lead.length && lead.valid < text.size() && Continuation(Byte(text, lead.valid))) {
    ++lead.valid;
  }
  return lead;
}

}  // namespace

std::size_t Utf8CharacterLength(std::string_view text) {
  if (text.empty()) return 0;
  const Lead lead = ReadLead(text);
  return lead.length != 0 && lead.valid == lead.length ? lead.length : 0;
}

std::size_t AppendEscaped(std::string& out, std::string_view text, EscapeLayout layout, bool more) {
  const bool rows = layout == EscapeLayout::Rows;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = Byte(text, i);
    if (c >= 0x20 && c < Delete) {  // printable ASCII, most of any text
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (rows && (c == '\t' || c == '\n')) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (rows && c == '\r') {
      if (i + 1 == text.size() && more) break;  // a line end, perhaps
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        out += "\r\n";
        i += 2;
        continue;
      }
    }
    const Lead lead = ReadLead(text.substr(i));
    const std::size_t left = text.size() - i;
    if (more && lead.length > left && lead.valid == left) break;  // the next piece ends it
    const std::size_t length = lead.length != 0 && lead.valid == lead.length ? lead.length : 0;
    const bool control =
        length == 1 || (length == 2 && c == C1Lead && Byte(text, i + 1) <= C1Last);  // C0, DEL or C1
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
  return i;
}

std::string EscapeMessage(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped(out, text, EscapeLayout::Message, false);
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
