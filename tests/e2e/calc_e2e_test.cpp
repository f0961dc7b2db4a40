// tavo and tavo-calc give the same numbers: the same points typed into
// tavo's menu commands in a pseudo-terminal and given to tavo-calc on its
// command line, the screens' numbers against tavo-calc's columns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"
#include "tests/support/calc_run.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// tavo-calc's tab-separated columns for the arguments, run in dir, with
// --ll: a 4-character square read as tavo's screens read it.
std::vector<std::string> CalcColumns(const fs::path& dir, const std::string& arguments) {
  const CalcRun run = RunCalc(dir, "--tsv --ll " + arguments);
  EXPECT_EQ(run.status, 0) << arguments << ": " << run.err;
  std::vector<std::string> columns;
  std::stringstream in(run.out.substr(0, run.out.find('\n')));
  std::string c;
  while (std::getline(in, c, '\t')) columns.push_back(c);
  return columns;
}

// A number of a screen row, in the columns given, without its blanks.
std::string Field(const std::string& row, std::size_t from, std::size_t length) {
  std::string text = row.substr(from - 1, length);
  return text.substr(text.find_first_not_of(' '));
}

// tavo-calc's 6 decimals of a coordinate's magnitude, rounded to the 3 of
// tavo's key 6 screen.
std::string ThreeDecimals(const std::string& value) {
  char text[32];
  std::snprintf(text, sizeof text, "%8.3f", std::fabs(std::strtod(value.c_str(), nullptr)));
  return text;
}

class SameNumbers : public ::testing::Test {
 protected:
  // tavo and tavo-calc --home both find the station 42.5 North, 71.25 West.
  SameNumbers() {
    PtyOptions options;
    options.workDir = dir_.string();
    tavo_ = std::make_unique<PtySession>(TavoPath, WithStation(options));
  }
  ~SameNumbers() override { tavo_.reset(); }

  // The report on the screen against tavo-calc's pair columns.
  void ExpectReportMatches(const std::string& arguments) {
    PtySession& tavo = *tavo_;
    ASSERT_TRUE(tavo.WaitForText(16, Pause)) << tavo.ScreenText();
    const std::vector<std::string> c = CalcColumns(dir_, arguments);
    ASSERT_EQ(c.size(), 6u) << arguments;
    EXPECT_EQ(tavo.RowText(10), " From grid " + c[0] + " to grid " + c[1]) << arguments;
    const std::string distance = tavo.RowText(12);
    EXPECT_EQ(Field(distance, 19, 9), c[3]) << arguments << ": " << distance;
    EXPECT_EQ(Field(distance, 33, 9), c[2]) << arguments << ": " << distance;
    EXPECT_EQ(Field(tavo.RowText(13), 19, 6), c[4]) << arguments;
    EXPECT_EQ(Field(tavo.RowText(14), 19, 6), c[5]) << arguments;
    tavo.SendKeys("x");
    ASSERT_TRUE(tavo.WaitForNoText(16, Pause)) << tavo.ScreenText();
  }

  void QuitAtMenu() {
    ASSERT_TRUE(WaitForMenu(*tavo_)) << tavo_->ScreenText();
    tavo_->SendKeys("\x1b");
    EXPECT_TRUE(tavo_->WaitExit().ended);
  }

  TempDir temp_{"tavo-calc-e2e"};
  const fs::path& dir_ = temp_.Path();
  std::unique_ptr<PtySession> tavo_;
};

TEST_F(SameNumbers, GridToGridAndHomeToGrid) {
  PtySession& tavo = *tavo_;
  ASSERT_TRUE(WaitForMenu(*tavo_)) << tavo.ScreenText();
  // Squares of 4 and 6 characters, a line over the North Pole, one close
  // to antipodal, one across the 180th meridian; squares with letters past
  // R and X, which lie beyond the 180th meridian or a pole: SJ00AA is
  // AJ00AA once round the globe.
  const char* pairs[][2] = {{"FN31PR", "JO01AA"}, {"fn31", "QF56OD"},   {"FN31PR", "ON31PR"},
                            {"FN20AA", "OE69XX"}, {"QM11AB", "AN09XW"}, {"AJ00AA", "SJ00AA"},
                            {"FN31PR", "SR09ZZ"}, {"ZA00AA", "FN31"}};
  tavo.SendKeys("3");
  for (const auto& pair : pairs) {
    SCOPED_TRACE(std::string(pair[0]) + " " + pair[1]);
    ASSERT_TRUE(tavo.WaitForText(10, "   Enter first")) << tavo.ScreenText();
    tavo.SendKeys(std::string(pair[0]) + "\r");
    ASSERT_TRUE(tavo.WaitForText(12, "   Enter second")) << tavo.ScreenText();
    tavo.SendKeys(std::string(pair[1]) + "\r");
    ExpectReportMatches(std::string(pair[0]) + " " + pair[1]);
  }
  ASSERT_TRUE(tavo.WaitForText(10, "   Enter first")) << tavo.ScreenText();
  tavo.SendKeys("0\r");
  ASSERT_TRUE(WaitForMenu(*tavo_));

  // Key 1 from the station in TAVO.DAT, tavo-calc --home in the same place.
  tavo.SendKeys("1");
  for (const char* square : {"JO01AA", "QF56OD"}) {
    ASSERT_TRUE(tavo.WaitForText(10, GridPrompt)) << tavo.ScreenText();
    tavo.SendKeys(std::string(square) + "\r");
    ExpectReportMatches(std::string("--home ") + square);
  }
  ASSERT_TRUE(tavo.WaitForText(10, GridPrompt)) << tavo.ScreenText();
  tavo.SendKeys("0\r");
  QuitAtMenu();
}

