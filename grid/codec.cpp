// The grid square codec: ValidateGrid, GridToLatLon and the centres of
// the other square sizes, LatLonToGrid, DisplayGrid, and tavo-calc's
// reading of a square's text (DecodeGridText).  Values only: no screen, no keyboard, no file.
#include <cmath>
#include <cstdint>
#include <string>

#include "coords/precision.h"
#include "grid/codec.h"

namespace {

// Characters of a square.
constexpr char kLetterBase = 'A';  // value 0 of a letter position
constexpr char kDigitBase = '0';   // value 0 of a digit position
constexpr int kCaseOffset = 32;    // code distance of "a" from "A"
constexpr char kCompletion = 'L';  // subsquare letters of a 4-character square

// The grid: fields of 20 by 10 degrees, squares of 2 by 1 degrees,
// subsquares of 5 by 2.5 minutes.  Longitudes are counted in minutes,
// latitudes in units of 2.5 minutes (1/24 degree).
constexpr int kMinutesPerDegree = 60;
constexpr int kLonFieldMinutes = 20 * kMinutesPerDegree;  // 1200
constexpr int kLonSquareMinutes = 2 * kMinutesPerDegree;  // 120
constexpr int kLonSubsquareMinutes = 5;
constexpr int kLatUnitsPerDegree = 24;  // 2.5 minutes each
constexpr int kLatFieldDegrees = 10;
constexpr int kSquaresPerField = 10;      // digits 0 to 9
constexpr int kSubsquaresPerSquare = 24;  // letters A to X
// Fields counted from the prime meridian (the equator): field J (value 9)
// starts at 0 degrees and runs east (north); the 9 fields A to I lie west
// (south) of it.
constexpr int kFieldAtZero = 9;     // "J": 0 to 20 degrees East, 0 to 10 North
constexpr int kFieldsEachSide = 9;  // A..I west of the meridian, south of the equator

// 0.001 minute of longitude: a longitude less than this short of a whole
// minute, counted outward within its square, is taken as that minute.  The
// constant is the extended-precision value nearest to 0.001, held exactly as
// kAllowanceSignificand * 2^-kAllowanceShift: 0.001 lies in [2^-10, 2^-9),
// so its significand fills SignificandBits bits with that shift.
constexpr long double kAllowance = 0.001L;
constexpr int kAllowanceShift = SignificandBits - 1 + 10;
constexpr Wide kAllowanceSignificand = static_cast<Wide>(kAllowance * PowerOfTwo(kAllowanceShift));
static_assert(kAllowanceSignificand >> (SignificandBits - 1) == 1, "the allowance must fill the significand");
static_assert(static_cast<long double>(kAllowanceSignificand) / PowerOfTwo(kAllowanceShift) == kAllowance,
              "the allowance must be held exactly");

// |v| * scale, split exactly into its whole part and its fraction
// fraction / 2^shift (0 <= fraction < 2^shift).  v is finite with |v| < 2^8
// and scale < 2^7: |v| = significand * 2^-shift with significand below
// 2^SignificandBits (at most 2^113, well within 128 bits), so the product
// needs at most SignificandBits + 7 <= 120 bits, and its whole part at most 15.
// A value with |v| >= 1 has shift <= SignificandBits - 1, one below 2^-9 a
// shift of at least SignificandBits + 9.
struct ExactParts {
  std::uint64_t whole;
  Wide fraction;
  int shift;  // fraction is valid when shift < 128; otherwise |v| * scale < 2^-8
};

ExactParts Split(long double v, unsigned scale) {
  Wide significand;
  int shift;
  BinaryParts(v, significand, shift);
  const Wide product = significand * scale;
  ExactParts parts{0, 0, shift};
  if (shift < 128) {
    parts.whole = static_cast<std::uint64_t>(product >> shift);
    parts.fraction = product & ((static_cast<Wide>(1) << shift) - 1);
  }
  return parts;
}

// Whether fraction / 2^shift + kAllowance >= 1, decided exactly.  With
// shift >= kAllowanceShift, |v| < 2^-9 and |v| * 60 < 0.12: never.  Below it
// the fraction, shifted to the allowance's scale, stays below
// 2^kAllowanceShift <= 2^122, and the sum below 2^123.
bool ReachesWholeMinute(const ExactParts& p) {
  if (p.shift >= kAllowanceShift) return false;
  const Wide one = static_cast<Wide>(1) << kAllowanceShift;
  return (p.fraction << (kAllowanceShift - p.shift)) + kAllowanceSignificand >= one;
}

int LetterValue(char c) { return static_cast<unsigned char>(c) - kLetterBase; }
int DigitValue(char c) { return static_cast<unsigned char>(c) - kDigitBase; }

// The minutes from a subsquare's west (south) edge to its centre.
constexpr long double kSubsquareCentreLonMinutes = 2.5L;
constexpr long double kSubsquareCentreLatMinutes = 1.25L;

// The point lonMinutes east of the west edge and latMinutes north of the
// south edge of the subsquare the first six characters of text name,
// longitude west-positive:
//   lon = (180 - 20 f - 2 s) - (5 x + lonMinutes) / 60,
//   lat = (2.5 y + latMinutes) / 60 + (10 g - 90 + t).
// Whole degrees are exact integers; the minutes from the edges are exact
// sums, divided by 60 in extended precision.
void PointOfSubsquare(const char* text, long double lonMinutes, long double latMinutes, Degrees& lon,
                      Degrees& lat) {
  const int f = LetterValue(text[0]);
  const int s = DigitValue(text[2]);
  const int x = LetterValue(text[4]);
  const int g = LetterValue(text[1]);
  const int t = DigitValue(text[3]);
  const int y = LetterValue(text[5]);
  lon = static_cast<Degrees>(180 - 20 * f - 2 * s) - (5.0L * x + lonMinutes) / 60;
  lat = (2.5L * y + latMinutes) / 60 + static_cast<Degrees>(10 * g - 90 + t);
}

// Turn counts taken outward from the prime meridian (the equator) into the
// grid's own: fields from 180 West (90 South), squares and subsquares from
// each field's west (south) edge.  On the mirrored side (West, South) the
// counts run the other way; at 180 West (90 South) there is no field beyond,
// so the point goes to the field east (north) of it, at its edge.
void CountFromFieldEdge(bool mirrored, int& field, int& square, int& subsquare) {
  if (!mirrored) {
    field += kFieldAtZero;
  } else if (field == kFieldsEachSide) {
    field = 0;
    square = 0;
    subsquare = 0;
  } else {
    field = kFieldsEachSide - 1 - field;
    square = kSquaresPerField - 1 - square;
    subsquare = kSubsquaresPerSquare - 1 - subsquare;
  }
}

// The ordinal of a position from 0, for the messages of DecodeGridText.
std::string Ordinal(std::size_t position) {
  static const char* const names[] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th"};
  return names[position];
}

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

void ValidateGrid(GridSquare& grid, bool& bad) {
  if (grid.length == 4) {
    grid.text[4] = kCompletion;
    grid.text[5] = kCompletion;
    grid.length = 6;
  }
  bad = false;
  // Only the characters the text has are examined; a text of any length but
  // 6 is malformed whatever it holds.
  const int length = grid.length < 6 ? grid.length : 6;
  for (int i = 0; i < length && !bad; ++i) {
    const char c = grid.text[i];
    if (i == 2 || i == 3) {
      bad = !(c >= '0' && c <= '9');
    } else if (c >= 'a' && c <= 'z') {
      grid.text[i] = static_cast<char>(c - kCaseOffset);
    } else {
      bad = !(c >= 'A' && c <= 'Z');
    }
  }
  if (grid.length != 6) bad = true;
}

void GridToLatLon(GridSquare grid, Degrees& lon, Degrees& lat) {
  PointOfSubsquare(grid.text, kSubsquareCentreLonMinutes, kSubsquareCentreLatMinutes, lon, lat);
}

void ExtendedGridToLatLon(std::string_view grid, Degrees& lon, Degrees& lat) {
  const int p = DigitValue(grid[6]);
  const int q = DigitValue(grid[7]);
  // The centre of extended square p (q): p tenths of the subsquare's 5
  // (2.5) minutes, and half a tenth more.  Multiples of 1/8 below 5: exact.
  PointOfSubsquare(grid.data(), 0.5L * p + 0.25L, 0.25L * q + 0.125L, lon, lat);
}

void FieldOrSquareCentre(std::string_view grid, Degrees& lon, Degrees& lat) {
  const int f = LetterValue(grid[0]);
  const int g = LetterValue(grid[1]);
  if (grid.size() == 2) {
    lon = static_cast<Degrees>(180 - 20 * f - 10);
    lat = static_cast<Degrees>(10 * g - 90 + 5);
    return;
  }
  const int s = DigitValue(grid[2]);
  const int t = DigitValue(grid[3]);
  lon = static_cast<Degrees>(180 - 20 * f - 2 * s - 1);
  lat = static_cast<Degrees>(10 * g - 90 + t) + 0.5L;
}

void LatLonToGrid(Degrees lat, Degrees lon, GridSquare& grid) {
  if (!std::isfinite(lat)) lat = 0;
  if (!std::isfinite(lon)) lon = 0;
  NormalizePoint(lat, lon);
  // Points still off the globe (only far beyond what the entry form makes)
  // are held at its edge.
  if (lat > 90) lat = 90;
  if (lat < -90) lat = -90;
  if (lon > 180) lon = 180;
  if (lon < -180) lon = -180;

  // Everything is counted outward from the prime meridian (the equator) as
  // floors of the exact |lon| (|lat|): a point on a boundary goes to the
  // side away from the meridian (equator).  The West (lon >= 0, so 0 counts
  // as West) and the South (lat < 0) then mirror the counts, since the grid
  // counts from each field's west (south) edge.
  const bool west = lon >= 0;
  const ExactParts lonMinutes = Split(lon, kMinutesPerDegree);
  const std::uint64_t minutes = lonMinutes.whole;  // 0 .. 10800
  int lonField = static_cast<int>(minutes / kLonFieldMinutes);
  int lonSquare = static_cast<int>(minutes / kLonSquareMinutes % kSquaresPerField);
  // The minutes beyond the square's inner edge, with the allowance; at the
  // square's far edge the allowance keeps the far subsquare of this square.
  const int r = static_cast<int>(minutes % kLonSquareMinutes) + (ReachesWholeMinute(lonMinutes) ? 1 : 0);
  int lonSubsquare = r / kLonSubsquareMinutes;
  if (lonSubsquare > kSubsquaresPerSquare - 1) lonSubsquare = kSubsquaresPerSquare - 1;

  const bool south = lat < 0;
  const std::uint64_t latUnits = Split(lat, kLatUnitsPerDegree).whole;  // 0 .. 2160
  const int latDegrees = static_cast<int>(latUnits / kLatUnitsPerDegree);
  int latField = latDegrees / kLatFieldDegrees;
  int latSquare = latDegrees % kLatFieldDegrees;
  int latSubsquare = static_cast<int>(latUnits % kSubsquaresPerSquare);

  CountFromFieldEdge(west, lonField, lonSquare, lonSubsquare);
  CountFromFieldEdge(south, latField, latSquare, latSubsquare);

  grid.text[0] = static_cast<char>(kLetterBase + lonField);
  grid.text[1] = static_cast<char>(kLetterBase + latField);
  grid.text[2] = static_cast<char>(kDigitBase + lonSquare);
  grid.text[3] = static_cast<char>(kDigitBase + latSquare);
  grid.text[4] = static_cast<char>(kLetterBase + lonSubsquare);
  grid.text[5] = static_cast<char>(kLetterBase + latSubsquare);
  grid.length = 6;
}

GridSquare DisplayGrid(GridSquare grid) {
  for (int i = 4; i < grid.length; ++i) grid.text[i] = static_cast<char>(grid.text[i] + kCaseOffset);
  return grid;
}

bool DecodeGridText(std::string_view text, SquareCompletion completion, Degrees& lon, Degrees& lat,
                    std::string& display, std::string& what) {
  const std::size_t n = text.size();
  if (n != 2 && n != 4 && n != 6 && n != 8) {
    what = "a grid square has 2, 4, 6 or 8 characters";
    return false;
  }
  // The text in upper case, on the stack: tavo-calc decodes a square for
  // every ADIF record.
  char upper[8];
  for (std::size_t i = 0; i < n; ++i) {
    const char c = Upper(text[i]);
    upper[i] = c;
    if (i < 2 && !IsUpperLetter(c)) {
      what = Ordinal(i) + " character is not a field letter A to Z";
      return false;
    }
    if ((i == 2 || i == 3 || i >= 6) && !IsDigitChar(c)) {
      what = Ordinal(i) + " character is not a digit";
      return false;
    }
    if ((i == 4 || i == 5) && !IsUpperLetter(c)) {
      what = Ordinal(i) + " character is not a subsquare letter A to Z";
      return false;
    }
  }
  if (n == 2 || (n == 4 && completion == SquareCompletion::Centre)) {
    FieldOrSquareCentre(std::string_view(upper, n), lon, lat);
    display.assign(upper, n);
    return true;
  }
  // Six characters as tavo takes them, 4 completed with LL as ValidateGrid
  // completes them; every position has been checked above, as
  // ValidateGrid would check it.  The arithmetic is GridToLatLon's (and
  // ExtendedGridToLatLon's) on the upper-case text, here without copies of
  // a GridSquare, and the display form DisplayGrid's.
  if (n == 4) upper[4] = upper[5] = kCompletion;
  if (n == 8) {
    ExtendedGridToLatLon(std::string_view(upper, n), lon, lat);
  } else {
    PointOfSubsquare(upper, kSubsquareCentreLonMinutes, kSubsquareCentreLatMinutes, lon, lat);
  }
  display.assign(upper, n < 6 ? 6 : n);
  display[4] = static_cast<char>(display[4] + kCaseOffset);
  display[5] = static_cast<char>(display[5] + kCaseOffset);
  return true;
}
