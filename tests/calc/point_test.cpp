// tavo-calc's points: every accepted form against the codec and the entry
// form's arithmetic, the extended square, and the errors with their reasons.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "calc/point.h"
#include "grid/codec.h"

namespace {

struct Accepted {
  const char* word;
  Degrees lat, lon;  // east-positive
  const char* grid;
};

// The values are written as the entry form computes them, (m/60 + d) +
// s/3600, so equality is exact: tavo-calc and tavo must get the same bits.
Degrees Dms(long double d, long double m, long double s) { return (m / 60 + d) + s / 3600; }

TEST(CalcPoint, AcceptedFormsGiveTheEntryFormsValues) {
  const Accepted cases[] = {
      {"42.5,-71.25", 42.5L, -71.25L, "FN42im"},
      {"+42.5,+71.25", 42.5L, 71.25L, "MN52pm"},
      {"42.5N,71.25W", 42.5L, -71.25L, "FN42im"},
      {"42.5n,71.25w", 42.5L, -71.25L, "FN42im"},
      {"42:30:00N,71:15:00W", Dms(42, 30, 0), -Dms(71, 15, 0), "FN42im"},
      {"42:30N,71:15W", Dms(42, 30, 0), -Dms(71, 15, 0), "FN42im"},
      {"42d30m0sN,71d15mW", Dms(42, 30, 0), -Dms(71, 15, 0), "FN42im"},
      {"42D30M0SN,71D15MW", Dms(42, 30, 0), -Dms(71, 15, 0), "FN42im"},
      {"42\xC2\xB0"
       "30\xE2\x80\xB2N,71\xC2\xB0"
       "15\xE2\x80\xB2W",
       Dms(42, 30, 0), -Dms(71, 15, 0), "FN42im"},
      {"42\xC2\xB0"
       "30'15\"N,71\xC2\xB0"
       "15'W",
       Dms(42, 30, 15), -Dms(71, 15, 0), "FN42im"},
      {"41\xC2\xB0"
       "43\xE2\x80\xB2"
       "45\xE2\x80\xB3N,72\xC2\xB0"
       "42\xE2\x80\xB2"
       "30\xE2\x80\xB3W",
       Dms(41, 43, 45), -Dms(72, 42, 30), "FN31pr"},
      {"42d30,71d15", Dms(42, 30, 0), Dms(71, 15, 0), "MN52pm"},
      {"42d30.5m,71d15m7.25s", Dms(42, 30.5L, 0), Dms(71, 15, 7.25L), "MN52pm"},
      {"-33:52:00,151:12:00", -Dms(33, 52, 0), Dms(151, 12, 0), "QF56od"},
      {"33:52:00S,151:12:00E", -Dms(33, 52, 0), Dms(151, 12, 0), "QF56od"},
      {"33d52m15sS,151d12m0sE", -Dms(33, 52, 15), Dms(151, 12, 0), "QF56od"},
      {"90,180", 90, 180, "SS00aa"},
      {"-90,-180", -90, -180, "AA00aa"},
      {"0.000001,.5", 0.000001L, 0.5L, "JJ00ga"},
  };
  for (const Accepted& c : cases) {
    CalcPoint p;
    std::string why;
    ASSERT_TRUE(ParsePoint(c.word, p, why)) << c.word << ": " << why;
    EXPECT_EQ(p.lat, c.lat) << c.word;
    EXPECT_EQ(p.lon, c.lon) << c.word;
    EXPECT_EQ(p.grid, c.grid) << c.word;
  }
}

TEST(CalcPoint, GridSquaresAreTheCodecsCentres) {
  // 6 characters: the codec's centre; 4 with TavoLL: completed with LL as
  // tavo does.
  struct Case {
    const char* word;
    const char* stored;
    const char* display;
  };
  const Case cases[] = {
      {"FN31PR", "FN31PR", "FN31pr"},
      {"fn31pr", "FN31PR", "FN31pr"},
      {"Fn31Pr", "FN31PR", "FN31pr"},
      {"FN31", "FN31LL", "FN31ll"},
      {"qf56od", "QF56OD", "QF56od"},
      {"RR99XX", "RR99XX", "RR99xx"},
      {"AA00AA", "AA00AA", "AA00aa"},
      // Letters past R and X, as tavo takes them: beyond the 180th meridian
      // or a pole, the decoded point as it is (SS00aa is what 90,180 prints).
      {"SJ00AA", "SJ00AA", "SJ00aa"},
      {"SS00aa", "SS00AA", "SS00aa"},
      {"zz99zz", "ZZ99ZZ", "ZZ99zz"},
      {"TS00", "TS00LL", "TS00ll"},
      {"FN31yz", "FN31YZ", "FN31yz"},
  };
  for (const Case& c : cases) {
    CalcPoint p;
    std::string why;
    ASSERT_TRUE(ParsePoint(c.word, p, why, SquareCompletion::TavoLL)) << c.word << ": " << why;
    Degrees westLon = 0, lat = 0;
    GridToLatLon(GridSquare(c.stored), westLon, lat);
    EXPECT_EQ(p.lat, lat) << c.word;
    EXPECT_EQ(p.lon, -westLon) << c.word;
    EXPECT_EQ(p.grid, c.display) << c.word;
  }
}

TEST(CalcPoint, FieldsAndSquaresStandForTheirCentres) {
  // A field is 20 by 10 degrees, a square 2 by 1: the centre lies 10 (1)
  // degrees east of the west edge and 5 (0.5) north of the south edge.
  struct Case {
    const char* word;
    Degrees lat, lon;  // east-positive
    const char* grid;
  };
  const Case cases[] = {
      {"FN", 45, -70, "FN"},
      {"aa", -85, -170, "AA"},
      {"RR", 85, 170, "RR"},
      {"JJ", 5, 10, "JJ"},
      {"FN31", 41.5L, -73, "FN31"},
      {"io63", 53.5L, -7, "IO63"},
      {"QF56", -33.5L, 151, "QF56"},
      {"AA00", -89.5L, -179, "AA00"},
      {"RR99", 89.5L, 179, "RR99"},
      // Letters past R, as tavo takes them, beyond a pole or the 180th
      // meridian by the same formulas.
      {"SS", 95, 190, "SS"},
      {"TS00", 90.5L, 201, "TS00"},
  };
  for (const Case& c : cases) {
    for (SquareCompletion completion : {SquareCompletion::Centre, SquareCompletion::TavoLL}) {
      // TavoLL changes 4 characters only: a field is its centre either way.
      if (completion == SquareCompletion::TavoLL && std::string_view(c.word).size() == 4) continue;
      CalcPoint p;
      std::string why;
      ASSERT_TRUE(ParsePoint(c.word, p, why, completion)) << c.word << ": " << why;
      EXPECT_EQ(p.lat, c.lat) << c.word;
      EXPECT_EQ(p.lon, c.lon) << c.word;
      EXPECT_EQ(p.grid, c.grid) << c.word;
    }
  }
  // The same square read both ways: LL's centre lies 2.5 minutes west and
  // 1.25 minutes south of the square's.
  CalcPoint centre, ll;
  std::string why;
  ASSERT_TRUE(ParsePoint("FN31", centre, why));
  ASSERT_TRUE(ParsePoint("FN31", ll, why, SquareCompletion::TavoLL));
  EXPECT_NEAR((centre.lon - ll.lon) * 60, 2.5, 1e-12);
  EXPECT_NEAR((centre.lat - ll.lat) * 60, 1.25, 1e-12);
}

TEST(CalcPoint, ExtendedSquaresAreTheCentresOfTheirTenths) {
  // FN31pr spans 72d45m to 72d40m West and 41d42.5m to 41d45m North; each
  // extended digit is a tenth: 0.5 minute of longitude, 0.25 of latitude.
  struct Case {
    const char* word;
    long double lonMinutesWest, latMinutes;
    const char* display;
  };
  const Case cases[] = {
      {"FN31pr00", 72 * 60 + 45 - 0.25L, 41 * 60 + 42.5L + 0.125L, "FN31pr00"},
      {"FN31PR99", 72 * 60 + 40 + 0.25L, 41 * 60 + 45 - 0.125L, "FN31pr99"},
      {"fn31pr47", 72 * 60 + 45 - 2.25L, 41 * 60 + 42.5L + 1.875L, "FN31pr47"},
      {"JJ00aa55", -(2.75L), 1.375L, "JJ00aa55"},
      // Subsquares Z decode by the same formulas, past the square's edges.
      {"FN31zz55", 74 * 60 - 127.75L, 41 * 60 + 62.5L + 1.375L, "FN31zz55"},
  };
  for (const Case& c : cases) {
    CalcPoint p;
    std::string why;
    ASSERT_TRUE(ParsePoint(c.word, p, why)) << c.word << ": " << why;
    EXPECT_NEAR(static_cast<double>(-p.lon * 60), static_cast<double>(c.lonMinutesWest), 1e-9) << c.word;
    EXPECT_NEAR(static_cast<double>(p.lat * 60), static_cast<double>(c.latMinutes), 1e-9) << c.word;
    EXPECT_EQ(p.grid, c.display) << c.word;
    // The extended centre lies inside its 6-character square.  A subsquare
    // letter past X lies in the next square, which is where it comes back.
    if (std::tolower(c.word[4]) > 'x') continue;
    GridSquare back;
    LatLonToGrid(p.lat, -p.lon, back);
    std::string square = std::string(c.word).substr(0, 6);
    for (char& ch : square) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(back.Str(), square) << c.word;
  }
}

TEST(CalcPoint, ErrorsNameTheWordAndTheReason) {
  struct Case {
    const char* word;
    const char* reason;
  };
  const Case cases[] = {
      // lengths and characters of squares
      {"FN3", "4, 6 or 8 characters"},
      {"FN31p", "4, 6 or 8 characters"},
      {"FN31pr4", "4, 6 or 8 characters"},
      {"FN31pr123", "4, 6 or 8 characters"},
      {"@N31pr", "1st character is not a field letter A to Z"},
      {"[N31pr", "1st character is not a field letter A to Z"},
      {"F{31", "2nd character is not a field letter"},
      {"FNx1", "3rd character is not a digit"},
      {"FN31`r", "5th character is not a subsquare letter A to Z"},
      {"FN31p1", "6th character is not a subsquare letter"},
      {"FN31pr4x", "8th character is not a digit"},
      {"F\xC3\xA9"
       "1",
       "2nd character is not a field letter"},
      // coordinates
      {"42.5", "need a comma between them"},
      {"-71.25", "need a comma between them"},
      {"42.5,", "no longitude"},
      {",71.25", "no latitude"},
      {"42.5,71.25,3", "more than one comma"},
      {"90.000001,0", "latitude beyond 90 degrees"},
      {"-91,0", "latitude beyond 90 degrees"},
      {"0,180.5", "longitude beyond 180 degrees"},
      {"89d60m,0", "minutes of 60 or more"},
      {"45:30:60,0", "seconds of 60 or more"},
      {"45,10d59m60s", "seconds of 60 or more"},
      {"-42.5N,71W", "a sign together with a hemisphere letter"},
      {"42.5N,+71W", "a sign together with a hemisphere letter"},
      {"42.5E,71W", "'E' is a longitude letter, in the latitude"},
      {"42.5N,71S", "'S' is a latitude letter, in the longitude"},
      {"42.5X,71W", "'X' is not a hemisphere letter"},
      {"N,71W", "no degrees in the latitude"},
      {"30m,71", "no degrees in the latitude"},
      {"42.5d30m,71", "a fraction is allowed only in the last number"},
      {"42m30d,71", "units out of order"},
      {"42d30m15s10,71", "a number after the seconds"},
      {"4x2,71", "unexpected 'x'"},
      {"N42.5,W71", "the hemisphere letter 'N' goes after its value, in the latitude"},
      {"42.5N,W71", "the hemisphere letter 'W' goes after its value, in the longitude"},
      {"42.5,7 1", "unexpected ' '"},
      {"", "an empty point"},
  };
  for (const Case& c : cases) {
    CalcPoint p;
    p.grid = "untouched";
    std::string why;
    EXPECT_FALSE(ParsePoint(c.word, p, why)) << c.word;
    EXPECT_EQ(why.rfind("\"" + std::string(c.word) + "\": ", 0), 0u) << c.word << " -> " << why;
    EXPECT_NE(why.find(c.reason), std::string::npos)
        << c.word << " -> " << why << " (wanted " << c.reason << ")";
    EXPECT_EQ(p.grid, "untouched") << c.word;
  }
}

TEST(CalcPoint, AnAdifGridIsASquareOnly) {
  CalcPoint p;
  std::string why;
  EXPECT_TRUE(ParseGridSquare("JO01aa", p, why));
  EXPECT_EQ(p.grid, "JO01aa");
  EXPECT_FALSE(ParseGridSquare("42.5,-71.25", p, why));
  EXPECT_TRUE(ParseGridSquare("FN", p, why));
  EXPECT_EQ(p.grid, "FN");
  EXPECT_FALSE(ParseGridSquare("FN3", p, why));
}

}  // namespace
