/*
 * Runs LoadStation, SetupStation and ReadStationFile against a real TAVO.DAT in a temporary
 * directory, with a headless console that feeds keys and keeps the screen for checking. The code
 * under test works on globals: the home point, its grid square, StationMissing, IoErrorCode and
 * the console state. The fixture therefore resets the station before each test, and the
 * table-driven tests start a new console for each case. Keys must be queued before the call that
 * reads them, because a run that needs a key and finds none is cut short as starved. Checks cover
 * the file bytes, the globals and the screen rows.
 */
#include "station/station.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "console/console.h"
#include "console/headless.h"
#include "coords/entry.h"
#include "station/station_file.h"
#include "tests/support/headless_run.h"
#include "tests/support/station_faults.h"
#include "tests/support/temp_dir.h"

namespace {

// The saved form: latitude in 8 columns, longitude in 9. Failed or declined saves are checked
// against these exact bytes.
const std::string OldContent = "  10.000   20.000";

// Uses the program's own conversion, so a comparison with it shows which coordinates were
// converted, not that the conversion is right.
std::string SquareOf(long double lat, long double lon) {
  GridSquare grid;
  LatLonToGrid(lat, lon, grid);
  return grid.Str();
}

class StationTest : public ::testing::Test {
 protected:
  // The globals outlive a test, so each one starts from "no station". The directory is checked
  // first, so that a test which could not enter it stops before writing a TAVO.DAT elsewhere.
  void SetUp() override {
    ASSERT_TRUE(here_.Entered());
    HomeLat = 0;
    HomeLon = 0;
    HomeGrid = "None";
    StationMissing = true;
    KeepGoing = true;
    b = &StartHeadlessConsole();
  }
  // Puts the default file calls back, so that a fault injected by one test cannot reach the next.
  void TearDown() override { SetStationFileCalls(DefaultStationFileCalls()); }

  // Run LoadStation as the main loop does, with the cursor at 1, 13.
  HeadlessRun Load() {
    // Column first, then row. The row checks depend on this start: the missing-file messages land
    // on rows 14 and 15, and the ^C of a break on row 13.
    MoveCursor(1, 13);
    // The result tells apart a plain return, an exit with status and message, and a run starved of
    // keys.
    return RunHeadless(LoadStation);
  }
  // Load the old station file, then start from a fresh screen.
  void LoadOldStation() {
    // Leaves the home point at 10, 20 and StationMissing false, the state that the tests of
    // refused saves expect to find unchanged.
    WriteFile("TAVO.DAT", OldContent);
    ASSERT_TRUE(Load().Returned());
    ASSERT_EQ(HomeLat, 10);
    ASSERT_EQ(HomeLon, 20);
    b = &StartHeadlessConsole();
  }
  bool ScreenShows(const std::string& text) const { return b->ScreenText().find(text) != std::string::npos; }
  // Rows count from 1. A row of blanks counts as empty, since RowText drops trailing blanks.
  bool ScreenBlank() const {
    for (int row = 1; row <= ScreenRows; ++row)
      if (!b->RowText(row).empty()) return false;
    return true;
  }

