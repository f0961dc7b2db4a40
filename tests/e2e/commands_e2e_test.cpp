// The menu commands and the station, end to end: the built tavo in a
// pseudo-terminal, each run in a fresh temporary current directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"

namespace fs = std::filesystem;

namespace {

// A fresh working directory, removed afterwards, optionally with a station
// file in it.
class Workplace {
 public:
  const fs::path& Dir() const { return dir_.Path(); }
  void WriteStation(const std::string& content) const { WriteFile(dir_.Path() / "TAVO.DAT", content); }
  PtyOptions Options() const {
    PtyOptions options;
    options.workDir = dir_.Path().string();
    return options;
  }

 private:
  TempDir dir_{"tavo-e2e"};
};

// The number of cells a row's text fills (RowText is UTF-8).
int Columns(const std::string& text) {
  int n = 0;
  for (char byte : text) n += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return n;
}

// Every cell of a row from a column to the end of its text is bold.
bool BoldFrom(const PtySession& tavo, int row, int column) {
  const int end = Columns(tavo.RowText(row));
  if (end < column) return false;
  for (int c = column; c <= end; ++c) {
    if (!tavo.Bold(c, row)) return false;
  }
  return true;
}

bool NotBoldUpTo(const PtySession& tavo, int row, int lastColumn) {
  for (int c = 1; c <= lastColumn; ++c) {
    if (tavo.Bold(c, row)) return false;
  }
  return true;
}

// A session at the menu, with the stored station.
class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tavo.Started());
    ASSERT_TRUE(WaitForMenuPrompt(tavo)) << tavo.ScreenText();
  }
  void QuitAtMenu() {
    ASSERT_TRUE(WaitForMenuPrompt(tavo)) << tavo.ScreenText();
    tavo.SendKeys("\x1b");
    ExitResult result = tavo.WaitExit();
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.status, 0);
  }

  Workplace place;
  PtySession tavo{TavoPath, WithStation(place.Options())};
};

}  // namespace

TEST_F(CommandTest, GridToGridReportShowsEveryRow) {
  tavo.SendKeys("3");
  ASSERT_TRUE(tavo.WaitForText(10, std::string("   Enter first") + GridPrompt)) << tavo.ScreenText();
  tavo.SendKeys("FN31PR\r");
  ASSERT_TRUE(tavo.WaitForText(12, std::string("   Enter second") + GridPrompt)) << tavo.ScreenText();
  tavo.SendKeys("JO01AA\r");
  ASSERT_TRUE(tavo.WaitForText(16, Pause)) << tavo.ScreenText();

  EXPECT_EQ(tavo.RowText(10), " From grid FN31pr to grid JO01aa");
  EXPECT_EQ(tavo.RowText(11), "");
  EXPECT_EQ(tavo.RowText(12), "       Distance =  3391.918 mi,  5458.763 km");
  EXPECT_EQ(tavo.RowText(13), "   True bearing =  52.82\u00B0");
  EXPECT_EQ(tavo.RowText(14), "Reverse bearing = 289.12\u00B0");
  EXPECT_EQ(tavo.RowText(15), "");
  EXPECT_EQ(tavo.RowText(16), Pause);
  for (int row : {1, 9, 11, 17, 25}) EXPECT_EQ(tavo.RowText(row), "") << "row " << row;
  // The labels are normal, the numbers bright, the pause normal.
  EXPECT_TRUE(NotBoldUpTo(tavo, 10, 32));
  for (int row = 12; row <= 14; ++row) {
    EXPECT_TRUE(NotBoldUpTo(tavo, row, 18)) << "row " << row;
    EXPECT_TRUE(BoldFrom(tavo, row, 19)) << "row " << row;
  }
  EXPECT_TRUE(NotBoldUpTo(tavo, 16, 25));

  // A key ends the pause and the command asks for the next pair.
  tavo.SendKeys(" ");
  ASSERT_TRUE(tavo.WaitForText(10, std::string("   Enter first") + GridPrompt)) << tavo.ScreenText();
  EXPECT_EQ(tavo.RowText(12), "");
  tavo.SendKeys("0\r");
  QuitAtMenu();
}

