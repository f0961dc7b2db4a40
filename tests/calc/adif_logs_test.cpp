// Three logs shaped as logging programs write them (tests/calc/logs): a
// digital-mode log in lower case with LF line ends, a desktop logbook with a
// comment header, CRLF and ISO-8859-1 bytes, and a download that ends in a
// tag with no length.  Each comes back byte for byte apart from DISTANCE,
// and every distance written is checked against GeographicLib between the
// squares' centres (decoded here on their own): the short path within the
// envelope measured for Thomas's formulas, the long path against the search
// of tests/calc/long_path_search.h.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "adif/reader.h"
#include "calc/log_update.h"
#include "tests/calc/long_path_search.h"

namespace {

std::string Slurp(const std::string& name) {
  std::ifstream in(std::string(TAVO_TEST_LOGS) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One record's values as the test reads them.
struct Record {
  std::string grid, myGrid, antPath;
  std::vector<std::string> distances;
};

class Collect : public AdifSink {
 public:
  void Put(std::string_view bytes) override { text += bytes; }
  std::string text;
};

// The records of a log, and the log without its DISTANCE fields: each
// removed with the one blank after it when that blank ends the record's
// last field before <EOR>, so that a field put in and one that was there
// both leave the bytes around them.
bool Read(const std::string& log, std::vector<Record>& records, std::string& stripped) {
  records.clear();
  stripped.clear();
  AdifTextSource source(log);
  AdifReader reader(source, 7);
  Collect text;
  reader.SetEcho(&text);
  Record record;
  bool afterDistance = false;
  for (;;) {
    const AdifToken token = reader.Next();
    if (token == AdifToken::Fault) return false;
    std::string before = text.text;
    text.text.clear();
    if (afterDistance && token == AdifToken::Eor && before == " ") before.clear();
    stripped += before;
    afterDistance = false;
    if (token == AdifToken::End) return true;
    if (token != AdifToken::Field) {
      stripped += reader.Tag().text;
      if (token == AdifToken::Eor) {
        records.push_back(record);
        record = Record();
      }
      continue;
    }
    const std::string tag(reader.Tag().text);
    // The value for the test, the raw data through the echo.
    std::string value;
    bool truncated = false;
    reader.ReadData(value, 64, truncated);
    const std::string raw = text.text;
    text.text.clear();
    while (!value.empty() && (value.back() == ' ' || value.back() == '\r' || value.back() == '\n'))
      value.pop_back();
    const std::string_view tagName = reader.Tag().name;
    if (AdifSameName(tagName, "DISTANCE")) {
      record.distances.push_back(value);
      afterDistance = true;
      continue;
    }
    if (AdifSameName(tagName, "GRIDSQUARE")) record.grid = value;
    if (AdifSameName(tagName, "MY_GRIDSQUARE")) record.myGrid = value;
    if (AdifSameName(tagName, "ANT_PATH")) record.antPath = value;
    stripped += tag;
    stripped += raw;
  }
}

// The centre of a locator of 2, 4, 6 or 8 characters, by its cells: a
// field is 20 by 10 degrees, a square a tenth of that, a subsquare a 24th
// of a square, an extended square a tenth of a subsquare.
void Centre(const std::string& grid, double& lat, double& lon) {
  auto up = [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
  double width = 20, height = 10;
  lon = -180 + (up(grid[0]) - 'A') * width;
  lat = -90 + (up(grid[1]) - 'A') * height;
  for (std::size_t i = 2; i < grid.size(); i += 2) {
    const bool digits = i % 4 == 2;
    const double parts = digits ? 10 : 24;
    width /= parts;
    height /= parts;
    lon += (digits ? grid[i] - '0' : up(grid[i]) - 'A') * width;
    lat += (digits ? grid[i + 1] - '0' : up(grid[i + 1]) - 'A') * height;
  }
  lon += width / 2;
  lat += height / 2;
}

// Thomas's formulas against the exact geodesic up to 19,000 km: 12.8 m
// (geodesy/inverse.h), and half a metre for the 3 decimals.
constexpr double ThomasKm = 0.0128 + 0.0005;
// The long path is exact: the search's noise and the rounding.
constexpr double LongPathKm = 0.0005 + 1e-6;

struct LogCase {
  const char* file;
  long written, kept, skipped;
};

TEST(CalcAdifLogs, RoundTripAndEveryDistanceChecked) {
  const LogCase cases[] = {
      {"digital.adi", 4, 0, 2},
      {"desktop.adi", 4, 1, 1},
      {"lotw.adi", 2, 0, 1},
  };
  const GeographicLib::Geodesic& clarke = long_path_search::Clarke();
  for (const LogCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string log = Slurp(c.file);
    std::string out;
    AdifSummary summary;
    AdifFault fault;
    ASSERT_TRUE(FillDistances(log, AdifSettings(), out, summary, fault)) << AdifFaultText(fault);
    EXPECT_EQ(summary.written, c.written);
    EXPECT_EQ(summary.keptDistance, c.kept);
    EXPECT_EQ(summary.records - summary.written - summary.keptDistance, c.skipped);

    std::vector<Record> in, back;
    std::string inStripped, outStripped;
    ASSERT_TRUE(Read(log, in, inStripped));
    ASSERT_TRUE(Read(out, back, outStripped));
    EXPECT_EQ(outStripped, inStripped);
    ASSERT_EQ(back.size(), in.size());
    long checked = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
      SCOPED_TRACE("record " + std::to_string(i + 1));
      const Record& a = in[i];
      const Record& b = back[i];
      const bool given = !a.distances.empty() && !a.distances[0].empty();
      const bool computable = IsAdifLocator(a.grid) && IsAdifLocator(a.myGrid);
      if (given || !computable) {
        EXPECT_EQ(b.distances, a.distances);
        continue;
      }
      ASSERT_EQ(b.distances.size(), std::max<std::size_t>(a.distances.size(), 1));
      double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
      Centre(a.myGrid, lat1, lon1);
      Centre(a.grid, lat2, lon2);
      const double km = std::stod(b.distances[0]);
      if (a.antPath == "L") {
        const long_path_search::Found f = long_path_search::Search(lat1, lon1, lat2, lon2);
        EXPECT_NEAR(km, f.length / 1000, LongPathKm);
      } else {
        double s12 = 0;
        clarke.Inverse(lat1, lon1, lat2, lon2, s12);
        ASSERT_LT(s12, 19'000'000);
        EXPECT_NEAR(km, s12 / 1000, ThomasKm);
      }
      ++checked;
    }
    EXPECT_EQ(checked, c.written);
  }
}

}  // namespace