  // The console now in use. It has to be set again at each StartHeadlessConsole, or the checks
  // would look at the earlier screen.
  HeadlessBackend* b = nullptr;
  // As a member it is built before SetUp and destroyed after TearDown, so the temporary directory
  // is current for the whole test.
  InsideTempDir here_{"tavo-station"};
};

// ---------------------------------------------------------------- reading

struct ReadCase {
  // Latitude is positive to the north and longitude positive to the west, so 71.25 is 71.25 West.
  const char* name;
  std::string content;
  long double lat, lon;
};

TEST_F(StationTest, ReadsTheTwoNumbersOfTheFile) {
  // Missing numbers read as 0 and still count as a loaded station. The literal with a leading
  // character 26 is split in two because a hex escape takes every hex digit that follows, and
  // would swallow the 42.
  const ReadCase cases[] = {
      {"as written", "  42.500   71.250", 42.5L, 71.25L},
      {"south and east", " -33.870 -151.210", -33.87L, -151.21L},
      {"two lines, later lines ignored", "42.5\r\n-71.25\r\nrubbish", 42.5L, -71.25L},
      {"bare line feeds", "42.5\n-71.25\n", 42.5L, -71.25L},
      {"rest of the second line ignored", "  42.500   71.250 more text", 42.5L, 71.25L},
      {"tabs and empty lines", "\t42.5\t\r\n\r\n\r\n   71.25", 42.5L, 71.25L},
      {"empty file", "", 0, 0},
      {"one number", "42.5", 42.5L, 0},
      {"character 26 ends the file", "42.5\x1a 71.25", 42.5L, 0},
      {"character 26 first",
       "\x1a"
       "42.5 71.25",
       0, 0},
      {"not range-checked", "123.5 -400", 123.5L, -400},
  };
  // The flag and the grid are set back in each pass, so that the checks below prove this load
  // changed them and not the one before.
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    b = &StartHeadlessConsole();
    StationMissing = true;
    HomeGrid = "None";
    WriteFile("TAVO.DAT", c.content);

    EXPECT_TRUE(Load().Returned());

    // The parsed value may differ from the literal in its last digits, hence the tolerance.
    // EXPECT_NEAR takes doubles, hence the casts.
    EXPECT_NEAR(static_cast<double>(HomeLat), static_cast<double>(c.lat), 1e-12);
    EXPECT_NEAR(static_cast<double>(HomeLon), static_cast<double>(c.lon), 1e-12);
    // Built from the loaded values, not the expected ones, so a difference in the last digit
    // cannot give another square.
    EXPECT_EQ(HomeGrid.Str(), SquareOf(HomeLat, HomeLon));
    EXPECT_FALSE(StationMissing);
    EXPECT_TRUE(ScreenBlank()) << b->ScreenText();
    EXPECT_EQ(IoErrorCode, 0);
  }
}

TEST_F(StationTest, AMalformedNumberEndsTheRunWithError106) {
  // A bad character after a number, a lone sign, a word, and a bad character at the very end. The
  // first and last show that both numbers are checked up to the blank or end that closes them.
  for (const char* content : {"42.5x 71.25", "42.5 -", "north 71.25", "  42.500   71.250x"}) {
    SCOPED_TRACE(content);
    b = &StartHeadlessConsole();
    StationMissing = true;
    WriteFile("TAVO.DAT", content);

    const HeadlessRun run = Load();

    ASSERT_TRUE(run.exit.has_value()) << run.Describe();
    EXPECT_EQ(run.exit->status, 106);
    EXPECT_EQ(run.exit->message, "Runtime error 106 at 0005:0001.");  // the checkpoint after the reads
    // The flag is cleared only once both numbers are good, so a malformed file never counts as a
    // loaded station.
    EXPECT_TRUE(StationMissing);
  }
}