// A paste of 63 ones, the start of a bracketed paste and X, at a grid
// prompt, in two writes that cut the escape sequence: after its Esc (where
// the program's batches of 64 inputs cut it as well) and inside it; and a
// mouse click (an X10 report) cut the same way.  The answer is the ones
// and the X; the sequence is dropped whole.
TEST(CommandPaste, CutInsideAnEscapeSequenceGivesTheWholeAnswer) {
  const std::string prompt = std::string("   Enter first") + GridPrompt;
  const std::string ones(63, '1');
  const std::string answer = prompt + "  " + ones + "X";  // wraps onto row 11
  struct Cut {
    const char* first;
    const char* second;
  } cuts[] = {{"\x1b", "[200~X"}, {"\x1b[200", "~X"}, {"\x1b[M #", "!X"}};
  for (const Cut& cut : cuts) {
    PtySession tavo(TavoPath, WithStation());
    ASSERT_TRUE(WaitForMenu(tavo)) << tavo.ScreenText();
    tavo.SendKeys("3");
    ASSERT_TRUE(tavo.WaitForText(10, prompt)) << tavo.ScreenText();
    tavo.SendKeys(ones + cut.first);
    tavo.SendKeys(cut.second);
    EXPECT_TRUE(tavo.WaitUntil([&] { return tavo.RowText(10) + tavo.RowText(11) == answer; }))
        << "cut after \"" << cut.first + 1 << "\"\n"
        << tavo.ScreenText();
    EXPECT_EQ(tavo.ScreenText().find("200~"), std::string::npos) << tavo.ScreenText();
  }
}

// Each way out of a command's forms leads back to the title and the menu,
// and what it skips never shows.
TEST_F(CommandTest, QuitPathsReturnToTheMenu) {
  struct Step {
    int row;
    const char* text;  // waited for on the row before the keys are typed
    const char* keys;
  };
  struct Case {
    const char* what;
    const char* command;
    std::vector<Step> steps;
    const char* neverShown;
  };
  const Case cases[] = {
      {"0 at the first square: the second is never asked",
       "3",
       {{10, "   Enter first", "0\r"}},
       "Enter second"},
      {"0 at the second square: no report",
       "3",
       {{10, "   Enter first", "fn31\r"}, {12, "   Enter second", "0\r"}},
       "From grid"},
      {"zeros at Location #1 return at once", "4", {{10, "Location #1", "0\r0\r0\r"}}, "Location #2"},
      {"a second point within 0.001 degree of the equator: no report",
       "4",
       {{10, "Location #1", "41\r0\r0\r72\r0\r0\r"}, {10, "Location #2", "0\r0\r3\r"}},
       "From grid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = tavo.CountInOutput(c.neverShown);
    tavo.SendKeys(c.command);
    for (const Step& step : c.steps) {
      ASSERT_TRUE(tavo.WaitForText(step.row, step.text)) << tavo.ScreenText();
      tavo.SendKeys(step.keys);
    }
    ASSERT_TRUE(tavo.WaitForText(1, "TAVO2000")) << tavo.ScreenText();
    ASSERT_TRUE(WaitForMenuPrompt(tavo));
    EXPECT_EQ(tavo.CountInOutput(c.neverShown), before);
  }
  QuitAtMenu();
}

TEST_F(CommandTest, PointToGridShowsTheSquareOnRow22) {
  struct Case {
    const char* answers;
    const char* square;
  } cases[] = {
      {"41\r43\r45\r72\r42\r30\r", "FN31pr"},
      {"-33\r52\r12\r-151\r12\r36\r", "QF56od"},
  };
  tavo.SendKeys("5");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.square);
    ASSERT_TRUE(tavo.WaitForText(10, "Location?")) << tavo.ScreenText();
    tavo.SendKeys(c.answers);
    ASSERT_TRUE(tavo.WaitForText(24, Pause)) << tavo.ScreenText();
    EXPECT_EQ(tavo.RowText(22), std::string("Grid square: ") + c.square);
    EXPECT_TRUE(BoldFrom(tavo, 22, 1));
    EXPECT_EQ(tavo.RowText(23), "");
    EXPECT_EQ(tavo.RowText(25), "");
    tavo.SendKeys("x");
    ASSERT_TRUE(tavo.WaitForNoText(24, Pause)) << tavo.ScreenText();
  }
  ASSERT_TRUE(tavo.WaitForText(10, "Location?")) << tavo.ScreenText();
  tavo.SendKeys("0\r0\r0\r");
  QuitAtMenu();
}

