#include <string>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless.h"
#include "coords/entry.h"

namespace {

const std::string NorthHint = "North latitude is positive, South is negative.  [enter zeros to quit]";
const std::string WestHint = "West longitude is positive, East is negative";

// lon before the form: a value no answer below produces.
constexpr long double OldLon = -77.125L;

struct FormCase {
  const char* name;
  const char* keys;  // every answer, each ending in Enter
  long double wantLat;
  long double wantLon;
  bool wantKeepGoing;
};

TEST(InRange, BothBoundsIncluded) {
  EXPECT_TRUE(InRange(-90, -90, 90));
  EXPECT_TRUE(InRange(90, -90, 90));
  EXPECT_TRUE(InRange(0, -90, 90));
  EXPECT_FALSE(InRange(90.0001L, -90, 90));
  EXPECT_FALSE(InRange(-90.0001L, -90, 90));
  EXPECT_FALSE(InRange(1, 2, 0));
}

TEST(ReadLatLon, AnswersGiveThePointAndTheQuitFlag) {
  const FormCase cases[] = {
      // Bounds: each field has its own inclusive range; answers outside it
      // are asked again.
      {"lowest degrees", "-90.0001\r-90\r0\r0\r-180.0001\r-180\r0\r0\r", -90, -180, true},
      {"highest degrees", "90.0001\r90\r0\r0\r180\r179.9999\r0\r0\r", 90, 179.9999L, true},
      {"minutes and seconds at their bounds",
       "10\r60\r59.9999\r60\r59.9999\r20\r-60\r-59.9999\r-60\r-59.9999\r",
       (59.9999L / 60 + 10) + 59.9999L / 3600, (-59.9999L / 60 + 20) + -59.9999L / 3600, true},
      // Only the fields are tested, never the total.
      {"total beyond the pole", "90\r30\r0\r179.9999\r59.9999\r0\r", 90.5L, 59.9999L / 60 + 179.9999L, true},
      // Negative degrees turn positive minutes and seconds negative.
      {"both turned negative", "-12\r30\r15\r-5\r0\r30\r", (-30.0L / 60 - 12) + -15.0L / 3600,
       -5 + -30.0L / 3600, true},
      {"negative minutes stay", "-12\r-30\r0\r10\r0\r0\r", -12.5L, 10, true},
      {"zero degrees, negative minutes", "0\r-30\r0\r10\r0\r0\r", -0.5L, 10, true},
      {"zero degrees, seconds stay positive", "0\r-30\r15\r10\r0\r0\r", -0.5L + 15.0L / 3600, 10, true},
      {"positive degrees, negative minutes", "12\r-30\r0\r10\r-30\r0\r", 11.5L, 9.5L, true},
      {"negative zero is not below zero", "-0\r30\r15\r10\r0\r0\r", 0.5L + 15.0L / 3600, 10, true},
      // Quitting: a latitude within 0.001 degree of zero ends the form and
      // leaves lon alone; a longitude that close quits after both are set.
      {"zeros", "0\r0\r0\r", 0, OldLon, false},
      {"3.6 seconds is the threshold", "0\r0\r3.6\r", 3.6L / 3600, OldLon, false},
      {"-3.6 seconds", "0\r0\r-3.6\r", -3.6L / 3600, OldLon, false},
      {"3.7 seconds is beyond it", "0\r0\r3.7\r10\r0\r0\r", 3.7L / 3600, 10, true},
      {"-3.7 seconds", "0\r0\r-3.7\r10\r0\r0\r", -3.7L / 3600, 10, true},
      {"longitude zeros", "51.5\r0\r0\r0\r0\r0\r", 51.5L, 0, false},
      {"longitude inside the threshold", "51.5\r0\r0\r0\r0\r-3.6\r", 51.5L, -3.6L / 3600, false},
      {"longitude beyond the threshold", "51.5\r0\r0\r0\r0\r3.7\r", 51.5L, 3.7L / 3600, true},
      // The rest of an answer line is discarded.
      {"two numbers on a line", "45 30\r0\r0\r10 20\r0\r0\r", 45, 10, true},
      // An empty line is no answer.
      {"empty lines", "\r45\r\r\r0\r0\r10\r0\r\r0\r", 45, 10, true},
      // A malformed answer is asked again, its whole line dropped.
      {"letters inside a number", "4x5\r45\r0\r0\r10\r0\r0\r", 45, 10, true},
      {"a word", "abc\r45\r0\r0\r10\r0\r0\r", 45, 10, true},
      {"a lone minus", "-\r45\r0\r0\r10\r0\r0\r", 45, 10, true},
      {"malformed, then a number on the same line", "4x5 30\r45\r0\r0\r10\r0\r0\r", 45, 10, true},
      {"malformed minutes and seconds", "45\rx\r30\r-\r15\r10\ry\r0\rz\r0\r",
       (30.0L / 60 + 45) + 15.0L / 3600, 10, true},
      {"malformed longitude", "45\r0\r0\r1o\r10\r0\r0\r", 45, 10, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessBackend& b = StartHeadlessConsole();
    b.Type(c.keys);
    Degrees lat = 1234, lon = OldLon;
    bool keepGoing = !c.wantKeepGoing;
    ReadLatLon("Location?", lat, lon, keepGoing);
    EXPECT_EQ(lat, c.wantLat);
    EXPECT_EQ(lon, c.wantLon);
    EXPECT_EQ(keepGoing, c.wantKeepGoing);
    EXPECT_EQ(IoErrorCode, 0);
    EXPECT_FALSE(KeyWaiting()) << "the form did not use every answer";
  }
}

TEST(ReadLatLon, ScreenOfTheWholeForm) {
  HeadlessBackend& b = StartHeadlessConsole();
  b.Type("41\r43\r45\r200\r72\r42\r30\r");  // 200 degrees of longitude is rejected
  Degrees lat = 0, lon = 0;
  bool keepGoing = false;
  ReadLatLon("Location?", lat, lon, keepGoing);

  const std::string want = std::string(9, '\n') + std::string(35, ' ') +
                           "Location?\n"
                           "\n"
                           "Latitude degrees: 41\n"
                           "Latitude minutes: 43\n"
                           "Latitude seconds: 45\n"
                           "\n"
                           "Longitude degrees: 200\n"
                           "Longitude degrees: 72\n"
                           "Longitude minutes: 42\n"
                           "Longitude seconds: 30" +
                           std::string(6, '\n');
  EXPECT_EQ(b.ScreenText(), want);
  // The title is bright, the prompts are not.
  for (int column = 36; column <= 44; ++column) {
    EXPECT_TRUE(b.Bright(column, 10)) << "column " << column;
  }
  EXPECT_FALSE(b.Bright(1, 12));
  EXPECT_FALSE(b.Bright(1, 19));
  // Row 25 is cleared and the cursor stands at its start.
  EXPECT_EQ(b.Row(25), std::string(80, ' '));
  EXPECT_EQ(Console.cursorColumn, 1);
  EXPECT_EQ(Console.cursorRow, 25);
  EXPECT_TRUE(keepGoing);
  EXPECT_EQ(lat, (43.0L / 60 + 41) + 45.0L / 3600);
  EXPECT_EQ(lon, (42.0L / 60 + 72) + 30.0L / 3600);
}

TEST(ReadLatLon, TitleIsCentredByItsLength) {
  const struct {
    const char* title;
    int column;
  } cases[] = {{"Home location", 34}, {"Second station", 33}, {"First point", 35}};
  for (const auto& c : cases) {
    HeadlessBackend& b = StartHeadlessConsole();
    b.Type("0\r0\r0\r");
    Degrees lat, lon = 0;
    bool keepGoing;
    ReadLatLon(c.title, lat, lon, keepGoing);
    const std::string title = c.title;
    EXPECT_EQ(b.RowText(10), std::string(static_cast<std::size_t>(c.column - 1), ' ') + title) << title;
  }
}

TEST(ReadLatLon, HintOnTheBottomRowFollowsTheField) {
  HeadlessBackend& b = StartHeadlessConsole();
  b.Type("41\r");
  Degrees lat, lon;
  bool keepGoing;
  EXPECT_THROW(ReadLatLon("Location?", lat, lon, keepGoing), HeadlessStarved);
  EXPECT_EQ(b.RowText(25), "    " + NorthHint);
  EXPECT_FALSE(b.Bright(5, 25));

  // Once the latitude is done, the longitude hint replaces it entirely.
  HeadlessBackend& b2 = StartHeadlessConsole();
  b2.Type("41\r43\r45\r");
  EXPECT_THROW(ReadLatLon("Location?", lat, lon, keepGoing), HeadlessStarved);
  EXPECT_EQ(b2.RowText(25), std::string(14, ' ') + WestHint);
  EXPECT_EQ(b2.RowText(15), "");
  EXPECT_EQ(b2.RowText(16), "Longitude degrees:");
  EXPECT_EQ(Console.cursorRow, 16);
}

// Answers that are not taken: an empty line keeps the same field waiting
// without a new prompt; a malformed answer is asked again on the next row,
// without a message.
TEST(ReadLatLon, AnswersNotTakenAskForTheSameField) {
  struct Case {
    const char* what;
    const char* keys;
    const char* rows[4];  // rows 12 to 15
    int cursorColumn, cursorRow;
  };
  const Case cases[] = {
      {"empty lines", "41\r\r\r", {"Latitude degrees: 41", "Latitude minutes:", "", ""}, 1, 15},
      {"malformed answers",
       "4x5\rabc\r-\r",
       {"Latitude degrees: 4x5", "Latitude degrees: abc", "Latitude degrees: -", "Latitude degrees:"},
       19,
       15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessBackend& b = StartHeadlessConsole();
    b.Type(c.keys);
    Degrees lat, lon;
    bool keepGoing;
    EXPECT_THROW(ReadLatLon("Location?", lat, lon, keepGoing), HeadlessStarved);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b.RowText(12 + i), c.rows[i]) << "row " << 12 + i;
    EXPECT_EQ(Console.cursorColumn, c.cursorColumn);
    EXPECT_EQ(Console.cursorRow, c.cursorRow);
    EXPECT_EQ(IoErrorCode, 0);
  }
}

// An error pending before the form silences it: every read gives 0 at once,
// so the form quits at the latitude without waiting, and the error stays
// for the caller's checkpoint.
TEST(ReadLatLon, ErrorPendingBeforeTheFormIsLeftForTheCaller) {
  StartHeadlessConsole();
  IoErrorCode = IoFileNotFound;
  Degrees lat = 5, lon = OldLon;
  bool keepGoing = true;
  ReadLatLon("Location?", lat, lon, keepGoing);
  EXPECT_EQ(lat, 0);
  EXPECT_EQ(lon, OldLon);
  EXPECT_FALSE(keepGoing);
  EXPECT_EQ(IoErrorCode, IoFileNotFound);
  IoErrorCode = 0;
}

TEST(ReadLatLon, RejectedAnswersScrollAtTheBottomRow) {
  HeadlessBackend& b = StartHeadlessConsole();
  std::string keys;
  for (int i = 0; i < 16; ++i) keys += "100\r";
  keys += "0\r0\r0\r";
  b.Type(keys);
  Degrees lat, lon = OldLon;
  bool keepGoing = true;
  ReadLatLon("Location?", lat, lon, keepGoing);

  // 16 rejected answers from row 12 reach row 27: three scrolls; the three
  // accepted answers and the line end after them scroll four more times.
  const std::string rejected = "Latitude degrees: 100";
  EXPECT_EQ(b.RowText(3), std::string(35, ' ') + "Location?");
  EXPECT_TRUE(b.Bright(36, 3));
  for (int row = 5; row <= 20; ++row) {
    if (row == 18) {
      // The answer given on the bottom row was written over the hint.
      EXPECT_EQ(b.RowText(row), rejected + NorthHint.substr(rejected.size() - 4));
    } else {
      EXPECT_EQ(b.RowText(row), rejected) << "row " << row;
    }
  }
  EXPECT_EQ(b.RowText(21), "Latitude degrees: 0");
  EXPECT_EQ(b.RowText(22), "Latitude minutes: 0");
  EXPECT_EQ(b.RowText(23), "Latitude seconds: 0");
  EXPECT_EQ(b.RowText(24), "");
  EXPECT_EQ(b.Row(25), std::string(80, ' '));
  EXPECT_EQ(Console.cursorRow, 25);
  EXPECT_EQ(lat, 0);
  EXPECT_FALSE(keepGoing);
}

}  // namespace
