/*
 * Stateless helpers for ADIF names, locators, tags and fault messages; letters are compared by
 * ASCII ranges, so the locale has no effect.
 */
#include "adif/adif.h"

bool AdifSameName(std::string_view name, std::string_view upper) {
  if (name.size() != upper.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

bool IsAdifLocator(std::string_view text) {
  const std::size_t n = text.size();
  if (n != 2 && n != 4 && n != 6 && n != 8) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Pairs 1 and 3 are the digits: in fn31pr, i = 4 gives pair 2, where the folded P lies within
    // A to X.
    const std::size_t pair = i / 2;
    const bool ok = pair == 0   ? c >= 'A' && c <= 'R'
                    : pair == 2 ? c >= 'A' && c <= 'X'
                                : c >= '0' && c <= '9';
    if (!ok) return false;
  }
  return true;
}

bool AdifIsLowerName(std::string_view name) {
  // An empty name, or one without letters, also gives true.
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') return false;
  }
  return true;
}

void AppendAdifTag(std::string& out, std::string_view name, std::size_t dataLength, std::string_view type,
                   bool typeColon) {
  out += '<';
  out += name;
  out += ':';
  char digits[20];
  int n = 0;
  // Digits come out lowest first, 120 as 0, 2, 1, then are written backwards; the body runs once
  // even for length 0.
  do {
    digits[n++] = static_cast<char>('0' + dataLength % 10);
    dataLength /= 10;
  } while (dataLength > 0);
  while (n > 0) out += digits[--n];
  // A non-empty type is written even when typeColon is false.
  if (typeColon || !type.empty()) {
    out += ':';
    out += type;
  }
  out += '>';
}

std::string AdifFaultText(const AdifFault& fault) {
  std::string where = fault.record == 0 ? "in the header" : "record " + std::to_string(fault.record);
  return where + ", byte offset " + std::to_string(fault.offset) + ": " + fault.what;
}
