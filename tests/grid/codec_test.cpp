#include <cmath>
#include <cstring>
#include <ios>
#include <iterator>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "grid/codec.h"
#include "tests/support/emulation.h"

namespace {

// A longitude or latitude as the entry form builds it from degrees, minutes
// and seconds.
Degrees FromDms(long double d, long double m, long double s) { return (m / 60 + d) + s / 3600; }

std::string Square(Degrees lat, Degrees lon) {
  GridSquare grid;
  LatLonToGrid(lat, lon, grid);
  return grid.Str();
}

// ------------------------------------------------------------ ValidateGrid

struct ValidateCase {
  const char* typed;
  const char* want;  // grid afterwards
  bool bad;
};

TEST(ValidateGrid, ChecksCompletesAndUpperCases) {
  const ValidateCase cases[] = {
      {"fn31pr", "FN31PR", false},
      {"FN31PR", "FN31PR", false},
      {"FN31", "FN31LL", false},
      {"fn31", "FN31LL", false},
      {"ZZ99ZZ", "ZZ99ZZ", false},  // letters past R, Y and Z are accepted
      {"az09yz", "AZ09YZ", false},
      {"FN3A", "FN3ALL", true},    // completed first, then rejected at position 4
      {"fn3apr", "FN3apr", true},  // letters after the bad position keep their case
      {"1N31PR", "1N31PR", true},  // digit in a letter position
      {"fN31P1", "FN31P1", true},  // digit in position 6
      {"FN 31P", "FN 31P", true},  // blank in position 3
      {"FN31P ", "FN31P ", true},
      {"-N31PR", "-N31PR", true},
      {"@N31PR", "@N31PR", true},  // the codes either side of the letters
      {"[N31PR", "[N31PR", true},
      {"`N31PR", "`N31PR", true},
      {"{N31PR", "{N31PR", true},
      {"FN/1PR", "FN/1PR", true},  // the codes either side of the digits
      {"FN3:PR", "FN3:PR", true},
      {"FN31P\x84", "FN31P\x84", true},  // code page 437 character above 127
      {"\xe1N31PR", "\xe1N31PR", true},
  };
  for (const auto& c : cases) {
    GridSquare grid(c.typed);
    bool bad = !c.bad;
    ValidateGrid(grid, bad);
    EXPECT_EQ(grid.Str(), c.want) << c.typed;
    EXPECT_EQ(bad, c.bad) << c.typed;
  }
}

// Texts of 0, 1, 2, 3 and 5 characters are malformed however valid their own
// characters are; they are neither completed nor lengthened.
TEST(ValidateGrid, RejectsEveryLengthButFourAndSix) {
  const ValidateCase cases[] = {
      {"", "", true},           {"F", "F", true},         {"fn", "FN", true}, {"fn3", "FN3", true},
      {"fn31p", "FN31P", true}, {"FN31P", "FN31P", true}, {"1", "1", true},
  };
  for (const auto& c : cases) {
    GridSquare grid(c.typed);
    bool bad = false;
    ValidateGrid(grid, bad);
    EXPECT_EQ(grid.Str(), c.want) << c.typed;
    EXPECT_TRUE(bad) << c.typed;
  }
}

// A short text in a variable that still holds the rest of an earlier valid
// square: the old characters must not make it pass.
TEST(ValidateGrid, ShortTextIgnoresWhatTheStorageHeldBefore) {
  for (int length : {0, 1, 2, 3, 5}) {
    GridSquare grid("FN31PR");
    grid.length = static_cast<std::uint8_t>(length);
    bool bad = false;
    ValidateGrid(grid, bad);
    EXPECT_TRUE(bad) << length;
    EXPECT_EQ(grid.length, length);
  }
}

// ------------------------------------------------------------ GridToLatLon

struct CentreCase {
  const char* grid;
  long double lon, lat;  // west-positive, north-positive
};

TEST(GridToLatLon, GivesTheCentreOfTheSubsquare) {
  const CentreCase cases[] = {
      {"FN31PR", 72 + 42.5L / 60, 41 + 43.75L / 60},
      {"FN31LL", 73 + 2.5L / 60, 41 + 28.75L / 60},  // not the square's centre 73, 41.5
      {"JJ00AA", -2.5L / 60, 1.25L / 60},
      {"AA00AA", 180 - 2.5L / 60, -90 + 1.25L / 60},
      {"RR99XX", -180 + 2.5L / 60, 90 - 1.25L / 60},
      {"SS00AA", -180 - 2.5L / 60, 90 + 1.25L / 60},  // letters past R decode alike
      {"ZZ99ZZ", -338 - 127.5L / 60, 169 + 63.75L / 60},
  };
  for (const auto& c : cases) {
    Degrees lon = 999, lat = 999;
    GridToLatLon(GridSquare(c.grid), lon, lat);
    EXPECT_NEAR(lon, c.lon, 1e-15L) << c.grid;
    EXPECT_NEAR(lat, c.lat, 1e-15L) << c.grid;
  }
}

// The tenths of a subsquare tile it: tenth p (q) is centred (p - 4.5) / 2
// minutes of longitude west ((q - 4.5) / 4 of latitude north) of the
// subsquare's centre, for every square of every field, at all four corners
// of the subsquare letters.
TEST(ExtendedGridToLatLon, TenthsLieAroundTheSubsquaresCentre) {
  for (char f = 'A'; f <= 'R'; ++f) {
    for (char g = 'A'; g <= 'R'; ++g) {
      for (char s = '0'; s <= '9'; s = static_cast<char>(s + 3)) {
        for (const char* sub : {"AA", "AX", "XA", "XX", "MK"}) {
          const std::string six = std::string{f, g, s, s} + sub;
          Degrees lon = 0, lat = 0;
          GridToLatLon(GridSquare(six), lon, lat);
          for (int p = 0; p <= 9; ++p) {
            for (int q = 0; q <= 9; q += 9) {
              const std::string eight = six + static_cast<char>('0' + p) + static_cast<char>('0' + q);
              Degrees tenthLon = 999, tenthLat = 999;
              ExtendedGridToLatLon(eight, tenthLon, tenthLat);
              ASSERT_NEAR(tenthLon, lon - (p - 4.5L) / 2 / 60, 1e-15L) << eight;
              ASSERT_NEAR(tenthLat, lat + (q - 4.5L) / 4 / 60, 1e-15L) << eight;
            }
          }
        }
      }
    }
  }
}

// tavo-calc's reading of a square: which decoding each length and
// completion takes, the display form, and the first fault named with the
// outputs left alone.
TEST(DecodeGridText, EachLengthItsCentreOrItsFault) {
  struct Case {
    const char* text;
    SquareCompletion completion;
    long double lon, lat;  // west-positive; when display is not empty
    const char* display;   // empty: refused
    const char* what;      // when refused
  };
  const long double prLon = 72 + 42.5L / 60, prLat = 41 + 43.75L / 60;
  const Case cases[] = {
      {"fn", SquareCompletion::Centre, 70, 45, "FN", ""},
      {"fn31", SquareCompletion::Centre, 73, 41.5L, "FN31", ""},
      {"fn31", SquareCompletion::TavoLL, 73 + 2.5L / 60, 41 + 28.75L / 60, "FN31ll", ""},
      {"FN31PR", SquareCompletion::Centre, prLon, prLat, "FN31pr", ""},
      {"fn31pr47", SquareCompletion::TavoLL, prLon + 0.25L / 60, prLat + 0.625L / 60, "FN31pr47", ""},
      {"FN3", SquareCompletion::Centre, 0, 0, "", "a grid square has 2, 4, 6 or 8 characters"},
      {"F131", SquareCompletion::Centre, 0, 0, "", "2nd character is not a field letter A to Z"},
      {"FN3a", SquareCompletion::Centre, 0, 0, "", "4th character is not a digit"},
      {"FN31p1", SquareCompletion::Centre, 0, 0, "", "6th character is not a subsquare letter A to Z"},
      {"FN31prx7", SquareCompletion::Centre, 0, 0, "", "7th character is not a digit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Degrees lon = 999, lat = 999;
    std::string display = "kept", what;
    const bool ok = DecodeGridText(c.text, c.completion, lon, lat, display, what);
    ASSERT_EQ(ok, *c.display != 0) << what;
    if (ok) {
      EXPECT_NEAR(lon, c.lon, 1e-12L);
      EXPECT_NEAR(lat, c.lat, 1e-12L);
      EXPECT_EQ(display, c.display);
    } else {
      EXPECT_EQ(what, c.what);
      EXPECT_EQ(lon, 999);
      EXPECT_EQ(lat, 999);
      EXPECT_EQ(display, "kept");
    }
  }
}

// ------------------------------------------------------------ LatLonToGrid

struct SquareCase {
  long double lat, lon;  // lon west-positive
  const char* want;
};

void ExpectSquares(const SquareCase* begin, const SquareCase* end) {
  for (const SquareCase* c = begin; c != end; ++c) {
    EXPECT_EQ(Square(c->lat, c->lon), c->want)
        << "lat " << static_cast<double>(c->lat) << " lon " << static_cast<double>(c->lon);
  }
}

TEST(LatLonToGrid, PointsAwayFromBoundaries) {
  const SquareCase cases[] = {
      {41.714L, 72.727L, "FN31PR"}, {51.51L, 0.13L, "IO91WM"},   {-33.87L, -151.21L, "QF56OD"},
      {35.68L, -139.77L, "PM95VQ"}, {-12.05L, 77.04L, "FH17LW"}, {0.25L, -0.25L, "JJ00DG"},
      {-0.25L, 0.25L, "II99UR"},    {49.99L, 79.99L, "FN09AX"},  {-89.99L, 179.99L, "AA00AA"},
      {89.99L, -179.99L, "RR99XX"},
  };
  ExpectSquares(std::begin(cases), std::end(cases));
}

// On a square or subsquare boundary the point goes to the side away from the
// prime meridian (the equator), whole degrees never dropping a unit.
TEST(LatLonToGrid, PointsOnSquareAndSubsquareBoundaries) {
  const SquareCase cases[] = {
      {41, 72, "FN31XA"},
      {-41, -72, "ME68AX"},
      {40, 72.5L, "FN30RA"},
      {0, 0.5L, "IJ90RA"},  // latitude 0 counts as North
      {0, -0.5L, "JJ00GA"},
      {-0.0L, -0.5L, "JJ00GA"},  // -0 latitude is not South
      {-41, 72, "FE38XX"},
      {41, -72, "MN61AA"},
      {0, 2, "IJ80XA"},
      {89, 1, "IR99LA"},
      {-89, -179, "RA90MX"},
      {41.6L, FromDms(72, 4, 59.97L), "FN31WO"},   // within 0.001 minute of 72d05m
      {41.6L, FromDms(72, 4, 59.93L), "FN31XO"},   // 0.0012 minute short: no allowance
      {41.6L, -FromDms(72, 4, 59.97L), "MN61BO"},  // the same in the East
      {41.6L, -FromDms(72, 4, 59.93L), "MN61AO"},
      {0, -180, "SJ00AA"},   // 180 East: field S
      {90, 0.5L, "IS90RA"},  // 90 North: field S
      {90, -180, "SS00AA"},
  };
  ExpectSquares(std::begin(cases), std::end(cases));
}

// Field boundaries in the West and the South go to the field west (south)
// of the boundary with digit 9 and letter X; at 180 West and 90 South, where
// no field lies beyond, to the field east (north) with digit 0 and letter A.
TEST(LatLonToGrid, PointsOnFieldBoundariesInTheWestAndSouth) {
  const SquareCase cases[] = {
      {0, 0, "IJ90XA"},     {41, 80, "EN91XA"},    {-20, 10.5L, "IG49RX"}, {5, 20, "HJ95XA"},
      {5, 160, "AJ95XA"},   {-10, -25, "KH29MX"},  {-80, 0.5L, "IA99RX"},  {0, 180, "AJ00AA"},
      {41, 180, "AN01AA"},  {-90, 0.5L, "IA90RA"}, {-90, 180, "AA00AA"},   {-90, -180, "SA00AA"},
      {0, -0.0L, "IJ90XA"},  // -0 longitude counts as West, like 0
  };
  ExpectSquares(std::begin(cases), std::end(cases));
}

// The allowance near a square's far edge keeps the far subsquare of that
// square instead of a letter one past it.
TEST(LatLonToGrid, AllowanceAtTheFarEdgeOfASquare) {
  const SquareCase cases[] = {
      {41, FromDms(73, 59, 59.99L), "FN31AA"},   {41, -FromDms(73, 59, 59.99L), "MN61XA"},
      {41, FromDms(179, 59, 59.99L), "AN01AA"},  {41, FromDms(19, 59, 59.99L), "IN01AA"},
      {41, -FromDms(179, 59, 59.99L), "RN91XA"},
  };
  ExpectSquares(std::begin(cases), std::end(cases));
}

// The allowance is 0.001 minute of longitude, compared exactly; latitude has
// none.
TEST(LatLonToGrid, AllowanceThreshold) {
  const long double justInside = 0.001L - 1e-6L, justOutside = 0.001L + 1e-6L;
  const SquareCase cases[] = {
      {41.6L, (4325 - justInside) / 60, "FN31WO"},
      {41.6L, (4325 - justOutside) / 60, "FN31XO"},
      {41.6L, -(4325 - justInside) / 60, "MN61BO"},
      {41.6L, -(4325 - justOutside) / 60, "MN61AO"},
      {41.6L, (4440 - justInside) / 60, "FN31AO"},  // far edge, 74 West
      {41.6L, (4440 - justOutside) / 60, "FN31AO"},
      {41.6L, (4322 - justInside) / 60, "FN31XO"},  // a minute inside a subsquare
      {41 - justInside / 60, 72.7L, "FN30PX"},      // latitude: no allowance
      {-(41 - justInside / 60), 72.7L, "FE39PA"},
  };
  ExpectSquares(std::begin(cases), std::end(cases));
}

// Points beyond a pole continue over it; then once round the globe.
TEST(LatLonToGrid, PointsBeyondThePolesAndThe180thMeridian) {
  const SquareCase cases[] = {
      {10.5L, 180.5L, "RK90SM"}, {10.5L, -180.5L, "AK00FM"}, {-90.5L, 10.5L, "RA40SL"},
      {90.5L, 10.5L, "RR49SM"},  {91, 181, "IR99LA"},  // 89 North, 1 West
      {90.5L, -170, "IR49XM"},                         // 89.5 North, 10 West
  };
  ExpectSquares(std::begin(cases), std::end(cases));
}

// Every exactly representable boundary point: longitudes on multiples of
// 15 minutes, latitudes on multiples of 7.5 minutes, over the whole globe.
// The square is checked against the point in exact integer units: the point
// lies in the subsquare, and on an edge it is the edge nearer the meridian
// (the equator), but for 180 West and 90 South.
TEST(LatLonToGrid, EveryRepresentableBoundaryPoint) {
  int failures = 0;
  for (int i = -720; i <= 720; ++i) {
    const Degrees lon = i * 0.25L;  // west-positive
    const int east = -15 * i;       // east-positive minutes
    for (int j = -720; j <= 720; ++j) {
      const Degrees lat = j * 0.125L;
      const int north = 3 * j;  // units of 2.5 minutes
      GridSquare grid;
      LatLonToGrid(lat, lon, grid);
      const char* c = grid.text;
      const int westEdge = -10800 + (c[0] - 'A') * 1200 + (c[2] - '0') * 120 + (c[4] - 'A') * 5;
      const int southEdge = -2160 + (c[1] - 'A') * 240 + (c[3] - '0') * 24 + (c[5] - 'A');
      bool ok = grid.length == 6 && c[2] >= '0' && c[2] <= '9' && c[3] >= '0' && c[3] <= '9' && c[4] >= 'A' &&
                c[4] <= 'X' && c[5] >= 'A' && c[5] <= 'X';
      ok = ok && westEdge <= east && east <= westEdge + 5 && southEdge <= north && north <= southEdge + 1;
      if (east == westEdge) ok = ok && (east > 0 || east == -10800);
      if (east == westEdge + 5) ok = ok && east <= 0;
      if (north == southEdge) ok = ok && (north >= 0 || north == -2160);
      if (north == southEdge + 1) ok = ok && north < 0;
      if (!ok && ++failures <= 10) {
        ADD_FAILURE() << "lat " << static_cast<double>(lat) << " lon " << static_cast<double>(lon) << " -> "
                      << grid.Str();
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

// Whether v * scale (+ allowance) >= b, decided exactly in long double for
// v > 0 within a few units in the last place of (b - allowance) / scale or
// b / scale.  p + e = v * scale exactly (e by a fused multiply-add) and
// D = b - p is exact (p and b within a factor 2, Sterbenz).  Without the
// allowance: e >= D.  With it: A - D >= -e, where A - D is exact when D lies
// within a factor 2 of A; outside that its rounding cannot cross -e, which is
// far below A / 2.
bool ExactlyReaches(long double v, int scale, int b, long double allowance) {
  const long double p = v * scale;
  const long double e = std::fmal(v, static_cast<long double>(scale), -p);
  const long double D = b - p;
  if (e >= D) return true;
  return allowance > 0 && allowance - D >= -e;
}

// The long doubles nearest to every subsquare boundary and to every point
// 0.001 minute short of one, and their neighbours a few units in the last
// place either side: each must get the square of the side that its exact
// value lies on.  The exact side is decided with error-free products
// (ExactlyReaches), independently of the codec's integer split; the square
// of that side is taken from a point well inside it.
TEST(LatLonToGrid, NeighboursOfBoundariesGoByTheirExactValue) {
  const long double allowance = 0.001L;
  const Degrees lat = 41.6L, lon = 72.7L;  // clear of boundaries in the other coordinate
  int failures = 0;
  auto check = [&](Degrees gotLat, Degrees gotLon, Degrees refLat, Degrees refLon) {
    if (Square(gotLat, gotLon) != Square(refLat, refLon) && ++failures <= 10) {
      ADD_FAILURE() << std::hexfloat << "lat " << gotLat << " lon " << gotLon << " -> "
                    << Square(gotLat, gotLon) << ", expected " << Square(refLat, refLon);
    }
  };
  for (int b = 5; b <= 10795; b += 5) {  // longitude boundaries, in minutes
    for (const long double target : {b / 60.0L, (b - 0.001L) / 60}) {
      for (const int sign : {1, -1}) {
        long double v = target;
        for (int step = 0; step < 4; ++step) v = std::nextafterl(v, 0);
        for (int step = 0; step < 9; ++step, v = std::nextafterl(v, 1000)) {
          const bool outer = ExactlyReaches(v, 60, b, b % 120 != 0 ? allowance : 0);
          check(lat, sign * v, lat, sign * ((outer ? b + 0.5L : b - 0.5L) / 60));
        }
      }
    }
  }
  for (int b = 1; b <= 2159; ++b) {  // latitude boundaries, in units of 2.5 minutes
    for (const int sign : {1, -1}) {
      long double v = b / 24.0L;
      for (int step = 0; step < 4; ++step) v = std::nextafterl(v, 0);
      for (int step = 0; step < 9; ++step, v = std::nextafterl(v, 1000)) {
        const bool outer = ExactlyReaches(v, 24, b, 0);
        check(sign * v, lon, sign * ((outer ? b + 0.5L : b - 0.5L) / 24), lon);
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

// Every square with field letters A to R, digits 0 to 9 and subsquare
// letters A to X comes back from the centre that GridToLatLon gives.
// Under the emulator (tests/support/emulation.h) every field and square,
// but only the subsquares of the first, middle and last letters.
TEST(RoundTrip, EverySquareComesBackFromItsCentre) {
  const std::string subsquares = UnderEmulator ? "ABKLMWX" : "ABCDEFGHIJKLMNOPQRSTUVWX";
  long failures = 0, count = 0;
  GridSquare grid("AA00AA");
  for (char f = 'A'; f <= 'R'; ++f)
    for (char g = 'A'; g <= 'R'; ++g)
      for (char s = '0'; s <= '9'; ++s)
        for (char t = '0'; t <= '9'; ++t)
          for (char x : subsquares)
            for (char y : subsquares) {
              grid.text[0] = f, grid.text[1] = g, grid.text[2] = s;
              grid.text[3] = t, grid.text[4] = x, grid.text[5] = y;
              Degrees lon, lat;
              GridToLatLon(grid, lon, lat);
              GridSquare back;
              LatLonToGrid(lat, lon, back);
              ++count;
              if (!(back == grid) && ++failures <= 10) {
                ADD_FAILURE() << grid.Str() << " -> " << back.Str();
              }
            }
  const long letters = static_cast<long>(subsquares.size());
  EXPECT_EQ(count, 18 * 18 * 10 * 10 * letters * letters);
  EXPECT_EQ(failures, 0);
}

TEST(RoundTrip, FourCharacterSquareComesBackCompleted) {
  for (const char* typed : {"FN31", "jj00", "AA00", "RR99"}) {
    GridSquare grid(typed);
    bool bad = true;
    ValidateGrid(grid, bad);
    ASSERT_FALSE(bad) << typed;
    Degrees lon, lat;
    GridToLatLon(grid, lon, lat);
    EXPECT_EQ(Square(lat, lon), grid.Str()) << typed;
    EXPECT_EQ(grid.Str().substr(4), "LL") << typed;
  }
}

// ------------------------------------------------------------ DisplayGrid

TEST(DisplayGrid, LowersTheSubsquareLetters) {
  const std::pair<const char*, const char*> cases[] = {
      {"FN31PR", "FN31pr"}, {"FN31LL", "FN31ll"}, {"None", "None"},
      {"FN31P", "FN31p"},   {"FN3", "FN3"},       {"", ""},
  };
  for (const auto& [grid, want] : cases) EXPECT_EQ(DisplayGrid(GridSquare(grid)).Str(), want) << grid;
}

}  // namespace