// The read for other programs: the same numbers as LoadStation, no screen
// output, no pending error, and a message instead of a run-time error.
TEST_F(StationTest, ReadStationFileReadsAsTheLoadDoesAndSaysWhyItFails) {
  struct Case {
    const char* name;
    void (*make)();  // the TAVO.DAT of the case (none when nullptr)
    bool ok;
    long double lat, lon;
    const char* why;
  };
  const Case cases[] = {
      {"as written", [] { WriteFile("TAVO.DAT", "  42.500   71.250"); }, true, 42.5L, 71.25L, ""},
      {"two lines", [] { WriteFile("TAVO.DAT", "-33.87\r\n-151.21\r\nrest"); }, true, -33.87L, -151.21L, ""},
      {"empty file", [] { WriteFile("TAVO.DAT", ""); }, true, 0, 0, ""},
      {"missing", nullptr, false, 0, 0, "TAVO.DAT not found"},
      {"directory", [] { ASSERT_EQ(mkdir("TAVO.DAT", 0755), 0); }, false, 0, 0,
       "TAVO.DAT is not a regular file"},
      {"FIFO", [] { ASSERT_EQ(mkfifo("TAVO.DAT", 0644), 0); }, false, 0, 0, "TAVO.DAT is not a regular file"},
      {"malformed", [] { WriteFile("TAVO.DAT", "42.5x 71.25"); }, false, 0, 0,
       "TAVO.DAT holds a malformed number"},
      {"second number malformed", [] { WriteFile("TAVO.DAT", "42.5 -"); }, false, 0, 0,
       "TAVO.DAT holds a malformed number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case may have left a directory or a FIFO under this name, which WriteFile could
    // not simply replace.
    std::filesystem::remove_all("TAVO.DAT");
    if (c.make != nullptr) c.make();
    b = &StartHeadlessConsole();
    // No case holds 7 or 8, so a value written before a failure would show.
    Degrees lat = 7, lon = 8;  // left alone on failure
    std::string why = "unchanged";

    bool ok = ReadStationFile(lat, lon, why);

    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(lat, c.ok ? c.lat : 7);
    EXPECT_EQ(lon, c.ok ? c.lon : 8);
    // On success the message is not written at all, so the empty why of the good cases is never
    // compared.
    EXPECT_EQ(why, c.ok ? "unchanged" : c.why);
    EXPECT_EQ(IoErrorCode, 0);
    EXPECT_TRUE(ScreenBlank()) << b->ScreenText();
    EXPECT_EQ(b->presents, 0);
    EXPECT_TRUE(StationMissing) << "the program's own station is not touched";
  }
}

// ---------------------------------------------------------------- no file

// A TAVO.DAT bound to a listening-free Unix socket.
void MakeSocket() {
  // Binding creates the name in the current directory, and closing the descriptor does not remove
  // it, so the socket file stays for the load to find.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, "TAVO.DAT");
  // EXPECT and not ASSERT, so that the descriptor is closed even when the bind fails.
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

// A missing file, or one that cannot be opened as a text file: anything but
// a regular file, which the open must refuse without blocking (a FIFO with
// no writer) and without reading (a device that never ends).
TEST_F(StationTest, WithoutAFileTheTwoMessagesAskForAKey) {
  struct Case {
    const char* name;
    void (*make)();
  };
  const Case cases[] = {
      {"no TAVO.DAT", [] {}},
      {"a directory", [] { ASSERT_EQ(mkdir("TAVO.DAT", 0755), 0); }},
      {"a FIFO", [] { ASSERT_EQ(mkfifo("TAVO.DAT", 0644), 0); }},
      {"a symbolic link to /dev/zero", [] { ASSERT_EQ(symlink("/dev/zero", "TAVO.DAT"), 0); }},
      {"a symbolic link to /dev/null", [] { ASSERT_EQ(symlink("/dev/null", "TAVO.DAT"), 0); }},
      {"a socket", MakeSocket},
      {"a dangling symbolic link", [] { ASSERT_EQ(symlink("nowhere", "TAVO.DAT"), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes a symbolic link itself, never its target, so the /dev cases leave the devices alone.
    std::filesystem::remove_all("TAVO.DAT");
    c.make();
    b = &StartHeadlessConsole();
    // No key was typed, so starving here proves that the load got as far as waiting for an answer.
    EXPECT_TRUE(Load().starved);
    EXPECT_EQ(b->RowText(13), "");
    EXPECT_EQ(b->RowText(14), "You need to set up your current station location.");
    EXPECT_EQ(b->RowText(15), "Press Y to run Setup or any Other key to quit");
    EXPECT_EQ(b->RowText(16), "");
    // Checks the first character of the first message and the last of the second, which is 45
    // characters long, so both are bright from end to end.
    EXPECT_TRUE(b->Bright(1, 14));
    EXPECT_TRUE(b->Bright(45, 15));
    EXPECT_EQ(Console.currentAttr, Console.normalAttr) << "the key is awaited in the normal attribute";
    EXPECT_EQ(IoErrorCode, 0);
    EXPECT_TRUE(StationMissing);
  }
}

// A long regular file (sparse: a hole of zero bytes, which read as blanks)
// is read to its numbers, and a break during the read ends the run there.
TEST_F(StationTest, ALongFileIsReadToTheEndUnlessABreakStopsIt) {
  // 16 MiB. The numbers are written at this offset, so the load has to pass 16777216 zero bytes
  // before the first digit.
  constexpr off_t Hole = 16 << 20;
  for (bool breakRaised : {false, true}) {
    SCOPED_TRACE(breakRaised ? "break" : "no break");
    int fd = open("TAVO.DAT", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string numbers = "42.5 71.25";
    ASSERT_EQ(pwrite(fd, numbers.data(), numbers.size(), Hole), static_cast<ssize_t>(numbers.size()));
    close(fd);
    b = &StartHeadlessConsole();
    StationMissing = true;
    // The break is already pending when the load starts, so it must be noticed during the read and
    // before the numbers are taken.
    if (breakRaised) b->RaiseBreak();

    const HeadlessRun run = Load();

    if (breakRaised) {
      ASSERT_TRUE(run.exit.has_value()) << run.Describe();
      EXPECT_EQ(run.exit->status, 255);
      EXPECT_EQ(b->RowText(13), "^C");
      EXPECT_TRUE(StationMissing);
    } else {
      EXPECT_TRUE(run.Returned()) << run.Describe();
      // Exact comparison works here because 42.5 and 71.25 have exact binary values.
      EXPECT_EQ(HomeLat, 42.5L);
      EXPECT_EQ(HomeLon, 71.25L);
      EXPECT_FALSE(StationMissing);
    }
  }
}

TEST_F(StationTest, AnyKeyButYEndsTheRunOnAClearedScreen) {
  for (const char* keys : {"n", "N", "\r", "\x1b", " "}) {
    SCOPED_TRACE(keys);
    b = &StartHeadlessConsole();
    b->Type(keys);
    const HeadlessRun run = Load();
    ASSERT_TRUE(run.exit.has_value()) << run.Describe();
    EXPECT_EQ(run.exit->status, 0);
    EXPECT_TRUE(ScreenBlank()) << b->ScreenText();
  }
  // An extended key: its 0 is the answer.
  b = &StartHeadlessConsole();
  b->TypeExtended(21);  // Alt+Y
  const HeadlessRun run = Load();
  ASSERT_TRUE(run.exit.has_value()) << run.Describe();
  EXPECT_EQ(run.exit->status, 0);
}

TEST_F(StationTest, YRunsTheSetupWithTheStartingHomePoint) {
  // The first key answers the load's question, the n declines the change in the setup, and then
  // the load returns normally.
  for (const char* keys : {"yn", "Yn"}) {
    SCOPED_TRACE(keys);
    b = &StartHeadlessConsole();
    b->Type(keys);
    EXPECT_TRUE(Load().Returned());
    EXPECT_EQ(b->RowText(10), "YOUR current location (in decimal form):");
    const std::string title = "YOUR current location (in decimal form): ";
    // RowText drops the blank after the colon, so the full row is compared as well.
    EXPECT_EQ(b->Row(10).substr(0, title.size()), title);
    // A value of exactly 0 is shown as South and East; the other names need a value above 0.
    EXPECT_EQ(b->RowText(11), "Latitude:      0.000\xF8  South");
    EXPECT_EQ(b->RowText(12), "Longitude:     0.000\xF8  East");
    EXPECT_EQ(b->RowText(13), "Grid Square : None");
    EXPECT_EQ(b->RowText(14), "");
    EXPECT_EQ(b->RowText(15), "Do you want to change these values?");
    EXPECT_EQ(Console.cursorColumn, 1);
    EXPECT_EQ(Console.cursorRow, 16);
    EXPECT_TRUE(StationMissing);
    // Looking at the setup and declining must not create a file.
    EXPECT_EQ(Listing(), std::set<std::string>{});
  }
}

// ---------------------------------------------------------------- setup

TEST_F(StationTest, TheSetupShowsTheLoadedStation) {
  WriteFile("TAVO.DAT", "  42.500   71.250");
  ASSERT_TRUE(Load().Returned());
  b = &StartHeadlessConsole();
  b->Type("n");
  SetupStation();
  EXPECT_EQ(b->RowText(11), "Latitude:     42.500\xF8  North");
  EXPECT_EQ(b->RowText(12), "Longitude:    71.250\xF8  West");
  EXPECT_EQ(b->RowText(13), "Grid Square : " + SquareOf(42.5L, 71.25L));
  // A fixed value, independent of SquareOf: 71.25 West is 108.75 degrees east of the date line,
  // giving F and 4, and 42.5 North is 132.5 degrees from the South Pole, giving N and 2.
  EXPECT_EQ(SquareOf(42.5L, 71.25L).substr(0, 4), "FN42");
}

// The first run: no file, set up, save; the next load reads the new file.
TEST_F(StationTest, FirstRunSavesAndTheNextLoadReadsIt) {
  // The first y answers the load and the second accepts the change. Then come degrees, minutes and
  // seconds for each coordinate: 42 + 30/60 = 42.5 and 71 + 15/60 = 71.25. The last y saves.
  b->Type(
      "y"
      "y42\r30\r0\r71\r15\r0\ry");  // run the setup, change, the form, save
  ASSERT_TRUE(Load().Returned());

  EXPECT_EQ(ReadFile("TAVO.DAT"), "  42.500   71.250");
  EXPECT_EQ(Listing(), std::set<std::string>{"TAVO.DAT"});
  EXPECT_EQ(HomeLat, 42.5L);
  EXPECT_EQ(HomeLon, 71.25L);
  EXPECT_EQ(HomeGrid.Str(), SquareOf(42.5L, 71.25L));
  // The lines after the form, scrolled up from the bottom row.
  EXPECT_EQ(b->RowText(21), "Grid Square: " + SquareOf(42.5L, 71.25L));
  // The label and its blank take columns 1 to 13 in the normal attribute; the square itself starts
  // at column 14 and is bright.
  EXPECT_FALSE(b->Bright(1, 21));
  EXPECT_TRUE(b->Bright(14, 21));
  EXPECT_EQ(b->RowText(22), "");
  EXPECT_EQ(b->RowText(23), "Do you want to save these values? [Y/N]");
  EXPECT_EQ(b->RowText(24), "Saved");
  EXPECT_EQ(b->RowText(25), "");
  EXPECT_EQ(Console.currentAttr, Console.normalAttr);

  // The save itself leaves the station missing; the next pass loads it.
  EXPECT_TRUE(StationMissing);
  b = &StartHeadlessConsole();
  ASSERT_TRUE(Load().Returned());
  EXPECT_FALSE(StationMissing);
  EXPECT_EQ(HomeLat, 42.5L);
  EXPECT_EQ(HomeLon, 71.25L);
  EXPECT_TRUE(ScreenBlank());
}

// The keys leave out the y that accepts the change, which the test puts in front. The reload
// values are the typed ones rounded to three decimals.
struct WriteCase {
  const char* keys;  // the six fields, then the save answer
  std::string file;
  long double reloadLat, reloadLon;
};

TEST_F(StationTest, TheSavedFileHoldsBothValuesIn17Bytes) {
  // Minutes and seconds follow the sign of negative degrees: -33, 52, 12 gives -(33 + 52/60 +
  // 12/3600) = -33.870. The fields are limited one by one, not their sum, so 179.9999, 59.9999,
  // 59.9999 gives 181.01656, saved as 181.017.
  const WriteCase cases[] = {
      {"42\r30\r0\r71\r15\r0\ry", "  42.500   71.250", 42.5L, 71.25L},
      {"12.34567\r0\r0\r71\r15\r0\rY", "  12.346   71.250", 12.346L, 71.25L},
      {"-33\r52\r12\r-151\r12\r36\ry", " -33.870 -151.210", -33.87L, -151.21L},
      {"90\r30\r0\r179.9999\r59.9999\r59.9999\ry", "  90.500  181.017", 90.5L, 181.017L},
      {"-90\r-59.9999\r-59.9999\r-180\r-59.9999\r-59.9999\ry", " -91.017 -181.017", -91.017L, -181.017L},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.keys);
    b = &StartHeadlessConsole();
    StationMissing = false;
    b->Type(std::string("y") + c.keys);
    SetupStation();
    EXPECT_EQ(ReadFile("TAVO.DAT"), c.file);
    // 8 columns for the latitude and 9 for the longitude. Even the widest longitude, -181.017,
    // takes only 8, so a blank always parts the two numbers for the next load.
    EXPECT_EQ(ReadFile("TAVO.DAT").size(), 17u);
    EXPECT_TRUE(ScreenShows("Saved"));

    // The next load gets the rounded values.
    b = &StartHeadlessConsole();
    ASSERT_TRUE(Load().Returned());
    EXPECT_NEAR(static_cast<double>(HomeLat), static_cast<double>(c.reloadLat), 1e-12);
    EXPECT_NEAR(static_cast<double>(HomeLon), static_cast<double>(c.reloadLon), 1e-12);
  }
}

TEST_F(StationTest, ASaveKeepsTheFullPrecisionInMemory) {
  b->Type("y12.34567\r0\r0\r71\r15\r0\ry");
  SetupStation();
  EXPECT_EQ(ReadFile("TAVO.DAT"), "  12.346   71.250");
  // Only the file is rounded. With zero minutes and seconds nothing is added to the degrees, so
  // the value equals the literal exactly.
  EXPECT_EQ(HomeLat, 12.34567L);
  EXPECT_EQ(HomeGrid.Str(), SquareOf(12.34567L, 71.25L));
}

// Declining, quitting in the form, or a longitude at the prime meridian:
// nothing is saved and the home point stays.
TEST_F(StationTest, NothingChangesUnlessTheUserSaves) {
  struct Case {
    const char* name;
    const char* keys;
    bool thenExtendedKey;
    bool asksToSave;
  };
  // The form also quits close to zero: the longitude 0, 0, 3 is 3/3600, about 0.0008 degree, and
  // still counts as the prime meridian. The save question then never appears.
  const Case cases[] = {
      {"change declined", "n", false, false},
      {"zeros at the latitude", "y0\r0\r0\r", false, false},
      {"longitude at the prime meridian", "y42\r30\r0\r0\r0\r3\r", false, false},
      {"save declined", "y42\r30\r0\r71\r15\r0\rn", false, true},
      {"save declined with an extended key", "y42\r30\r0\r71\r15\r0\r", true, true},
  };
  // Loaded once for all cases, since none of them may change the home point or the file.
  LoadOldStation();
  const std::string oldGrid = HomeGrid.Str();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    b = &StartHeadlessConsole();
    b->Type(c.keys);
    if (c.thenExtendedKey) b->TypeExtended(21);  // Alt+Y: its 0 is the answer

    SetupStation();

    EXPECT_EQ(ScreenShows("Do you want to save these values? [Y/N]"), c.asksToSave);
    EXPECT_FALSE(ScreenShows("Saved"));
    EXPECT_EQ(Listing(), std::set<std::string>{"TAVO.DAT"});
    EXPECT_EQ(ReadFile("TAVO.DAT"), OldContent);
    EXPECT_EQ(HomeLat, 10);
    EXPECT_EQ(HomeLon, 20);
    EXPECT_EQ(HomeGrid.Str(), oldGrid);
    EXPECT_FALSE(StationMissing);
  }
}

// Quitting at the latitude asks no longitude; the grid square line shows
// the latitude typed at longitude 0.
TEST_F(StationTest, QuittingAtTheLatitudeShowsItsSquareAtLongitudeZero) {
  struct Case {
    const char* keys;
    long double lat;  // as the form computes it
  };
  // Each latitude is zero or about 0.0008 degree from it, near enough to quit the form. The sign
  // must survive, as it decides on which side of the equator the square lies.
  const Case cases[] = {
      {"y0\r0\r0\r", 0},
      {"y0\r0\r3\r", 3 / 3600.0L},
      {"y0\r0\r-3\r", -3 / 3600.0L},
      {"y0\r-0.05\r0\r", -0.05L / 60},
  };
  LoadOldStation();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    b = &StartHeadlessConsole();
    b->Type(c.keys);
    SetupStation();
    EXPECT_EQ(b->RowText(23), "Grid Square: " + SquareOf(c.lat, 0)) << b->ScreenText();
    // The longitude prompt must not appear at all; the longitude 0 in the square is not a typed
    // value.
    EXPECT_FALSE(ScreenShows("Longitude degrees"));
    EXPECT_EQ(ReadFile("TAVO.DAT"), OldContent);
    EXPECT_EQ(HomeLat, 10);
    EXPECT_EQ(HomeLon, 20);
  }
}

// ---------------------------------------------------------------- failed saves

// The message of a failed save stays on the screen, with the pause under
// it, until a key is pressed.
void ExpectFailureHeld(const HeadlessBackend& b, const std::string& message) {
  // The question stands two rows higher than after a successful save, because the blank row and
  // the pause line scroll the screen further.
  EXPECT_EQ(b.RowText(21), "Do you want to save these values? [Y/N]") << b.ScreenText();
  EXPECT_EQ(b.RowText(22), message);
  EXPECT_EQ(b.RowText(23), "");
  EXPECT_EQ(b.RowText(24), "Press any key to continue");
  EXPECT_EQ(b.RowText(25), "");
  EXPECT_EQ(Console.cursorRow, 25);
}

TEST_F(StationTest, AFailedSaveSaysSoWaitsForAKeyAndKeepsEverything) {
  LoadOldStation();
  const std::string oldGrid = HomeGrid.Str();
  for (const StationFault& f : StationFaults) {
    SCOPED_TRACE(f.name);
    // Faults laid to the directory get an extra phrase, so the user can tell them from trouble
    // with the file itself.
    const std::string message = std::string("Could not save TAVO.DAT: ") +
                                (f.directoryAtFault ? "cannot create a file here: " : "") +
                                std::strerror(f.wantErr);
    // The fault has to hold for both runs below, the one left waiting and the one that gets its
    // key.
    InjectStationFault(f);
    // Without a key after the save answer the setup is left waiting.
    b = &StartHeadlessConsole();
    b->Type("y42\r30\r0\r71\r15\r0\ry");
    // Called directly and not through RunHeadless, so the exception for missing keys arrives here.
    EXPECT_THROW(SetupStation(), HeadlessStarved);
    ExpectFailureHeld(*b, message);

    b = &StartHeadlessConsole();
    // The final x is the key that ends the pause; SetupStation then returns and the message is
    // still on the screen.
    b->Type("y42\r30\r0\r71\r15\r0\ryx");
    SetupStation();
    ExpectFailureHeld(*b, message);
    EXPECT_FALSE(ScreenShows("Saved"));
    EXPECT_EQ(IoErrorCode, 0);
    // No other name may remain, so a failed save must also clear away any file it made on the way.
    EXPECT_EQ(Listing(), std::set<std::string>{"TAVO.DAT"});
    EXPECT_EQ(ReadFile("TAVO.DAT"), OldContent);
    // The home point changes only with a successful save, so memory and file keep agreeing.
    EXPECT_EQ(HomeLat, 10);
    EXPECT_EQ(HomeLon, 20);
    EXPECT_EQ(HomeGrid.Str(), oldGrid);
  }
}

// Real failures, no fakes: after the load, TAVO.DAT became a directory with
// something in it, or read-only.  The program goes on.
TEST_F(StationTest, ASaveThatCannotReplaceTheFileFailsAndTheRunGoesOn) {
  struct Case {
    const char* name;
    void (*spoil)();
    const char* why;  // nullptr: whatever the rename says
  };
  const Case cases[] = {
      {"directory",
       [] {
         // A rename cannot put a file in place of a directory. The system's wording is left open,
         // so only the start of the message is checked for this case.
         std::remove("TAVO.DAT");
         ASSERT_EQ(mkdir("TAVO.DAT", 0755), 0);
         WriteFile("TAVO.DAT/keep", "x");
       },
       nullptr},
      {"read-only file", [] { ASSERT_EQ(chmod("TAVO.DAT", 0444), 0); }, "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("TAVO.DAT");
    LoadOldStation();
    // Spoiled only after the load, which needs a readable regular file.
    c.spoil();
    b->Type("y42\r30\r0\r71\r15\r0\ryx");

    SetupStation();

    const std::string prefix = "Could not save TAVO.DAT: ";
    // A search that may match only at position 0, so it tests that the row starts with the prefix.
    EXPECT_EQ(b->RowText(22).rfind(prefix, 0), 0u) << b->ScreenText();
    if (c.why != nullptr) {
      EXPECT_EQ(b->RowText(22), prefix + c.why);
    }
    EXPECT_EQ(b->RowText(24), "Press any key to continue");
    EXPECT_FALSE(ScreenShows("Saved"));
    EXPECT_EQ(IoErrorCode, 0);
    EXPECT_EQ(Listing(), std::set<std::string>{"TAVO.DAT"});
    EXPECT_EQ(HomeLat, 10);
    // Shows that the console still takes output after the failure.
    WriteText("still writing");
    EXPECT_TRUE(ScreenShows("still writing"));
  }
  // Only the last case, the read-only file, leaves something to read here; its bytes must be the
  // old ones.
  EXPECT_EQ(ReadFile("TAVO.DAT"), OldContent);
}

}  // namespace
