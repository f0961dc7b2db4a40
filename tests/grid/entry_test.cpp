#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/headless.h"
#include "grid/entry.h"

namespace {

const std::string kPrompt = " 4 or 6 digit grid square: [0 to quit]  ";
const std::string kError = "   *** Error in grid format ***";

// The dialogue as the menu commands run it: a cleared screen, the cursor at
// column 1, row 10.
struct Entry {
  HeadlessBackend& backend = StartHeadlessConsole();
  GridSquare grid;
  Degrees lon = -999, lat = -999;
  bool keepGoing = false;

  // Row r as it should read: text, then blanks to column 80.
  std::string Row(int row) const { return backend.Row(row); }
  static std::string Padded(const std::string& text) {
    return text + std::string(ScreenColumns - text.size(), ' ');
  }

  void Run(const std::string& keys) {
    MoveCursor(1, 10);
    backend.Type(keys);
    ReadGridSquare(grid, lon, lat, keepGoing);
  }
};

struct AcceptCase {
  const char* keys;
  const char* grid;
  long double lon, lat;
};

TEST(ReadGridSquare, AcceptsASquareAndGivesItsCentre) {
  const AcceptCase cases[] = {
      {"fn31pr\r", "FN31PR", 72 + 42.5L / 60, 41 + 43.75L / 60},
      {"FN31\r", "FN31LL", 73 + 2.5L / 60, 41 + 28.75L / 60},
      {"FN31PRXYZ\r", "FN31PR", 72 + 42.5L / 60, 41 + 43.75L / 60},  // past the sixth: dropped
      {"jj00aa\r", "JJ00AA", -2.5L / 60, 1.25L / 60},
  };
  for (const auto& c : cases) {
    Entry e;
    e.Run(c.keys);
    EXPECT_TRUE(e.keepGoing) << c.keys;
    EXPECT_EQ(e.grid.Str(), c.grid) << c.keys;
    EXPECT_NEAR(e.lon, c.lon, 1e-15L) << c.keys;
    EXPECT_NEAR(e.lat, c.lat, 1e-15L) << c.keys;
    const std::string typed(c.keys, std::string(c.keys).size() - 1);
    EXPECT_EQ(e.Row(10), Entry::Padded(kPrompt + typed)) << c.keys;
    EXPECT_EQ(e.Row(11), Entry::Padded("")) << c.keys;
    EXPECT_EQ(Console.cursorRow, 11) << c.keys;  // column 1 of the row below the answer
    EXPECT_EQ(Console.cursorColumn, 1) << c.keys;
  }
}

// Only the first character decides a quit.
TEST(ReadGridSquare, AnswerStartingWithZeroQuits) {
  for (const char* keys : {"0\r", "00\r", "0FN31\r", "0fn31pr\r"}) {
    Entry e;
    e.keepGoing = true;
    e.Run(keys);
    EXPECT_FALSE(e.keepGoing) << keys;
    EXPECT_EQ(e.grid.Str(), "") << keys;
    EXPECT_EQ(e.Row(11), Entry::Padded("")) << keys;  // no error message
  }
}

// A malformed answer, an empty line included, is answered on the next row,
// and the prompt comes again on the row after it, until a square is
// accepted or a quit ends the dialogue.
TEST(ReadGridSquare, MalformedAnswersAreAskedAgain) {
  struct Case {
    std::string keys;
    bool keepGoing;
    std::string grid;
    std::vector<std::string> rows;  // from row 10
  };
  std::vector<Case> cases;
  for (const char* bad : {"FN3A", "1N31PR", "1", " 0", "", "FN", "fn31p", "FN 31P"}) {
    cases.push_back(
        {std::string(bad) + "\rFN31PR\r", true, "FN31PR", {kPrompt + bad, kError, kPrompt + "FN31PR", ""}});
  }
  cases.push_back({"\r0\r", false, "", {kPrompt, kError, kPrompt + "0", ""}});
  cases.push_back({"FN3A\r1\r\rfn31\r",
                   true,
                   "FN31LL",
                   {kPrompt + "FN3A", kError, kPrompt + "1", kError, kPrompt, kError, kPrompt + "fn31", ""}});
  for (const Case& c : cases) {
    SCOPED_TRACE('"' + c.keys + '"');
    Entry e;
    e.keepGoing = !c.keepGoing;
    e.Run(c.keys);
    EXPECT_EQ(e.keepGoing, c.keepGoing);
    EXPECT_EQ(e.grid.Str(), c.grid);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const int row = 10 + static_cast<int>(i);
      EXPECT_EQ(e.Row(row), Entry::Padded(c.rows[i])) << "row " << row;
    }
  }
}

// The routine returns only on an accepted square or a quit.
TEST(ReadGridSquare, KeepsAskingWhileAnswersAreMalformed) {
  Entry e;
  EXPECT_THROW(e.Run("FN3A\rxx\r"), HeadlessStarved);
  EXPECT_EQ(e.Row(13), Entry::Padded(kError));
  EXPECT_EQ(e.Row(14), Entry::Padded(kPrompt));
  EXPECT_EQ(Console.cursorRow, 14);  // waiting after the prompt's two blanks
  EXPECT_EQ(Console.cursorColumn, 41);
}

// The prompt continues the caller's text on the same row.
TEST(ReadGridSquare, PromptContinuesTheCallersText) {
  Entry e;
  MoveCursor(1, 10);
  WriteText("   Enter first");
  e.backend.Type("fn31pr\r");
  ReadGridSquare(e.grid, e.lon, e.lat, e.keepGoing);
  EXPECT_EQ(e.Row(10), Entry::Padded("   Enter first" + kPrompt + "fn31pr"));
}

}  // namespace
