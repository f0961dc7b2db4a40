// The latitude,longitude grammar: decimal degrees or degrees, minutes and
// seconds, with signs or hemisphere letters, scanned exactly.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "coords/text.h"
#include "text/escape.h"
#include "text/word_message.h"

namespace {

constexpr Degrees MaxLatitude = 90;
constexpr Degrees MaxLongitude = 180;
constexpr long double Sixty = 60;  // minutes and seconds stay below this

// Powers of ten that a long double holds exactly: 5^27 < 2^64.
constexpr int ExactPowersOfTen = 27;
constexpr auto PowersOfTen = [] {
  std::array<long double, ExactPowersOfTen + 1> p{};
  long double v = 1;
  for (long double& power : p) {
    power = v;
    v *= 10;
  }
  return p;
}();
// At most 19 digits fit an unsigned 64-bit integer, which a long double
// holds exactly.
constexpr int MaxExactDigits = 19;

// The minute and second signs beside the plain letters and quotes: the
// primes, the modifier letters that stand for them, and the closing
// quotation marks that phones and word processors put for ' and ".
constexpr std::string_view PrimeUtf8 = "\xE2\x80\xB2";             // ′ U+2032
constexpr std::string_view DoublePrimeUtf8 = "\xE2\x80\xB3";       // ″ U+2033
constexpr std::string_view ModifierPrimeUtf8 = "\xCA\xB9";         // ʹ U+02B9
constexpr std::string_view ModifierDoublePrimeUtf8 = "\xCA\xBA";   // ʺ U+02BA
constexpr std::string_view RightSingleQuoteUtf8 = "\xE2\x80\x99";  // ’ U+2019
constexpr std::string_view RightDoubleQuoteUtf8 = "\xE2\x80\x9D";  // ” U+201D

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// "word": what
bool Fail(std::string_view word, std::string_view what, std::string& why) {
  why = WordMessage(word, what);
  return false;
}

bool ScanDecimal(std::string_view text, std::size_t& i, long double& value) {
  const std::size_t start = i;
  std::uint64_t significand = 0;
  int digits = 0;    // significant digits kept in significand
  int decimals = 0;  // digits after the point
  bool any = false, point = false, exact = true;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (!IsDigit(c)) break;
    any = true;
    if (point) ++decimals;
    if (significand == 0 && c == '0') continue;  // leading zeros are not significant
    if (digits == MaxExactDigits) {
      exact = false;
      continue;
    }
    significand = significand * 10 + static_cast<std::uint64_t>(c - '0');
    ++digits;
  }
  if (!any) {
    i = start;
    return false;
  }
  if (exact && decimals <= ExactPowersOfTen) {
    // Both operands are exact, so the one rounded division gives the
    // nearest long double to the decimal number.
    value = static_cast<long double>(significand) / PowersOfTen[static_cast<std::size_t>(decimals)];
  } else {
    value = std::strtold(std::string(text.substr(start, i - start)).c_str(), nullptr);
  }
  return true;
}

// ---------------------------------------------------------------- coordinates

enum Unit { UnitNone = -1, UnitDegrees = 0, UnitMinutes = 1, UnitSeconds = 2 };

// The unit sign at text[i], if any: its unit (or UnitNone for ':', which
// stands for the next unit in order) and its length in bytes.
bool UnitSign(std::string_view text, std::size_t i, Unit expected, bool minutesByLetter, Unit& unit,
              std::size_t& length) {
  const std::string_view rest = text.substr(i);
  const char c = rest[0];
  length = 1;
  if (c == ':') {
    unit = UnitNone;
    return true;
  }
  if (c == 'd' || c == 'D') {
    unit = UnitDegrees;
    return true;
  }
  if (c == 'm' || c == 'M' || c == '\'') {
    unit = UnitMinutes;
    return true;
  }
  if (c == '"') {
    unit = UnitSeconds;
    return true;
  }
  // "s" is the seconds unit in the seconds place when the minutes were
  // marked "m" or a hemisphere letter follows (42d30m15s, 42:30:15sS);
  // otherwise it is the hemisphere letter S (42:30:15S).
  if ((c == 's' || c == 'S') && expected == UnitSeconds && (minutesByLetter || rest.size() > 1)) {
    unit = UnitSeconds;
    return true;
  }
  struct Sign {
    std::string_view text;
    Unit unit;
  };
  for (const Sign& s : {Sign{std::string_view(DegreeSignUtf8), UnitDegrees}, Sign{PrimeUtf8, UnitMinutes},
                        Sign{DoublePrimeUtf8, UnitSeconds}, Sign{ModifierPrimeUtf8, UnitMinutes},
                        Sign{ModifierDoublePrimeUtf8, UnitSeconds}, Sign{RightSingleQuoteUtf8, UnitMinutes},
                        Sign{RightDoubleQuoteUtf8, UnitSeconds}}) {
    if (rest.substr(0, s.text.size()) == s.text) {
      unit = s.unit;
      length = s.text.size();
      return true;
    }
  }
  return false;
}

// The value read, with its sign, if its magnitude is within the axis's
// range.
bool Signed(std::string_view word, Degrees magnitude, bool negative, bool isLat, Degrees& result,
            std::string& why) {
  if (magnitude > (isLat ? MaxLatitude : MaxLongitude)) {
    return Fail(word, isLat ? "latitude beyond 90 degrees" : "longitude beyond 180 degrees", why);
  }
  result = negative ? -magnitude : magnitude;
  return true;
}

