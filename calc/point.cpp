/*
 * Turns one word into a CalcPoint with an east-positive longitude and a grid name. ParsePoint
 * picks a reader by how the word looks, while ParseGridSquare goes straight to the grid reader.
 * Both readers decode into locals and fill the point only after success, so a failure leaves it
 * untouched.
 */
#include "calc/point.h"

#include "coords/text.h"
#include "grid/codec.h"
#include "text/word_message.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "word": what
bool Fail(std::string_view word, std::string_view what, std::string& why) {
  why = WordMessage(word, what);
  return false;
}

// ------------------------------------------------------------- grid squares

bool ParseGrid(std::string_view word, CalcPoint& point, std::string& why, SquareCompletion completion) {
  Degrees westLon = 0, lat = 0;
  std::string display, what;
  if (!DecodeGridText(word, completion, westLon, lat, display, what)) return Fail(word, what, why);
  point.lat = lat;
  // The codec counts west as positive, so 73 West arrives as 73 and is stored as -73.
  point.lon = -westLon;
  point.grid = display;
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
  // Has to precede the read of word[0], which an empty word lacks.
  if (word.empty()) return Fail(word, "an empty point", why);
  // A word with a comma, or one that begins like a number, was meant as
  // coordinates.
  const char c = word[0];
  // The choice is final: 4X4 goes to the coordinate reader for its digit and is not retried as a
  // square.
  if (word.find(',') != std::string_view::npos || IsDigit(c) || c == '+' || c == '-' || c == '.') {
    return ParseLatLonPoint(word, point, why);
  }
  return ParseGrid(word, point, why, completion);
}
