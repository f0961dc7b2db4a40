// Points as tavo-calc reads them from the command line, from a batch line or
// from an ADIF field: one word, either a grid square or a latitude and a
// longitude joined by a comma.
//
// Unlike tavo's screens and TAVO.DAT, longitudes here are EAST-positive
// (ISO 6709, GPS receivers).  The grid squares and their centres are those of
// the project's codec (grid/codec.h), so that both programs agree.
#pragma once

#include <string>
#include <string_view>

#include "coords/degrees.h"
#include "grid/codec.h"

struct CalcPoint {
  Degrees lat = 0;   // north-positive
  Degrees lon = 0;   // EAST-positive
  std::string grid;  // display form: FN31pr, or FN31pr47 for an extended square
};

// A grid square of 2, 4, 6 or 8 characters in any case, or "lat,lon" as
// ParseLatLon reads it (coords/text.h: decimal degrees or degrees, minutes
// and seconds, signs or hemisphere letters, east-positive longitudes):
//   * squares: fields A to Z, squares 0 to 9, subsquares A to Z, extended
//     digits 0 to 9.  Each gives the centre of the square it names (FN: 45
//     North, 70 West; FN31: 41.5 North, 73 West), its grid as typed in upper
//     case; with TavoLL a 4-character square is completed with LL as tavo
//     does (FN31 is the point of FN31ll, shown FN31ll).  Field letters past
//     R and subsquare letters Y and Z give the point tavo's GridToLatLon
//     gives, beyond a pole or the 180th meridian and not brought back
//     (SS00AA: 90.020833 North, 180.041667 East), so that the lines from it
//     are tavo's;
//   * coordinates: a word with a comma, or one that begins like a number
//     (a digit, a sign or a point), is read as ParseLatLon reads it.
// On success the point is filled and true returned.  On failure why names
// the word and what is wrong with it (no line end), and point is unchanged.
bool ParsePoint(std::string_view word, CalcPoint& point, std::string& why,
                SquareCompletion completion = SquareCompletion::Centre);

// The same for a grid square alone (an ADIF GRIDSQUARE): false with why for
// anything else, coordinates included.
bool ParseGridSquare(std::string_view word, CalcPoint& point, std::string& why,
                     SquareCompletion completion = SquareCompletion::Centre);