// One value: latitude (isLat) or longitude, signed as ISO 6709.
bool ParseCoordinate(std::string_view word, std::string_view text, bool isLat, Degrees& result,
                     std::string& why) {
  const char* axis = isLat ? "latitude" : "longitude";
  if (text.empty()) return Fail(word, std::string("no ") + axis, why);
  std::size_t i = 0;
  bool negative = false, sign = false;
  if (text[0] == '+' || text[0] == '-') {
    sign = true;
    negative = text[0] == '-';
    ++i;
  }
  {
    // Plain decimal degrees, the usual form, read in one scan: the same
    // value and the same checks as the general way below.
    std::size_t end = i;
    long double v = 0;
    if (end < text.size() && IsDigit(text[end]) && ScanDecimal(text, end, v) && end == text.size()) {
      return Signed(word, v, negative, isLat, result, why);
    }
  }
  long double parts[3] = {0, 0, 0};
  bool given[3] = {false, false, false};
  bool fraction = false;  // the last number read had a decimal point
  Unit next = UnitDegrees;
  bool minutesByLetter = false;
  while (i < text.size()) {
    const char c = text[i];
    if (IsDigit(c) || c == '.') {
      if (next > UnitSeconds)
        return Fail(word, std::string("a number after the seconds of the ") + axis, why);
      if (fraction) return Fail(word, "a fraction is allowed only in the last number", why);
      const std::size_t start = i;
      long double v = 0;
      if (!ScanDecimal(text, i, v))
        return Fail(word, std::string("a point without digits in the ") + axis, why);
      fraction = text.substr(start, i - start).find('.') != std::string_view::npos;
      Unit unit = next;
      std::size_t length = 0;
      if (i < text.size() && UnitSign(text, i, next, minutesByLetter, unit, length)) {
        if (unit == UnitNone) unit = next;
        if (unit < next) return Fail(word, std::string("units out of order in the ") + axis, why);
        if (unit == UnitMinutes) minutesByLetter = text[i] == 'm' || text[i] == 'M';
        i += length;
      }
      parts[unit] = v;
      given[unit] = true;
      next = static_cast<Unit>(unit + 1);
      continue;
    }
    if (IsLetter(c) && i + 1 == text.size()) {
      const char h = Upper(c);
      const bool latLetter = h == 'N' || h == 'S';
      const bool lonLetter = h == 'E' || h == 'W';
      if (!latLetter && !lonLetter)
        return Fail(word, std::string("'") + c + "' is not a hemisphere letter", why);
      if (latLetter != isLat) {
        return Fail(
            word,
            std::string("'") + c + "' is a " + (isLat ? "longitude" : "latitude") + " letter, in the " + axis,
            why);
      }
      if (sign)
        return Fail(word, std::string("a sign together with a hemisphere letter in the ") + axis, why);
      if (next == UnitDegrees) break;  // a letter with no number: reported below
      negative = h == 'S' || h == 'W';
      ++i;
      break;
    }
    if (IsLetter(c) && std::string_view("NSEWnsew").find(c) != std::string_view::npos) {
      return Fail(word, std::string("the hemisphere letter '") + c + "' goes after its value, in the " + axis,
                  why);
    }
    // The whole character, never a part of one.
    const std::size_t length = Utf8CharacterLength(text.substr(i));
    return Fail(word,
                "unexpected '" + std::string(text.substr(i, length == 0 ? 1 : length)) + "' in the " + axis,
                why);
  }
  if (next == UnitDegrees || !given[UnitDegrees]) {
    return Fail(word, std::string("no degrees in the ") + axis, why);
  }
  if (parts[UnitMinutes] >= Sixty)
    return Fail(word, std::string("minutes of 60 or more in the ") + axis, why);
  if (parts[UnitSeconds] >= Sixty)
    return Fail(word, std::string("seconds of 60 or more in the ") + axis, why);
  // The grouping of tavo's entry form, so that the same typed values give
  // the same point.
  Degrees magnitude = parts[UnitDegrees];
  if (given[UnitMinutes] || given[UnitSeconds]) {
    magnitude =
        (parts[UnitMinutes] / MinutesPerDegree + parts[UnitDegrees]) + parts[UnitSeconds] / SecondsPerDegree;
  }
  return Signed(word, magnitude, negative, isLat, result, why);
}

}  // namespace

bool ParseDecimal(std::string_view text, long double& value) {
  std::size_t i = 0;
  long double v = 0;
  if (!ScanDecimal(text, i, v) || i != text.size()) return false;
  value = v;
  return true;
}

bool ParseLatLon(std::string_view word, Degrees& lat, Degrees& lon, std::string& why) {
  const std::size_t comma = word.find(',');
  if (comma == std::string_view::npos) {
    return Fail(word, "a latitude and a longitude need a comma between them", why);
  }
  if (word.find(',', comma + 1) != std::string_view::npos) return Fail(word, "more than one comma", why);
  Degrees readLat = 0, readLon = 0;
  if (!ParseCoordinate(word, word.substr(0, comma), true, readLat, why)) return false;
  // Blanks after the comma, as in "42.5, -71.25".
  std::size_t lonStart = comma + 1;
  while (lonStart < word.size() && (word[lonStart] == ' ' || word[lonStart] == '\t')) ++lonStart;
  if (!ParseCoordinate(word, word.substr(lonStart), false, readLon, why)) return false;
  lat = readLat;
  lon = readLon;
  return true;
}
