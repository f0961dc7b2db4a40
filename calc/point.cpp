#include "calc/point.h"

#include "coords/text.h"
#include "grid/codec.h"
#include "text/word_message.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// "word": what
bool Fail(std::string_view word, std::string_view what, std::string& why) {
  why = WordMessage(word, what);
  return false;
}

std::string Ordinal(int position) {
  static const char* const names[] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th"};
  return names[position];
}

// ------------------------------------------------------------- grid squares

bool ParseGrid(std::string_view word, CalcPoint& point, std::string& why, SquareCompletion completion) {
  const std::size_t n = word.size();
  if (n != 2 && n != 4 && n != 6 && n != 8) {
    return Fail(word, "a grid square has 2, 4, 6 or 8 characters", why);
  }
  std::string upper(word);
  for (std::size_t i = 0; i < n; ++i) {
    const char c = Upper(word[i]);
    upper[i] = c;
    const int position = static_cast<int>(i);
    // Any letter, as tavo takes them: field letters past R and subsquare
    // letters Y and Z decode by the same formulas, beyond a pole or the
    // 180th meridian (SJ00AA is 180 East on the equator).
    if (i < 2 && !(c >= 'A' && c <= 'Z')) {
      return Fail(word, Ordinal(position) + " character is not a field letter A to Z", why);
    }
    if ((i == 2 || i == 3 || i >= 6) && !IsDigit(c)) {
      return Fail(word, Ordinal(position) + " character is not a digit", why);
    }
    if ((i == 4 || i == 5) && !(c >= 'A' && c <= 'Z')) {
      return Fail(word, Ordinal(position) + " character is not a subsquare letter A to Z", why);
    }
  }
  Degrees westLon = 0, lat = 0;
  if (n == 2 || (n == 4 && completion == SquareCompletion::Centre)) {
    FieldOrSquareCentre(upper, westLon, lat);
    point.lat = lat;
    point.lon = -westLon;
    point.grid = upper;
    return true;
  }
  // Six characters through the codec, which completes 4 with LL.
  GridSquare square(std::string_view(upper).substr(0, n < 6 ? n : 6));
  bool bad = false;
  ValidateGrid(square, bad);
  if (bad) return Fail(word, "not a grid square", why);
  if (n == 8) {
    upper.replace(0, 6, square.View());
    ExtendedGridToLatLon(upper, westLon, lat);
  } else {
    GridToLatLon(square, westLon, lat);
  }
  point.lat = lat;
  point.lon = -westLon;
  point.grid = DisplayGrid(square).Str();
  if (n == 8) point.grid.append(upper, 6, 2);
  return true;
}

// ---------------------------------------------------------------- coordinates

bool ParseLatLonPoint(std::string_view word, CalcPoint& point, std::string& why) {
  Degrees lat = 0, lon = 0;
  if (!ParseLatLon(word, lat, lon, why)) return false;
  point.lat = lat;
  point.lon = lon;
  // The grid square of the point, from tavo's west-positive longitude.
  GridSquare square;
  LatLonToGrid(lat, -lon, square);
  point.grid = DisplayGrid(square).Str();
  return true;
}

}  // namespace

bool ParseGridSquare(std::string_view word, CalcPoint& point, std::string& why, SquareCompletion completion) {
  return ParseGrid(word, point, why, completion);
}

bool ParsePoint(std::string_view word, CalcPoint& point, std::string& why, SquareCompletion completion) {
  if (word.empty()) return Fail(word, "an empty point", why);
  // A word with a comma, or one that begins like a number, was meant as
  // coordinates.
  const char c = word[0];
  if (word.find(',') != std::string_view::npos || IsDigit(c) || c == '+' || c == '-' || c == '.') {
    return ParseLatLonPoint(word, point, why);
  }
  return ParseGrid(word, point, why, completion);
}