TEST_F(SameNumbers, PointToPointInDegreesMinutesAndSeconds) {
  PtySession& tavo = *tavo_;
  ASSERT_TRUE(WaitForMenu(*tavo_)) << tavo.ScreenText();
  // tavo's answers (north and WEST positive) and the same points for
  // tavo-calc (hemisphere letters, or ISO signs: east positive).
  struct Case {
    const char* keys1;
    const char* keys2;
    const char* points;
  };
  const Case cases[] = {
      {"41\r43\r45\r72\r42\r30\r", "51\r1\r15\r0\r-2\r-30\r", "41:43:45N,72:42:30W 51d1m15sN,0d2m30sE"},
      {"-33\r52\r12\r-151\r12\r36\r", "42.5\r0\r0\r71.25\r0\r0\r", "33:52:12S,151:12:36E 42.5,-71.25"},
      {"40\r0\r0\r1\r0\r0\r", "-39.9\r0\r0\r179.1\r0\r0\r", "40N,1W -39.9,-179.1"},
      {"12\r30.5\r0\r-100\r0\r59.25\r", "-5\r5\r5\r5\r5\r5\r", "12d30.5mN,100d0m59.25sE -5:5:5,-5:5:5"},
  };
  tavo.SendKeys("4");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    ASSERT_TRUE(tavo.WaitForText(10, "Location #1")) << tavo.ScreenText();
    tavo.SendKeys(c.keys1);
    ASSERT_TRUE(tavo.WaitForText(10, "Location #2")) << tavo.ScreenText();
    tavo.SendKeys(c.keys2);
    ExpectReportMatches(c.points);
  }
  ASSERT_TRUE(tavo.WaitForText(10, "Location #1")) << tavo.ScreenText();
  tavo.SendKeys("0\r0\r0\r");
  QuitAtMenu();
}

TEST_F(SameNumbers, ConversionsOfKeys5And6) {
  PtySession& tavo = *tavo_;
  ASSERT_TRUE(WaitForMenu(*tavo_)) << tavo.ScreenText();
  struct ToGrid {
    const char* keys;
    const char* point;
  };
  const ToGrid toGrid[] = {{"41\r43\r45\r72\r42\r30\r", "41:43:45N,72:42:30W"},
                           {"-33\r52\r12\r-151\r12\r36\r", "-33:52:12,151:12:36"},
                           {"41\r0\r0\r72\r0\r0\r", "41,-72"}};
  tavo.SendKeys("5");
  for (const ToGrid& c : toGrid) {
    SCOPED_TRACE(c.point);
    ASSERT_TRUE(tavo.WaitForText(10, "Location?")) << tavo.ScreenText();
    tavo.SendKeys(c.keys);
    ASSERT_TRUE(tavo.WaitForText(24, Pause)) << tavo.ScreenText();
    const std::vector<std::string> columns = CalcColumns(dir_, c.point);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(tavo.RowText(22), "Grid square: " + columns[0]);
    tavo.SendKeys("x");
    ASSERT_TRUE(tavo.WaitForNoText(24, Pause)) << tavo.ScreenText();
  }
  ASSERT_TRUE(tavo.WaitForText(10, "Location?")) << tavo.ScreenText();
  tavo.SendKeys("0\r0\r0\r");
  ASSERT_TRUE(WaitForMenu(*tavo_));

  tavo.SendKeys("6");
  for (const char* square : {"FN31PR", "QF56OD", "FN31", "AA00AA"}) {
    SCOPED_TRACE(square);
    ASSERT_TRUE(tavo.WaitForText(10, GridPrompt)) << tavo.ScreenText();
    tavo.SendKeys(std::string(square) + "\r");
    ASSERT_TRUE(tavo.WaitForText(15, Pause)) << tavo.ScreenText();
    const std::vector<std::string> columns = CalcColumns(dir_, square);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(tavo.RowText(12), "Grid     :   " + columns[0]);
    EXPECT_EQ(tavo.RowText(13).substr(0, 19), "Latitide : " + ThreeDecimals(columns[1]));
    EXPECT_EQ(tavo.RowText(14).substr(0, 19), "Longitude: " + ThreeDecimals(columns[2]));
    // The hemisphere words against tavo-calc's signs (east positive).
    EXPECT_NE(tavo.RowText(13).find(columns[1][0] == '-' ? " South" : " North"), std::string::npos);
    EXPECT_NE(tavo.RowText(14).find(columns[2][0] == '-' ? " West" : " East"), std::string::npos);
    tavo.SendKeys("x");
    ASSERT_TRUE(tavo.WaitForNoText(15, Pause)) << tavo.ScreenText();
  }
  ASSERT_TRUE(tavo.WaitForText(10, GridPrompt)) << tavo.ScreenText();
  tavo.SendKeys("0\r");
  QuitAtMenu();
}

}  // namespace
