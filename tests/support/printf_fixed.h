// FormatFixed as it was first written, on the C library's printf: the 18
// digits from snprintf("%.17Le"), then cut as strings.  The reference that
// the tests and the format check hold the integer conversion to.  Nothing
// here needs GoogleTest.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// Takes 18 significant digits of the magnitude, cuts or zero-extends them at the wanted decimal,
// carries by hand with halves going away from zero, then adds point, sign and left padding; text
// longer than width is returned whole.
inline std::string PrintfFixed(long double value, int width, int decimals) {
  auto pad = [width](std::string text) {
    if (static_cast<int>(text.size()) < width)
      text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
  };
  if (decimals < 0) decimals = 0;
  if (decimals > 18) decimals = 18;
  const bool negative = value < 0;
  if (std::isnan(value)) return pad("NAN");
  if (std::isinf(value)) return pad(negative ? "-INF" : "INF");

  char sci[64];
  std::snprintf(sci, sizeof sci, "%.17Le", std::fabs(value));
  std::string digits;
  digits += sci[0];
  digits.append(sci + 2, 17);
  const int exponent = std::atoi(sci + 20);  // after "d.ddddddddddddddddde"

  // Digits kept, counted from the first significant one: 9.996 with two decimals has exponent 0,
  // so 3 stay, "999".
  const long keep = static_cast<long>(exponent) + 1 + decimals;
  std::string kept;
  bool roundUp = false;
  if (value == 0 || keep < 0) {
    kept = "";
  } else if (keep == 0) {
    // The first digit lies just past the last decimal: 0.006 with two decimals keeps nothing, yet
    // rounds up to 0.01.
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
    // All nines, or nothing kept: the carry becomes a new leading digit, "999" giving "1000",
    // hence 10.00.
    if (i == 0) {
      kept.insert(0, 1, '1');
    } else {
      ++kept[i - 1];
    }
  }
  // Ensures an integer digit, so the substr lengths below cannot wrap.
  if (kept.size() < static_cast<std::size_t>(decimals) + 1) {
    kept.insert(0, static_cast<std::size_t>(decimals) + 1 - kept.size(), '0');
  }
  std::string integerPart = kept.substr(0, kept.size() - static_cast<std::size_t>(decimals));
  const std::size_t firstNonZero = integerPart.find_first_not_of('0');
  integerPart = firstNonZero == std::string::npos ? "0" : integerPart.substr(firstNonZero);
  // The sign follows the unrounded value: -0.001 with two decimals gives "-0.00".
  std::string text = negative ? "-" : "";
  text += integerPart;
  if (decimals > 0) {
    text += '.';
    text += kept.substr(kept.size() - static_cast<std::size_t>(decimals));
  }
  return pad(text);
}
