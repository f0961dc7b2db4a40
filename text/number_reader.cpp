// The number reader and the line reads over any TextSource.
#include "text/number_reader.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "text/io_error.h"

namespace {

constexpr std::size_t NumberLimit = 64;  // characters of one number
constexpr int EndOfFileChar = 26;
constexpr int LineFeed = 10;
constexpr int CarriageReturn = 13;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the text of one number and converts it; false when malformed.
bool ParseNumber(const std::string& text, long double& value) {
  std::size_t i = 0, n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  // Counts digits on both sides of the point, so "5." and ".5" both pass.
  std::size_t digits = 0;
  while (i < n && IsDigit(text[i])) ++i, ++digits;
  bool point = false;
  if (i < n && text[i] == '.') {
    point = true;
    ++i;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0 && !point) return false;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t expDigits = 0;
    long exponent = 0;
    while (i < n && IsDigit(text[i])) {
      // Growth stops once the value reaches 100000, so it never exceeds 999999: a long run of
      // digits cannot overflow and still fails the limit below.
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
      ++i, ++expDigits;
    }
    // The sign is not looked at here, so 1E-5000 is refused just as 1E5000 is.
    if (expDigits == 0 || exponent >= 4999) return false;
  }
  if (i != n) return false;
  if (digits == 0) {
    value = 0;  // a point with no digits
    return true;
  }
  value = std::strtold(text.c_str(), nullptr);
  // An exponent within the limit can still give a value too large for long double, which strtold
  // returns as infinity.
  return !std::isinf(value);
}

}  // namespace

bool NumberAheadFrom(TextSource& src) {
  for (;;) {
    const int c = src.Peek();
    if (c == NoChar || c == EndOfFileChar) return false;
    if (c > 32) return true;
    src.Advance();
  }
}

long double ReadNumberFrom(TextSource& src) {
  if (!NumberAheadFrom(src)) return 0;
  int c = src.Peek();
  std::string text;
  // The rest of a longer word stays in the source: of 70 digits, the last 6 are left for the next
  // read.
  while (c != NoChar && c > 32 && text.size() < NumberLimit) {
    text += static_cast<char>(c);
    src.Advance();
    c = src.Peek();
  }
  // Checked before parsing, since a failed read also ends the word with NoChar: "12" cut from
  // "123" would otherwise pass as a whole number.
  if (IoErrorCode != 0) return 0;  // the file failed in the middle
  long double value = 0;
  if (!ParseNumber(text, value)) {
    IoErrorCode = IoInvalidNumber;
    return 0;
  }
  return value;
}

std::string ReadTextFrom(TextSource& src, int maximum) {
  std::string text;
  for (;;) {
    int c = src.Peek();
    // Compared as int, so a zero or negative maximum gives the empty text.
    if (static_cast<int>(text.size()) >= maximum) break;
    if (c == NoChar || c == CarriageReturn || c == LineFeed || c == EndOfFileChar) break;
    text += static_cast<char>(c);
    src.Advance();
  }
  return text;
}

void SkipLineFrom(TextSource& src) {
  for (;;) {
    int c = src.Peek();
    if (c == NoChar || c == EndOfFileChar) return;
    src.Advance();
    if (c == LineFeed) return;
    if (c == CarriageReturn) {
      // Takes CR LF as one line end; a left-over LF would read as an extra empty line.
      if (src.Peek() == LineFeed) src.Advance();
      return;
    }
  }
}
