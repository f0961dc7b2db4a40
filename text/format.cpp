// Fixed-point and integer texts for the screen and the station file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "text/format.h"

namespace {

std::string PadLeft(std::string text, int width) {
  if (static_cast<int>(text.size()) < width)
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

}  // namespace

std::string FormatFixed(long double value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 18) decimals = 18;
  bool negative = value < 0;
  if (std::isnan(value)) return PadLeft("NAN", width);
  if (std::isinf(value)) return PadLeft(negative ? "-INF" : "INF", width);

  // 18 significant digits, rounded to nearest with ties to even.
  char sci[64];
  std::snprintf(sci, sizeof sci, "%.17Le", std::fabs(value));
  std::string digits;
  digits += sci[0];
  digits.append(sci + 2, 17);
  int exponent = std::atoi(sci + 20);  // after "d.ddddddddddddddddde"

  // Keep the digits down to the last decimal asked for: the value is then
  // the integer `kept` times 10^-decimals, before the rounding of the cut.
  long keep = static_cast<long>(exponent) + 1 + decimals;
  std::string kept;
  bool roundUp = false;
  if (value == 0 || keep < 0) {
    kept = "";
  } else if (keep == 0) {
    roundUp = digits[0] >= '5';
  } else if (keep >= 18) {
    kept = digits + std::string(static_cast<std::size_t>(keep - 18), '0');
  } else {
    kept = digits.substr(0, static_cast<std::size_t>(keep));
    roundUp = digits[static_cast<std::size_t>(keep)] >= '5';
  }
  if (roundUp) {
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) {
      kept.insert(0, 1, '1');
    } else {
      ++kept[i - 1];
    }
  }
  if (kept.size() < static_cast<std::size_t>(decimals) + 1) {
    kept.insert(0, static_cast<std::size_t>(decimals) + 1 - kept.size(), '0');
  }

  std::string integerPart = kept.substr(0, kept.size() - static_cast<std::size_t>(decimals));
  std::size_t firstNonZero = integerPart.find_first_not_of('0');
  integerPart = firstNonZero == std::string::npos ? "0" : integerPart.substr(firstNonZero);

  std::string text = negative ? "-" : "";
  text += integerPart;
  if (decimals > 0) {
    text += '.';
    text += kept.substr(kept.size() - static_cast<std::size_t>(decimals));
  }
  return PadLeft(text, width);
}

std::string FormatInteger(long long value, int width) { return PadLeft(std::to_string(value), width); }
