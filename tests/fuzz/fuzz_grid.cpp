// The grid square codec on arbitrary texts and points.
//
// Text: any text of up to 12 bytes through GridSquare, ValidateGrid,
// GridToLatLon and DisplayGrid.  A text is accepted exactly when it is (or
// completes to) six characters of the right kinds, and then it is stored in
// upper case; an accepted square with field letters A to R and subsquare
// letters A to X comes back unchanged from LatLonToGrid of its centre.
//
// Point: finite long doubles of every size (huge, tiny, whole and halved
// degrees, and values a few units in the last place from a boundary of a
// field, square, subsquare or minute) through LatLonToGrid: always six
// characters of the right kinds, and for a point on the globe a square
// that contains it (within the 0.001-minute longitude allowance).
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "grid/codec.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsKind(char c, int position) { return position == 2 || position == 3 ? IsDigit(c) : IsLetter(c); }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string Show(const GridSquare& g) {
  std::string text;
  for (int i = 0; i < 6; ++i) text += std::to_string(static_cast<unsigned char>(g.text[i])) + " ";
  return text + "length " + std::to_string(g.length);
}

void CheckStoredSquare(const GridSquare& grid, const std::string& what) {
  if (grid.length != 6) FuzzFailure("LatLonToGrid gave a square without 6 characters", what);
  for (int i = 0; i < 6; ++i) {
    const char c = grid.text[i];
    const bool ok = i == 2 || i == 3 ? IsDigit(c) : (c >= 'A' && c <= 'Z');
    if (!ok) FuzzFailure("LatLonToGrid gave a character of the wrong kind", what + ": " + Show(grid));
  }
}

void FuzzText(const std::string& text) {
  std::string completed = text.substr(0, 6);
  if (completed.size() == 4) completed += "LL";
  bool wellFormed = completed.size() == 6;
  for (int i = 0; wellFormed && i < 6; ++i) wellFormed = IsKind(completed[static_cast<std::size_t>(i)], i);

  GridSquare grid(text);
  bool bad = false;
  ValidateGrid(grid, bad);
  if (bad == wellFormed)
    FuzzFailure(bad ? "a well-formed square was rejected" : "a malformed square was accepted", text);
  if (bad) {
    if (grid.length != completed.size()) FuzzFailure("a rejected square changed its length", text);
    return;
  }
  std::string upper;
  for (char c : completed) upper += Upper(c);
  if (grid.View() != upper) FuzzFailure("an accepted square is not the upper-cased text", text);

  Degrees lon = 0, lat = 0;
  GridToLatLon(grid, lon, lat);
  if (!std::isfinite(lon) || !std::isfinite(lat)) FuzzFailure("GridToLatLon gave a non-finite point", text);

  GridSquare display = DisplayGrid(grid);
  if (display.length != 6 || display.text[4] != grid.text[4] + 32 || display.text[5] != grid.text[5] + 32 ||
      display.View().substr(0, 4) != grid.View().substr(0, 4)) {
    FuzzFailure("DisplayGrid changed more than the subsquare letters", text);
  }

  const bool usual = grid.text[0] <= 'R' && grid.text[1] <= 'R' && grid.text[4] <= 'X' && grid.text[5] <= 'X';
  GridSquare back;
  LatLonToGrid(lat, lon, back);
  CheckStoredSquare(back, text);
  if (usual && !(back == grid))
    FuzzFailure("the round trip through the centre changed the square", text + " -> " + back.Str());
}

// A finite long double drawn in one of three ways.
long double Coordinate(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: {  // any finite value: significand times a power of two
      const auto significand = in.ConsumeIntegral<std::uint64_t>();
      const int exponent = in.ConsumeIntegralInRange<int>(-16445, 16320);
      const long double v = std::ldexp(static_cast<long double>(significand), exponent);
      return in.ConsumeBool() ? -v : v;
    }
    case 1: {  // exact binary fractions of a degree: 72, 72.5, 10.25, ...
      const auto numerator = in.ConsumeIntegral<std::int32_t>();
      return std::ldexp(static_cast<long double>(numerator), -in.ConsumeIntegralInRange<int>(0, 24));
    }
    default: {  // a few units in the last place from a multiple of a grid step
      static const long double steps[] = {20, 10, 2, 1, 1.0L / 12, 1.0L / 24, 1.0L / 60};
      const long double step = steps[in.ConsumeIntegralInRange<int>(0, 6)];
      long double v = in.ConsumeIntegralInRange<int>(-4400, 4400) * step;
      const int ulps = in.ConsumeIntegralInRange<int>(-8, 8);
      for (int i = 0; i < (ulps < 0 ? -ulps : ulps); ++i)
        v = std::nextafter(v, ulps < 0 ? -INFINITY : INFINITY);
      return v;
    }
  }
}

void FuzzPoint(long double lat, long double lon) {
  if (!std::isfinite(lat) || !std::isfinite(lon)) return;
  GridSquare grid;
  LatLonToGrid(lat, lon, grid);
  char what[96];
  std::snprintf(what, sizeof what, "lat %.21Lg lon %.21Lg", lat, lon);
  CheckStoredSquare(grid, what);
  if (std::fabs(lat) > 90 || std::fabs(lon) > 180) return;
  if (grid.text[0] > 'S' || grid.text[1] > 'S')
    FuzzFailure("a point on the globe got a field beyond S", what);
  Degrees centreLon = 0, centreLat = 0;
  GridToLatLon(grid, centreLon, centreLat);
  // Half a subsquare, plus the 0.001-minute longitude allowance and a
  // little for the rounding of the centre.
  const long double lonReach = 2.5L / 60 + 0.001L / 60 + 1e-15L;
  const long double latReach = 1.25L / 60 + 1e-15L;
  if (std::fabs(centreLon - lon) > lonReach || std::fabs(centreLat - lat) > latReach) {
    FuzzFailure("the square does not contain the point", std::string(what) + " -> " + grid.Str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  FuzzText(in.ConsumeRandomLengthString(12));
  const long double lat = Coordinate(in);
  const long double lon = Coordinate(in);
  FuzzPoint(lat, lon);
  return 0;
}
