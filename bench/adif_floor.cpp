// The floor of tavo-calc --adif, for the benchmark's ratio: the same
// InverseGeodesic and the same square centres (GridToLatLon), the same
// DISTANCE field in the same place (just before the record's <EOR>), with
// the least reading and formatting that gives them for the benchmark's log:
// a header ending in <EOH>, then one record per line, each with a
// 6-character MY_GRIDSQUARE and GRIDSQUARE in upper case.
//   tavo_adif_floor <LOG
// The log is read once.  Each record's tags are walked by their lengths, as
// any ADIF reader must walk them (data may hold "<"), but nothing is kept
// but the two squares, no name is compared without regard to case, and
// nothing is checked beyond what finding them needs.  The distance is
// rounded once, from the long double (llroundl); tavo-calc rounds its
// 18-digit text, which differs only where that text ends in a tie at the
// cut (the benchmark compares the two outputs).
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "bench/floor.h"
#include "geodesy/inverse.h"
#include "grid/codec.h"

namespace {

// The centre of a 6-character square, east-positive.
void Centre(std::string_view square, long double& lat, long double& lon) {
  long double west = 0;
  GridToLatLon(GridSquare(square), west, lat);
  lon = -west;
}

// One record line: its fields walked tag by tag up to the <EOR>, the
// distance put before it.
void Record(std::string_view line, std::string& out) {
  std::string_view my, to;
  std::size_t eor = std::string_view::npos;
  for (std::size_t pos = 0;;) {
    const std::size_t open = line.find('<', pos);
    if (open == std::string_view::npos) break;
    std::size_t i = open + 1;
    while (i < line.size() && line[i] != ':' && line[i] != '>') ++i;
    if (i >= line.size()) break;
    if (line[i] == '>') {  // <EOR>
      eor = open;
      break;
    }
    const std::string_view name = line.substr(open + 1, i - open - 1);
    std::size_t length = 0;
    for (++i; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
      length = length * 10 + static_cast<std::size_t>(line[i] - '0');
    while (i < line.size() && line[i] != '>') ++i;  // a type, if any
    const std::size_t data = i + 1;
    if (name == "GRIDSQUARE") {
      to = line.substr(data, length);
    } else if (name == "MY_GRIDSQUARE") {
      my = line.substr(data, length);
    }
    pos = data + length;
  }
  if (eor == std::string_view::npos || my.size() != 6 || to.size() != 6) {
    out += line;
    out += '\n';
    return;
  }
  long double lat1, lon1, lat2, lon2, forward, reverse, km;
  Centre(my, lat1, lon1);
  Centre(to, lat2, lon2);
  InverseGeodesic(lat1, lon1, lat2, lon2, forward, reverse, km);
  static std::string digits;  // km with 3 decimals
  digits.clear();
  FloorFixed(digits, km, 3);
  const std::size_t n = digits.size();
  out.append(line.substr(0, eor));
  out += "<DISTANCE:";
  if (n >= 10) out += static_cast<char>('0' + n / 10);
  out += static_cast<char>('0' + n % 10);
  out += '>';
  out += digits;
  out += ' ';
  out.append(line.substr(eor));
  out += '\n';
}

}  // namespace

int main() {
  bool header = true;  // up to the line with <EOH>, copied as it is
  return FloorLines([&header](std::string_view text, std::string& out) {
    if (header) {
      out += text;
      out += '\n';
      header = text.find("<EOH>") == std::string_view::npos;
      return;
    }
    Record(text, out);
  });
}
