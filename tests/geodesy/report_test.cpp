// The bearing and distance report on the headless console.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "console/headless.h"
#include "tests/support/expect_exit.h"
#include "geodesy/report.h"
#include "grid/codec.h"

namespace {

// One run of the report. The fields are filled by position in the order ShowBearingDistance takes
// them, both latitudes before both longitudes, so a swapped pair still compiles.
struct ReportCase {
  const char* name;
  GridSquare from, to;
  Degrees fromLat, toLat, fromLon, toLon;  // longitudes west-positive
  const char* rows[5];                     // rows 10 to 14
};

// The centres of the squares, as the grid entry gives them.
void Centre(const char* square, Degrees& lat, Degrees& lon) { GridToLatLon(square, lon, lat); }

TEST(ShowBearingDistance, WritesTheReportRows) {
  Degrees lat1, lon1, lat2, lon2;
  Centre("FN31PR", lat1, lon1);
  Centre("JO01AA", lat2, lon2);
  // The squares are only printed here; the figures come from the degrees. That is why "None" can
  // stand in for a square, and why the last two cases give their coordinates directly.
  const ReportCase cases[] = {
      {"the worked pair",
       "FN31PR",
       "JO01AA",
       lat1,
       lat2,
       lon1,
       lon2,
       {" From grid FN31pr to grid JO01aa", "", "       Distance =  3391.918 mi,  5458.763 km",
        "   True bearing =  52.82\xF8", "Reverse bearing = 289.12\xF8"}},
      // Longitudes are west-positive: 75 W to 75 W along a meridian, north.
      {"along a meridian",
       "FN20AA",
       "FN21AA",
       40,
       41,
       75,
       75,
       {" From grid FN20aa to grid FN21aa", "", "       Distance =    68.999 mi,   111.042 km",
        "   True bearing =   0.00\xF8", "Reverse bearing = 180.00\xF8"}},
      // West-positive 10 W to 10 E at 0.01 N: eastward, so about 90 degrees.
      {"eastward",
       "None",
       "JJ00AA",
       0.01L,
       0.01L,
       -1,
       -11,
       {" From grid None to grid JJ00aa", "", "       Distance =   691.715 mi,  1113.207 km",
        "   True bearing =  90.00\xF8", "Reverse bearing = 270.00\xF8"}},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessBackend& backend = StartHeadlessConsole();
    // The report ends in a pause that takes a key, so one is queued before the call.
    backend.Type("x");
    ShowBearingDistance(c.from, c.to, c.fromLat, c.toLat, c.fromLon, c.toLon);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(backend.RowText(10 + i), c.rows[i]) << "row " << 10 + i;
    EXPECT_EQ(backend.RowText(15), "");
    EXPECT_EQ(backend.RowText(16), "Press any key to continue");
    // Samples above and below the report show that nothing was written outside rows 10 to 16.
    for (int row : {1, 9, 17, 25}) EXPECT_EQ(backend.RowText(row), "");
    // Labels normal, numbers bright, the pause normal again.
    for (int row = 12; row <= 14; ++row) {
      // Each label, with its "=" and the space after it, fills columns 1 to 18, so the figures
      // start at 19. Units and the closing \xF8 count as bright too.
      EXPECT_FALSE(backend.Bright(18, row)) << "row " << row;
      const int end = static_cast<int>(backend.RowText(row).size());
      for (int column = 19; column <= end; ++column) EXPECT_TRUE(backend.Bright(column, row));
    }
    EXPECT_FALSE(backend.Bright(1, 10));
    EXPECT_FALSE(backend.Bright(1, 16));
    EXPECT_EQ(Console.currentAttr, Console.normalAttr);
  }
}

// Pairs within millimetres of antipodal next to the poles, as the form
// gives them (key 4 with 89 59 59.9999 / 10 0 0 and -89 59 59.9999 /
// -160 0 0): the screen shows numbers, never NAN.
TEST(ShowBearingDistance, PairsNextToOppositePolesShowNumbers) {
  // About 0.00000003 degrees short of 90, roughly 3 mm from the pole.
  const Degrees form = (59.0L / 60 + 89) + 59.9999L / 3600;
  struct Case {
    Degrees fromLat, toLat, fromLon, toLon;  // longitudes west-positive
  };
  // In the second case each point is some 3.3 m from its pole, but the longitudes differ by 179.97
  // degrees. The remaining 0.03 degrees at that radius is under 2 mm from antipodal.
  const Case cases[] = {
      {form, -form, 10, -160},
      {89.99997L, -89.99997L, 0, -179.97L},
      {89.999999999L, -89.9999999999L, -10, -100},
  };
  // Any digits pass, since a bearing this close to a pole swings with tiny changes in position.
  // Letters such as NAN do not fit. The raw string leaves \xF8 for the regex engine to decode.
  const std::regex bearing(R"((   True|Reverse) bearing = [ 0-9]{3}\.[0-9]{2}\xF8)");
  // Every pair is practically pole to pole, so one distance, half a meridian, fits all the cases.
  const std::regex distance(R"(       Distance = 12429\.7[0-9]{2} mi, 20003\.7[0-9]{2} km)");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fromLat << " " << c.fromLon << " -> " << c.toLat << " " << c.toLon);
    HeadlessBackend& backend = StartHeadlessConsole();
    backend.Type("x");
    ShowBearingDistance("RR99XX", "AA00AA", c.fromLat, c.toLat, c.fromLon, c.toLon);
    EXPECT_TRUE(std::regex_match(backend.RowText(12), distance)) << backend.RowText(12);
    EXPECT_TRUE(std::regex_match(backend.RowText(13), bearing)) << backend.RowText(13);
    EXPECT_TRUE(std::regex_match(backend.RowText(14), bearing)) << backend.RowText(14);
    EXPECT_EQ(backend.ScreenText().find("NAN"), std::string::npos) << backend.ScreenText();
  }
}

TEST(ShowBearingDistance, TheFirstKeyEndsThePauseAndTheRestAreDiscarded) {
  HeadlessBackend& backend = StartHeadlessConsole();
  backend.TypeAhead("abc");
  ShowBearingDistance("FN31PR", "JO01AA", 41.7, 51.0, 72.7, 0.04L);
  // The "a" ends the pause; "b" and "c" must be gone too, or the next prompt would read them.
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(backend.RowText(16), "Press any key to continue");
}

TEST(ShowBearingDistance, APendingErrorStopsAtTheFirstCheckpoint) {
  StartHeadlessConsole();
  // Set after the console starts, so the error is already pending when the report is entered. No
  // key is queued, because the run ends with exit code 106 before the pause.
  IoErrorCode = IoInvalidNumber;
  ExpectHeadlessExit([] { ShowBearingDistance("FN31PR", "JO01AA", 41.7, 51.0, 72.7, 0.04L); }, 106,
                     "Runtime error 106 at 0004:0010.");
}

}  // namespace