TEST_F(CommandTest, GridToPointShowsMagnitudesAndHemispheres) {
  struct Case {
    const char* answer;
    const char* grid;
    const char* latitude;
    const char* longitude;
  } cases[] = {
      {"FN31PR", "FN31pr", "  41.729\u00B0  =  41\u00B0 43' 45\" North",
       "  72.708\u00B0  =  72\u00B0 42' 30\" West"},
      {"QF56OD", "QF56od", "  33.854\u00B0  =  33\u00B0 51' 15\" South",
       " 151.208\u00B0  =  151\u00B0 12' 30\" East"},
      {"FN31", "FN31ll", "  41.479\u00B0  =  41\u00B0 28' 45\" North",
       "  73.042\u00B0  =  73\u00B0  2' 30\" West"},
  };
  tavo.SendKeys("6");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ASSERT_TRUE(tavo.WaitForText(10, GridPrompt)) << tavo.ScreenText();
    tavo.SendKeys(std::string(c.answer) + "\r");
    ASSERT_TRUE(tavo.WaitForText(15, Pause)) << tavo.ScreenText();
    EXPECT_EQ(tavo.RowText(11), "");
    EXPECT_EQ(tavo.RowText(12), std::string("Grid     :   ") + c.grid);
    EXPECT_EQ(tavo.RowText(13), std::string("Latitide : ") + c.latitude);
    EXPECT_EQ(tavo.RowText(14), std::string("Longitude: ") + c.longitude);
    for (int row = 12; row <= 14; ++row) EXPECT_TRUE(BoldFrom(tavo, row, 1)) << "row " << row;
    EXPECT_TRUE(NotBoldUpTo(tavo, 15, 25));
    tavo.SendKeys("x");
    ASSERT_TRUE(tavo.WaitForNoText(15, Pause)) << tavo.ScreenText();
  }
  ASSERT_TRUE(tavo.WaitForText(10, GridPrompt)) << tavo.ScreenText();
  tavo.SendKeys("0\r");
  QuitAtMenu();
}

TEST_F(CommandTest, HomeToGridStartsFromTheStoredStation) {
  tavo.SendKeys("1");
  ASSERT_TRUE(tavo.WaitForText(10, GridPrompt)) << tavo.ScreenText();
  tavo.SendKeys("JO01AA\r");
  ASSERT_TRUE(tavo.WaitForText(16, Pause)) << tavo.ScreenText();
  // 42.5 N 71.25 W lies in FN42im.
  EXPECT_EQ(tavo.RowText(10), " From grid FN42im to grid JO01aa");
  EXPECT_EQ(tavo.RowText(12).rfind("       Distance = ", 0), 0u) << tavo.RowText(12);
  tavo.SendKeys("x");
  ASSERT_TRUE(tavo.WaitForText(10, GridPrompt)) << tavo.ScreenText();
  tavo.SendKeys("0\r");
  QuitAtMenu();
}

TEST(StationE2eTest, FirstRunSetsUpAndSavesTheStation) {
  Workplace place;
  PtySession tavo{TavoPath, place.Options()};
  ASSERT_TRUE(tavo.WaitForText(15, "Press Y to run Setup or any Other key to quit")) << tavo.ScreenText();
  EXPECT_EQ(tavo.RowText(14), "You need to set up your current station location.");
  EXPECT_TRUE(BoldFrom(tavo, 14, 1));
  tavo.SendKeys("y");
  ASSERT_TRUE(tavo.WaitForText(15, "Do you want to change these values?")) << tavo.ScreenText();
  EXPECT_EQ(tavo.RowText(10), "YOUR current location (in decimal form):");
  EXPECT_EQ(tavo.RowText(11), "Latitude:      0.000\u00B0  South");
  EXPECT_EQ(tavo.RowText(12), "Longitude:     0.000\u00B0  East");
  EXPECT_EQ(tavo.RowText(13), "Grid Square : None");
  tavo.SendKeys("y");
  ASSERT_TRUE(tavo.WaitForText(10, "Your location")) << tavo.ScreenText();
  tavo.SendKeys("42\r30\r0\r71\r15\r0\r");
  ASSERT_TRUE(tavo.WaitForText(0, "Do you want to save these values? [Y/N]")) << tavo.ScreenText();
  EXPECT_NE(tavo.ScreenText().find("Grid Square: FN42IM"), std::string::npos) << tavo.ScreenText();
  tavo.SendKeys("y");
  ASSERT_TRUE(tavo.WaitForText(0, "Saved")) << tavo.ScreenText();
  ASSERT_TRUE(WaitForMenuPrompt(tavo)) << tavo.ScreenText();
  EXPECT_EQ(ReadFile(place.Dir() / "TAVO.DAT"), "  42.500   71.250");

  // The next pass reads the new file: key 1 starts from it.
  tavo.SendKeys("1");
  ASSERT_TRUE(tavo.WaitForText(10, GridPrompt)) << tavo.ScreenText();
  tavo.SendKeys("JO01AA\r");
  ASSERT_TRUE(tavo.WaitForText(10, " From grid FN42im to grid JO01aa")) << tavo.ScreenText();
  tavo.SendKeys("x");
  ASSERT_TRUE(tavo.WaitForText(10, GridPrompt)) << tavo.ScreenText();
  tavo.SendKeys("0\r");
  ASSERT_TRUE(WaitForMenuPrompt(tavo));
  tavo.SendKeys("\x1b");
  EXPECT_EQ(tavo.WaitExit().status, 0);
}

