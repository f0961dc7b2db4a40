// tavo-calc's rows and reports: the numbers of tavo's own report screen for
// the same points, the exact geodesic against GeographicLib called directly,
// and the texts of the readable reports.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "calc/point.h"
#include "calc/output.h"
#include "console/headless.h"
#include "geodesy/report.h"
#include "grid/codec.h"
#include "tests/support/clarke_reference.h"

namespace {

// tavo's reading of a square: 4 characters completed with LL.
CalcPoint Point(const char* word, SquareCompletion completion = SquareCompletion::TavoLL) {
  CalcPoint p;
  std::string why;
  EXPECT_TRUE(ParsePoint(word, p, why, completion)) << why;
  return p;
}

std::vector<std::string> Fields(const std::string& row) {
  std::vector<std::string> fields;
  std::stringstream in(row.substr(0, row.size() - 1));
  std::string f;
  while (std::getline(in, f, '\t')) fields.push_back(f);
  return fields;
}

// The number in columns from .. from + length - 1 of a report row, trimmed.
std::string Number(const std::string& row, std::size_t from, std::size_t length) {
  std::string text = row.substr(from - 1, length);
  return text.substr(text.find_first_not_of(' '));
}

TEST(CalcRow, PairsShowTheNumbersOfTavosReport) {
  // Grids, decimal and DMS points, a 4-character square, a bearing that
  // rounds up to 360.00, one across the 180th meridian, one near the
  // antipode and one over a pole.
  const char* pairs[][2] = {
      {"FN31PR", "JO01AA"},
      {"FN31", "jo62"},
      {"42.5,-71.25", "-33.87,151.21"},
      {"40:00:00N,75:00:00W", "41d0m0sN,75d0m0sW"},
      {"40,170", "41,-170"},
      {"0,0.5", "50,0.4999"},
      {"40,1", "-39.9,-179.1"},
      {"FN31pr", "ON31pr"},
      {"-33.925,18.425", "-34.6,-58.375"},
  };
  for (const auto& pair : pairs) {
    SCOPED_TRACE(std::string(pair[0]) + " " + pair[1]);
    const CalcPoint from = Point(pair[0]), to = Point(pair[1]);
    CalcLine line;
    ComputeLine(from, to, false, line);
    std::string row;
    AppendPairRow(row, from, to, line);
    ASSERT_EQ(row.back(), '\n');
    const std::vector<std::string> f = Fields(row);
    ASSERT_EQ(f.size(), 6u) << row;

    // tavo's report, with its west-positive longitudes and its grids.
    GridSquare fromGrid, toGrid;
    LatLonToGrid(from.lat, -from.lon, fromGrid);
    LatLonToGrid(to.lat, -to.lon, toGrid);
    HeadlessBackend& backend = StartHeadlessConsole();
    backend.Type("x");
    ShowBearingDistance(fromGrid, toGrid, from.lat, to.lat, -from.lon, -to.lon);
    EXPECT_EQ(backend.RowText(10), " From grid " + f[0] + " to grid " + f[1]);
    const std::string distance = backend.RowText(12);
    // Miles in columns 19 to 27, " mi, ", kilometres in 33 to 41.
    EXPECT_EQ(Number(distance, 19, 9), f[3]);
    EXPECT_EQ(Number(distance, 33, 9), f[2]);
    EXPECT_EQ(Number(backend.RowText(13), 19, 6), f[4]);
    EXPECT_EQ(Number(backend.RowText(14), 19, 6), f[5]);
  }
}

TEST(CalcRow, PointRowsAndTheirRounding) {
  struct Case {
    const char* word;
    const char* row;
    SquareCompletion completion = SquareCompletion::TavoLL;
  };
  const Case cases[] = {
      {"FN31pr", "FN31pr\t41.729167\t-72.708333\n"},
      {"QF56od", "QF56od\t-33.854167\t151.208333\n"},
      {"FN31", "FN31ll\t41.479167\t-73.041667\n"},
      {"FN31", "FN31\t41.500000\t-73.000000\n", SquareCompletion::Centre},
      {"fn", "FN\t45.000000\t-70.000000\n", SquareCompletion::Centre},
      {"FN31pr47", "FN31pr47\t41.739583\t-72.712500\n"},
      // A value that rounds to zero has no minus sign.
      {"-0.0000001,-0.0000004", "II99xx\t0.000000\t0.000000\n"},
      {"-0.0000005,0.0000005", "JI09ax\t-0.000001\t0.000001\n"},
  };
  for (const Case& c : cases) {
    std::string row;
    AppendPointRow(row, Point(c.word, c.completion));
    EXPECT_EQ(row, c.row) << c.word;
  }
}

TEST(CalcRow, ABearingJustBelow360ShowsAs360) {
  CalcPoint p;
  p.grid = "X";
  CalcLine line;
  line.forward = 359.996L;
  line.reverse = 359.994L;
  std::string row;
  AppendPairRow(row, p, p, line);
  EXPECT_EQ(row, "X\tX\t0.000\t0.000\t360.00\t359.99\n");
}

TEST(CalcExact, AgreesWithGeographicLibCalledDirectly) {
  const GeographicLib::Geodesic& clarke = ReferenceClarke();
  // Ordinary lines, the near-antipodal case where Thomas is indicative
  // only, a meridian, the equator and a pole.
  const double cases[][4] = {
      {41.7291666667, -72.7083333333, 51.0208333333, 0.0416666667},
      {40, 1, -39.9, -179.1},
      {40, -75, 41, -75},
      {0, 10, 0, 20},
      {90, 0, 41, -72},
      {-33.87, 151.21, 51.5, -0.13},
  };
  for (const auto& c : cases) {
    double s12, azi1, azi2;
    clarke.Inverse(c[0], c[1], c[2], c[3], s12, azi1, azi2);
    CalcPoint from, to;
    from.lat = c[0];
    from.lon = c[1];
    to.lat = c[2];
    to.lon = c[3];
    CalcLine line;
    ComputeLine(from, to, true, line);
    const double forward = std::fmod(azi1 + 360, 360), reverse = std::fmod(azi2 + 540, 360);
    EXPECT_NEAR(static_cast<double>(line.km), s12 / 1000, 1e-9) << c[0] << "," << c[1];
    EXPECT_NEAR(static_cast<double>(line.forward), forward, 1e-9) << c[0] << "," << c[1];
    EXPECT_NEAR(static_cast<double>(line.reverse), reverse, 1e-9) << c[0] << "," << c[1];
    EXPECT_NEAR(static_cast<double>(line.miles), s12 / 1609.344, 1e-9);
    EXPECT_GE(line.forward, 0);
    EXPECT_LT(line.forward, 360);
    EXPECT_GE(line.reverse, 0);
    EXPECT_LT(line.reverse, 360);
  }
  // Coincident points: no direction, the convention of the default.
  CalcPoint same = Point("FN31pr");
  CalcLine none;
  ComputeLine(same, same, true, none);
  EXPECT_EQ(none.km, 0);
  EXPECT_EQ(none.forward, 0);
  EXPECT_EQ(none.reverse, 0);
  // Near the antipode the exact line differs from Thomas's by kilometres.
  CalcPoint a = Point("40,1"), b = Point("-39.9,-179.1");
  CalcLine thomas, exact;
  ComputeLine(a, b, false, thomas);
  ComputeLine(a, b, true, exact);
  EXPECT_GT(std::fabs(thomas.km - exact.km), 5);
}

TEST(CalcReport, ReadableTexts) {
  const CalcPoint from = Point("FN31PR"), to = Point("JO01AA");
  CalcLine line;
  ComputeLine(from, to, false, line);
  std::string text;
  AppendPairReport(text, from, to, line);
  EXPECT_EQ(text,
            "From FN31pr to JO01aa\n"
            "Distance:         5458.763 km   3391.918 mi\n"
            "True bearing:        52.82\xC2\xB0\n"
            "Reverse bearing:    289.12\xC2\xB0\n");
  text.clear();
  AppendPointReport(text, Point("QF56od"));
  EXPECT_EQ(text,
            "Grid square: QF56od\n"
            "Latitude:   -33.854167\xC2\xB0  33\xC2\xB0"
            "51'15.0\" S\n"
            "Longitude:  151.208333\xC2\xB0  151\xC2\xB0"
            "12'30.0\" E\n");
  // A coordinate that rounds to zero shows no minus sign, as in the row.
  struct Zero {
    const char *word, *lat, *lon;
  };
  const Zero zeros[] = {
      {"-0.0000001,-0.0000001", "Latitude:     0.000000\xC2\xB0", "Longitude:    0.000000\xC2\xB0"},
      {"-0.0000005,0.0000005", "Latitude:    -0.000001\xC2\xB0", "Longitude:    0.000001\xC2\xB0"},
      {"0.0000004,-180", "Latitude:     0.000000\xC2\xB0", "Longitude: -180.000000\xC2\xB0"},
  };
  for (const Zero& z : zeros) {
    text.clear();
    AppendPointReport(text, Point(z.word));
    EXPECT_NE(text.find(std::string(z.lat) + "  "), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(z.lon) + "  "), std::string::npos) << text;
  }
  // Seconds that round to 60 carry into the minutes.
  text.clear();
  AppendPointReport(text, Point("10:29:59.99,-20:59:59.96"));
  EXPECT_NE(text.find("10\xC2\xB0"
                      "30'00.0\" N"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("21\xC2\xB0"
                      "00'00.0\" W"),
            std::string::npos)
      << text;
}

// Where Thomas's bearings can be more than 1 degree off, the readable report
// says so in a last line; the exact geodesic's and the rows never do.
TEST(CalcReport, NearlyAntipodalBearingsAreFlagged) {
  const std::string note =
      "Nearly antipodal: these bearings can be off by more than 1\xC2\xB0; --exact gives the geodesic's\n";
  struct Case {
    const char *from, *to;
    bool exact, flagged;
  };
  const Case cases[] = {
      {"JJ00AA", "RI99RX", false, true},  // 270.00 and 90.00 against 72.94 and 287.06
      {"JJ00AA", "RI99RX", true, false},  {"40,1", "-39.9,-179.1", false, true},
      {"0,0", "0,180", false, true},      {"JJ00AA", "RI99AA", false, false},  // 19,880 km, within 0.3 degree
      {"FN31PR", "JO01AA", false, false}, {"JR09AX", "JA00AA", false, false},  // next to opposite poles
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " " << c.to << (c.exact ? " exact" : ""));
    const CalcPoint from = Point(c.from), to = Point(c.to);
    CalcLine line;
    ComputeLine(from, to, c.exact, line);
    std::string report, row;
    AppendPairReport(report, from, to, line);
    AppendPairRow(row, from, to, line);
    const std::size_t at = report.find(note);
    EXPECT_EQ(at != std::string::npos, c.flagged) << report;
    if (c.flagged) {
      EXPECT_EQ(at + note.size(), report.size()) << "the note is the last line";
    }
    EXPECT_EQ(std::count(row.begin(), row.end(), '\n'), 1);
    EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 5);
  }
}

}  // namespace
