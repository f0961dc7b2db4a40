// The floor of tavo-calc's batch loop, for the benchmark's ratios: the
// same InverseGeodesic and LatLonToGrid, the same output columns, with the
// least parsing and formatting that gives them for the benchmark's input
// ("lat,lon lat,lon" lines of plain decimals).
//   tavo_batch_floor            the rows, as tavo-calc - writes them
//   tavo_batch_floor --exact    the rows of the exact geodesic, as tavo-calc --exact - writes them
//   tavo_batch_floor --copy     reading, splitting and writing the lines alone
// The numbers are rounded once, from the long double (llroundl); tavo-calc
// rounds the 18-digit text, which differs only where that text ends in a
// tie at the cut.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "bench/floor.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/exact.h"
#include "geodesy/inverse.h"
#include "grid/codec.h"

namespace {

constexpr long double PowersOfTen[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                       1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L};

// A plain decimal (sign, digits, point, digits), at text[i] on; the
// nearest long double to it (one rounded division of exact operands).
long double Decimal(std::string_view text, std::size_t& i) {
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::uint64_t digits = 0;
  int decimals = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
    if (point) ++decimals;
  }
  const long double value = static_cast<long double>(digits) / PowersOfTen[decimals];
  return negative ? -value : value;
}

void Grid(std::string& out, long double lat, long double lon) {
  GridSquare square;
  LatLonToGrid(lat, -lon, square);
  out += DisplayGrid(square).View();
}

}  // namespace

int main(int argc, char** argv) {
  const bool copy = argc > 1 && std::strcmp(argv[1], "--copy") == 0;
  const bool exact = argc > 1 && std::strcmp(argv[1], "--exact") == 0;
  return FloorLines([&](std::string_view text, std::string& out) {
    if (copy) {
      out += text;
      out += '\n';
      return;
    }
    std::size_t i = 0;
    const long double lat1 = Decimal(text, i);
    ++i;  // the comma
    const long double lon1 = Decimal(text, i);
    ++i;  // the blank
    const long double lat2 = Decimal(text, i);
    ++i;
    const long double lon2 = Decimal(text, i);
    long double forward, reverse, km;
    if (exact) {
      ExactGeodesic(lat1, lon1, lat2, lon2, forward, reverse, km);
    } else {
      InverseGeodesic(lat1, lon1, lat2, lon2, forward, reverse, km);
    }
    Grid(out, lat1, lon1);
    out += '\t';
    Grid(out, lat2, lon2);
    out += '\t';
    FloorFixed(out, km, 3);
    out += '\t';
    FloorFixed(out, km / KilometresPerMile, 3);
    out += '\t';
    FloorFixed(out, forward, 2);
    out += '\t';
    FloorFixed(out, reverse, 2);
    out += '\n';
  });
}
