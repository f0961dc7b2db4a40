/*
 * Computes the line between two points and writes lines and points as text. ComputeLine chooses
 * the geodesic method and fills a CalcLine; the pair writers only format what it holds, so it has
 * to run before them. The Append functions add to the end of the caller's string, which lets many
 * rows gather in one buffer. Rows and reports share the same decimal counts and so show the same
 * digits.
 */
#include "calc/output.h"

#include <cmath>

#include "coords/degrees.h"
#include "text/format.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/exact.h"
#include "geodesy/inverse.h"

namespace {

constexpr int DistanceDecimals = 3;
constexpr int BearingDecimals = 2;
constexpr int CoordinateDecimals = 6;
// The readable report's coordinate column: -180.000000 fits.
constexpr std::size_t CoordinateWidth = 11;

// Degrees, minutes and seconds to a tenth of a second, carried (59.96
// seconds become the next minute), then the hemisphere letter.
std::string FormatDMS(Degrees value, bool isLat) {
  // The letter alone carries the sign, as the digits come from the absolute value; zero gets N or
  // E.
  const char letter = isLat ? (value < 0 ? 'S' : 'N') : (value < 0 ? 'W' : 'E');
  // Rounding happens once, in whole tenths of a second (36000 to a degree), before the split, so
  // no part can reach 60. 41.714775 gives 1501732 tenths: 41 degrees, 2502 % 60 = 42 minutes, and
  // 532 left, shown as 53.2 seconds.
  const long long tenths = std::llround(std::fabs(value) * 36000.0L);
  const long long degrees = tenths / 36000;
  const long long minutes = tenths / 600 % 60;
  const long long rest = tenths % 600;
  // Two digits of minutes and of whole seconds, then the tenth.
  auto twoDigits = [](std::string& t, long long v) {
    // Holds for 0 to 99 only; minutes and whole seconds are both below 60.
    t += static_cast<char>('0' + v / 10);
    t += static_cast<char>('0' + v % 10);
  };
  std::string text = std::to_string(degrees);
  text += DegreeSignUtf8;
  twoDigits(text, minutes);
  text += '\'';
  twoDigits(text, rest / 10);
  text += '.';
  text += static_cast<char>('0' + rest % 10);
  text += "\" ";
  text += letter;
  return text;
}

}  // namespace

void ComputeLine(const CalcPoint& from, const CalcPoint& to, bool exact, CalcLine& line, bool longPath) {
  if (longPath) {
    ExactLongPath(from.lat, from.lon, to.lat, to.lon, line.forward, line.reverse, line.km);
  } else if (exact) {
    ExactGeodesic(from.lat, from.lon, to.lat, to.lon, line.forward, line.reverse, line.km);
  } else {
    // Only this branch sets bearingsInDoubt. The other two leave it as it came in, so callers
    // should pass a fresh CalcLine.
    InverseGeodesicWithDoubt(from.lat, from.lon, to.lat, to.lon, line.forward, line.reverse, line.km,
                             line.bearingsInDoubt);
  }
  line.miles = line.km / KilometresPerMile;
  line.longPath = longPath;
}

namespace {

// FormatCoordinate's text appended to out.
void AppendCoordinate(std::string& out, Degrees value) {
  // out may already hold earlier columns, so the sign test must look only at the text from here
  // on.
  const std::size_t start = out.size();
  AppendFixed(out, value, 0, CoordinateDecimals);
  // With nothing but "-", "0" and "." the value rounded to zero: "-0.000000" loses its minus,
  // "-0.000001" keeps it.
  if (out[start] == '-' && out.find_first_not_of("-0.", start) == std::string::npos) out.erase(start, 1);
}

}  // namespace

std::string FormatCoordinate(Degrees value) {
  std::string text;
  AppendCoordinate(text, value);
  return text;
}

std::string FormatDistance(long double value) { return FormatFixed(value, 0, DistanceDecimals); }

std::string FormatBearing(long double bearing) { return FormatFixed(bearing, 0, BearingDecimals); }

// The rows are written straight into out, with no text of their own.
void AppendPairRow(std::string& out, const CalcPoint& from, const CalcPoint& to, const CalcLine& line) {
  // The columns follow PairHeader's order; a change to one needs the same change to the other.
  out += from.grid;
  out += '\t';
  out += to.grid;
  out += '\t';
  AppendFixed(out, line.km, 0, DistanceDecimals);
  out += '\t';
  AppendFixed(out, line.miles, 0, DistanceDecimals);
  out += '\t';
  AppendFixed(out, line.forward, 0, BearingDecimals);
  out += '\t';
  AppendFixed(out, line.reverse, 0, BearingDecimals);
  out += '\n';
}

void AppendPointRow(std::string& out, const CalcPoint& point) {
  out += point.grid;
  out += '\t';
  AppendCoordinate(out, point.lat);
  out += '\t';
  AppendCoordinate(out, point.lon);
  out += '\n';
}

void AppendPairReport(std::string& out, const CalcPoint& from, const CalcPoint& to, const CalcLine& line) {
  out += "From " + from.grid + " to " + to.grid + (line.longPath ? ", the long path\n" : "\n");
  // The label's 17 columns and a 9-wide number end at column 26, as do the 20 and 6 of the bearing
  // lines, so the units line up. Nine characters hold 20003.931.
  out += "Distance:        " + FormatFixed(line.km, 9, DistanceDecimals) + " km  " +
         FormatFixed(line.miles, 9, DistanceDecimals) + " mi\n";
  out += "True bearing:       " + FormatFixed(line.forward, 6, BearingDecimals) +
         std::string(DegreeSignUtf8) + "\n";
  out += "Reverse bearing:    " + FormatFixed(line.reverse, 6, BearingDecimals) +
         std::string(DegreeSignUtf8) + "\n";
  if (line.bearingsInDoubt) {
    out += "Nearly antipodal: these bearings can be off by more than 1" + std::string(DegreeSignUtf8) +
           "; --exact gives the geodesic's\n";
  }
}

void AppendPointReport(std::string& out, const CalcPoint& point) {
  // The coordinates as the row gives them (no "-0.000000"), right-aligned.
  auto field = [](Degrees value) {
    const std::string text = FormatCoordinate(value);
    // The sizes are unsigned, so the comparison keeps a longer text from wrapping the subtraction
    // into a huge count. "41.500000" has 9 characters and gets 2 blanks.
    return std::string(text.size() < CoordinateWidth ? CoordinateWidth - text.size() : 0, ' ') + text;
  };
  out += "Grid square: " + point.grid + "\n";
  out += "Latitude:  " + field(point.lat) + std::string(DegreeSignUtf8) + "  " + FormatDMS(point.lat, true) +
         "\n";
  out += "Longitude: " + field(point.lon) + std::string(DegreeSignUtf8) + "  " + FormatDMS(point.lon, false) +
         "\n";
}