TEST(StationE2eTest, HomeToGridWithNoStationStartsFromNone) {
  Workplace place;
  PtySession tavo{TavoPath, place.Options()};
  ASSERT_TRUE(tavo.WaitForText(15, "Press Y to run Setup")) << tavo.ScreenText();
  tavo.SendKeys("Y");
  ASSERT_TRUE(tavo.WaitForText(15, "Do you want to change these values?")) << tavo.ScreenText();
  tavo.SendKeys("n");
  ASSERT_TRUE(WaitForMenuPrompt(tavo)) << tavo.ScreenText();
  tavo.SendKeys("1");
  ASSERT_TRUE(tavo.WaitForText(10, GridPrompt)) << tavo.ScreenText();
  tavo.SendKeys("JO01AA\r");
  ASSERT_TRUE(tavo.WaitForText(10, " From grid None to grid JO01aa")) << tavo.ScreenText();
  EXPECT_FALSE(fs::exists(place.Dir() / "TAVO.DAT"));
}

TEST(StationE2eTest, DecliningTheSetupEndsTheRun) {
  Workplace place;
  PtySession tavo{TavoPath, place.Options()};
  ASSERT_TRUE(tavo.WaitForText(15, "Press Y to run Setup")) << tavo.ScreenText();
  tavo.SendKeys("n");
  ExitResult result = tavo.WaitExit();
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(tavo.ScreenText().find_first_not_of('\n'), std::string::npos) << tavo.ScreenText();
}

TEST(StationE2eTest, AFailedSaveSaysSoAndKeepsWhatWasThere) {
  // A directory holds the file's name: the station cannot be read, and a
  // save cannot replace it.
  Workplace place;
  fs::create_directory(place.Dir() / "TAVO.DAT");
  std::ofstream(place.Dir() / "TAVO.DAT" / "keep") << "kept";
  PtySession tavo{TavoPath, place.Options()};
  ASSERT_TRUE(tavo.WaitForText(15, "Press Y to run Setup")) << tavo.ScreenText();
  tavo.SendKeys("y");
  ASSERT_TRUE(tavo.WaitForText(15, "Do you want to change these values?")) << tavo.ScreenText();
  tavo.SendKeys("y");
  ASSERT_TRUE(tavo.WaitForText(10, "Your location")) << tavo.ScreenText();
  tavo.SendKeys("42\r30\r0\r71\r15\r0\r");
  ASSERT_TRUE(tavo.WaitForText(0, "Do you want to save these values? [Y/N]")) << tavo.ScreenText();
  tavo.SendKeys("y");
  // The message stays, with the pause under it, until a key is pressed.
  ASSERT_TRUE(tavo.WaitForText(0, "Press any key to continue")) << tavo.ScreenText();
  const int row = tavo.CursorRow() - 3;  // the message, a blank row, the pause, the cursor
  EXPECT_EQ(tavo.RowText(row), "Could not save TAVO.DAT: Is a directory") << tavo.ScreenText();
  EXPECT_EQ(tavo.ScreenText().find("Saved"), std::string::npos);
  EXPECT_EQ(tavo.ScreenText().find(Prompt), std::string::npos) << "the menu came without a key";
  // The program goes on: the menu follows, and no error stops it.
  tavo.SendKeys("x");
  ASSERT_TRUE(WaitForMenuPrompt(tavo)) << tavo.ScreenText();
  EXPECT_EQ(ReadFile(place.Dir() / "TAVO.DAT" / "keep"), "kept");
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(place.Dir())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1) << "a temporary file was left behind";
  tavo.SendKeys("x");
  ASSERT_TRUE(tavo.WaitForText(15, "Press Y to run Setup")) << tavo.ScreenText();
  tavo.SendKeys("n");
  EXPECT_EQ(tavo.WaitExit().status, 0);
}

TEST(StationE2eTest, AMalformedStationFileStopsWithRuntimeError106) {
  Workplace place;
  place.WriteStation("  42.5x0   71.250");
  PtySession tavo{TavoPath, place.Options()};
  ExitResult result = tavo.WaitExit();
  ASSERT_TRUE(result.ended);
  EXPECT_FALSE(result.bySignal);
  EXPECT_EQ(result.status, 106);
  EXPECT_NE(tavo.ScreenText().find("Runtime error 106 at "), std::string::npos) << tavo.ScreenText();
  std::string why;
  EXPECT_TRUE(tavo.TerminalRestored(&why)) << why;
  EXPECT_EQ(tavo.CountInOutput(Prompt), 0) << "the menu was shown";
}
