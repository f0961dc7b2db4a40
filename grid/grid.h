// Grid squares of the Maidenhead locator system: checking, completing,
// converting and showing them, and their entry dialogue.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "coords/degrees.h"

// A length-counted text of at most 6 characters.  Assigning a longer text
// keeps its first 6.  Stored form: upper case (FN31PR).
struct GridSquare {
  char text[6] = {0, 0, 0, 0, 0, 0};
  std::uint8_t length = 0;

  GridSquare() = default;
  GridSquare(std::string_view s) { Assign(s); }  // NOLINT: implicit by design
  GridSquare(const char* s) : GridSquare(std::string_view(s)) {}  // NOLINT

  void Assign(std::string_view s) {
    length = static_cast<std::uint8_t>(s.size() < 6 ? s.size() : 6);
    for (int i = 0; i < 6; ++i) text[i] = i < length ? s[i] : 0;
  }
  std::string_view View() const { return std::string_view(text, length); }
  std::string Str() const { return std::string(View()); }
  friend bool operator==(const GridSquare& a, const GridSquare& b) { return a.View() == b.View(); }
};

// Check a typed square, complete a 4-character one with "LL" and upper-case
// its letters up to the first bad position.  bad is true when the square is
// malformed (any length but 4 or 6 is malformed).
void ValidateGrid(GridSquare& grid, bool& bad);

// The centre of a 6-character square; longitude first, west-positive.
void GridToLatLon(GridSquare grid, Degrees& lon, Degrees& lat);

// The 6-character square of a point; latitude first, longitude west-positive.
void LatLonToGrid(Degrees lat, Degrees lon, GridSquare& grid);

// The display form: the characters at positions 5 and 6 in lower case.
GridSquare DisplayGrid(GridSquare grid);

// The entry dialogue on the console: asks at the cursor until a valid
// square is typed (keepGoing true) or an answer starting with "0" (false).
void ReadGridSquare(GridSquare& grid, Degrees& lon, Degrees& lat, bool& keepGoing);
