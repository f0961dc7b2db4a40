// The grid square codec: grid squares of the Maidenhead locator system,
// checked, completed, converted and shown, without a screen.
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
  GridSquare(std::string_view s) { Assign(s); }                   // NOLINT: implicit by design
  GridSquare(const char* s) : GridSquare(std::string_view(s)) {}  // NOLINT

  void Assign(std::string_view s) {
    length = static_cast<std::uint8_t>(s.size() < 6 ? s.size() : 6);
    for (int i = 0; i < 6; ++i) text[i] = i < length ? s[static_cast<std::size_t>(i)] : 0;
  }
  std::string_view View() const { return std::string_view(text, length); }
  std::string Str() const { return std::string(View()); }
  friend bool operator==(const GridSquare& a, const GridSquare& b) { return a.View() == b.View(); }
};

// Check a typed square, complete a 4-character one with "LL" and upper-case
// its letters up to the first bad position.  bad is true when the square is
// malformed.
//   * positions 1, 2, 5, 6 take "A".."Z" or "a".."z" (so field letters past R
//     and subsquare letters Y, Z pass); positions 3, 4 take "0".."9";
//   * the characters are examined in order and the first bad one stops the
//     examination: letters before it are upper-cased, those after it keep
//     their case (fn3apr -> FN3apr, bad);
//   * a text of 0, 1, 2, 3 or 5 characters is malformed whatever its
//     characters (its own characters are still examined and upper-cased up
//     to a bad one); it is not completed and its length stays.  Nothing
//     beyond the text's own characters is ever read.
void ValidateGrid(GridSquare& grid, bool& bad);

// The centre of a 6-character square; longitude first, west-positive.
//   lon = (180 - 20 f - 2 s) - (5 x + 2.5) / 60,
//   lat = (2.5 y + 1.25) / 60 + (10 g - 90 + t),
// in extended precision, f, s, x (g, t, y) being the values of the
// longitude (latitude) characters.  Letters past R, Y and Z decode by the
// same formulas (SS00AA -> 180.041667 East, 90.020833 North).  A 4-character
// square must have been completed by ValidateGrid first; all six stored
// characters are read whatever the length (a text assigned shorter holds
// zero bytes there).
void GridToLatLon(GridSquare grid, Degrees& lon, Degrees& lat);

// The centre of an extended square of 8 characters: the upper-case stored
// form of a 6-character square, then two digits p and q, each a tenth of
// the subsquare (the longitude digit first); longitude west-positive.  The
// formula of GridToLatLon, with the minutes to the centre of the tenth in
// place of those to the centre of the subsquare:
//   lon = (180 - 20 f - 2 s) - (5 x + (0.5 p + 0.25)) / 60,
//   lat = (2.5 y + (0.25 q + 0.125)) / 60 + (10 g - 90 + t).
// The text must have been checked (8 characters, letters and digits in
// their places); field letters past R and subsquare letters Y and Z decode
// as in GridToLatLon.
void ExtendedGridToLatLon(std::string_view grid, Degrees& lon, Degrees& lat);

// The centre of a field (2 upper-case characters, 20 by 10 degrees) or of
// a square (4, 2 by 1 degrees) as such, not completed; longitude
// west-positive.  Whole and half degrees, exact:
//   field:  lon = 180 - 20 f - 10,     lat = 10 g - 90 + 5;
//   square: lon = 180 - 20 f - 2 s - 1, lat = (10 g - 90 + t) + 0.5.
// The text must have been checked; any other length is read as a square.
void FieldOrSquareCentre(std::string_view grid, Degrees& lon, Degrees& lat);

// The 6-character square of a point; latitude first, longitude west-positive.
// Always 6 upper-case characters.  The whole and fractional parts are
// those of the value passed in, exactly (no rounding in any division).
//   * a point on a square or subsquare boundary goes to the side away from
//     the prime meridian (equator): 72 West -> square 3, subsquare X;
//     72 East -> 6, A; 41 North -> 1, A; 41 South -> 8, X;
//   * longitude 0 counts as West, latitude 0 as North;
//   * a field boundary in the West or the South (0, 20 ... 160 West;
//     10 ... 80 South) goes to the field west (south) of it, with digit 9
//     and letter X: (0, 0) -> IJ90XA, (41, 80) -> EN91XA, (-20, 10.5) -> IG49RX;
//   * 180 West has no field beyond it: field A, digit 0, letter A; likewise
//     90 South: field A, digit 0, letter A;
//   * 180 East gives field S (SJ00AA at latitude 0), 90 North field S
//     (IS90RA at longitude 0.5 West);
//   * a longitude less than 0.001 minute (0.001L, the sum taken exactly)
//     short of a whole minute, counted outward within its square, is taken
//     as that minute (72d04m59.97s West -> W, 72d04m59.93s -> X); at the
//     square's far edge this keeps the far subsquare of the same square
//     (73d59m59.99s West, 41 North -> FN31AA);
//   * points beyond a pole or the 180th meridian are first brought onto the
//     globe by NormalizePoint (10.5 North, 180.5 West -> RK90SM); points
//     still off it (far beyond what the entry form makes) are held at its
//     edge; a NaN or infinite coordinate is taken as 0.
void LatLonToGrid(Degrees lat, Degrees lon, GridSquare& grid);

// The display form: the character codes at positions 5 and 6, where the
// text has them, increased by 32 (FN31PR -> FN31pr; "None" unchanged).
GridSquare DisplayGrid(GridSquare grid);

// What a square of 4 characters stands for.  In DecodeGridText (tavo-calc) a
// square of 2, 4, 6 or 8 characters stands for its centre, as loggers and
// other calculators take it; TavoLL completes 4 characters with LL as tavo's
// screens do, whose point lies 2.5 minutes of longitude west and 1.25
// minutes of latitude south of the square's centre (up to 4.8 km away).
enum class SquareCompletion {
  Centre,  // FN31 is the centre of FN31: 41.5 North, 73 West
  TavoLL,  // FN31 is the centre of FN31ll: 41.479167 North, 73.041667 West
};

// A grid square as tavo-calc reads it: a text of 2, 4, 6 or 8 characters
// in any case, checked and decoded; longitude west-positive.
//   * positions 1, 2, 5, 6 take any letter A to Z (field letters past R and
//     subsquare letters Y and Z decode by the same formulas, beyond a pole
//     or the 180th meridian, as in GridToLatLon); positions 3, 4, 7, 8 take
//     the digits 0 to 9;
//   * 2 characters, and 4 with Centre: the centre of the field or square
//     (FieldOrSquareCentre), display the text in upper case (FN, FN31);
//   * 4 with TavoLL, and 6: completed and decoded as tavo does
//     (ValidateGrid, GridToLatLon), display DisplayGrid's (FN31ll, FN31pr);
//   * 8: the tenth of the subsquare (ExtendedGridToLatLon), display the
//     6-character display form and the two digits (FN31pr47).
// On failure false, lon, lat and display unchanged, and what says what is
// wrong, without the text: "a grid square has 2, 4, 6 or 8 characters",
// "3rd character is not a digit", "1st character is not a field letter A
// to Z", "5th character is not a subsquare letter A to Z".
bool DecodeGridText(std::string_view text, SquareCompletion completion, Degrees& lon, Degrees& lat,
                    std::string& display, std::string& what);
