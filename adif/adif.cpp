/*
 * Checks locators and the case of names, and builds tags and fault messages as text; nothing here
 * keeps state between calls.
 */
#include "adif/adif.h"

namespace {

// A letter of either case from A up to last (upper case).
bool IsLetterUpTo(char c, char last) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return c >= 'A' && c <= last;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsAdifLocator(std::string_view text) {
  const std::size_t n = text.size();
  // Refusing other sizes first, the empty text included, keeps the indexing of pairs below in
  // range.
  if (n != 2 && n != 4 && n != 6 && n != 8) return false;
  // Pairs: field letters, square digits, subsquare letters, digits.
  if (!IsLetterUpTo(text[0], 'R') || !IsLetterUpTo(text[1], 'R')) return false;
  if (n >= 4 && (!IsDigit(text[2]) || !IsDigit(text[3]))) return false;
  if (n >= 6 && (!IsLetterUpTo(text[4], 'X') || !IsLetterUpTo(text[5], 'X'))) return false;
  return n < 8 || (IsDigit(text[6]) && IsDigit(text[7]));
}

bool AdifIsLowerName(std::string_view name) {
  for (char c : name) {
    // Digits, underscores and an empty name pass.
    if (c >= 'A' && c <= 'Z') return false;
  }
  return true;
}

void AppendAdifTag(std::string& out, std::string_view name, std::size_t dataLength, std::string_view type,
                   bool typeColon) {
  // ":LENGTH" from the right, then the pieces in three appends.
  char length[24];
  char* digit = length + sizeof length;
  // Digits come out lowest first, so they are stored backwards: 118 puts down 8, 1, 1, then the
  // colon, giving ":118". Testing after the first pass makes a length of 0 come out as ":0".
  do {
    *--digit = static_cast<char>('0' + dataLength % 10);
    dataLength /= 10;
  } while (dataLength > 0);
  *--digit = ':';
  out += '<';
  out.append(name);
  out.append(digit, static_cast<std::size_t>(length + sizeof length - digit));
  // A type brings its colon even with typeColon false; typeColon with an empty type gives
  // "<NAME:5:>".
  if (typeColon || !type.empty()) {
    out += ':';
    out.append(type);
  }
  out += '>';
}

std::string AdifFaultText(const AdifFault& fault) {
  if (fault.whole) return fault.what;
  std::string where = fault.record == 0 ? "in the header" : "record " + std::to_string(fault.record);
  return where + ", byte offset " + std::to_string(fault.offset) + ": " + fault.what;
}
