#include "station/station.h"

#include <cmath>
#include <csignal>
#include <cstring>
#include <string>

#include "console/console.h"
#include "coords/entry.h"
#include "coords/text.h"
#include "coords/degrees.h"
#include "station/station_file.h"

Degrees HomeLat = 0;
Degrees HomeLon = 0;
GridSquare HomeGrid = "None";
bool StationMissing = true;

namespace {

// While it lives, a write past the file size limit (ulimit -f) fails with
// EFBIG instead of raising SIGXFSZ, whose default action would end the run
// in the middle of the save; the failure is then told like any other.  The
// disposition found is put back afterwards.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    saved_ = sigaction(SIGXFSZ, &ignore, &previous_) == 0;
  }
  ~FileSizeSignalIgnored() {
    if (saved_) sigaction(SIGXFSZ, &previous_, nullptr);
  }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

 private:
  struct sigaction previous_ {};
  bool saved_ = false;
};

// The checkpoints of LoadStation.
constexpr CodeLocation LoadReadCheck = 0x0005'0001;
constexpr CodeLocation LoadCloseCheck = 0x0005'0002;
constexpr CodeLocation LoadBlankLineCheck = 0x0005'0003;
constexpr CodeLocation LoadFirstMessageCheck = 0x0005'0004;
constexpr CodeLocation LoadFirstLineEndCheck = 0x0005'0005;
constexpr CodeLocation LoadSecondMessageCheck = 0x0005'0006;
constexpr CodeLocation LoadSecondLineEndCheck = 0x0005'0007;

bool IsYes(int code) { return code == 'Y' || code == 'y'; }

int AwaitKeyCode() {
  AwaitKey();
  return ReadKeyCode();
}

// One coordinate row of the setup screen: the magnitude, the degree sign
// and the hemisphere word.
void WriteCoordinateRow(std::string_view label, Degrees value, std::string_view kind) {
  std::string row(label);
  row += FormatFixed(fabsl(value), 8, 3);
  row += DegreeSign;
  row += " ";
  row += HemisphereName(value, kind);
  WriteText(row);
  WriteLineEnd();
}

}  // namespace

void LoadStation() {
  StationFileRead result = ReadStationNumbers(HomeLat, HomeLon);
  if (result.openError == 0) {
    if (result.readError != 0) RunErrorStop(result.readError, LoadReadCheck);
    LatLonToGrid(HomeLat, HomeLon, HomeGrid);
    StationMissing = false;
    if (result.closeError != 0) RunErrorStop(result.closeError, LoadCloseCheck);
    return;
  }

  // No station file: offer the setup, or leave.  The caller leaves the
  // cursor at the start of a row, which stays empty above the messages.
  WriteLineEnd();
  CheckIo(LoadBlankLineCheck);
  BrightText();
  WriteText("You need to set up your current station location.");
  CheckIo(LoadFirstMessageCheck);
  WriteLineEnd();
  CheckIo(LoadFirstLineEndCheck);
  WriteText("Press Y to run Setup or any Other key to quit");
  CheckIo(LoadSecondMessageCheck);
  WriteLineEnd();
  CheckIo(LoadSecondLineEndCheck);
  NormalText();

  if (IsYes(AwaitKeyCode())) {
    SetupStation();
    return;
  }
  ClearScreen();
  EndProgram(0);
}

void SetupStation() {
  ClearScreen();
  MoveCursor(1, FormRow);
  WriteText("YOUR current location (in decimal form): ");
  WriteLineEnd();
  WriteCoordinateRow("Latitude:   ", HomeLat, "Lat");
  WriteCoordinateRow("Longitude:  ", HomeLon, "Lon");
  WriteText("Grid Square : ");
  WriteText(HomeGrid.View());
  WriteLineEnd();
  WriteLineEnd();
  WriteText("Do you want to change these values? ");
  WriteLineEnd();
  if (!IsYes(AwaitKeyCode())) return;

  // The form leaves NewLon alone when the user quits at the latitude, so
  // the grid square line below then shows that latitude at longitude 0.
  Degrees NewLat = 0;
  Degrees NewLon = 0;
  GridSquare NewGrid;
  ReadLatLon("Your location", NewLat, NewLon, KeepGoing);
  WriteLineEnd();
  LatLonToGrid(NewLat, NewLon, NewGrid);
  WriteText("Grid Square: ");
  BrightText();
  WriteText(NewGrid.View());
  WriteLineEnd();
  NormalText();
  WriteLineEnd();
  if (!KeepGoing) return;

  WriteText("Do you want to save these values? [Y/N] ");
  WriteLineEnd();
  if (!IsYes(AwaitKeyCode())) return;

  // The save goes through the operating system directly, not through the
  // text file channel, so a failure leaves no error pending: it is told
  // here, held on the screen until a key is pressed (the screen after it
  // would hide it at once), and the program carries on with the home point
  // it had.
  ReplaceStage stage = ReplaceStage::Done;
  int err = 0;
  {
    FileSizeSignalIgnored fileSizeSignalIgnored;
    err = SaveStationFile(StationFileContent(NewLat, NewLon), &stage);
  }
  if (err != 0) {
    // A directory that takes no new file is named as the cause, not the
    // file: TAVO.DAT itself may be writable.
    const char* where = DirectoryAtFault({err, stage}) ? "cannot create a file here: " : "";
    WriteText(std::string("Could not save ") + StationFileName + ": " + where + std::strerror(err));
    WriteLineEnd();
    WaitForKey();
    return;
  }
  HomeLat = NewLat;
  HomeLon = NewLon;
  HomeGrid = NewGrid;
  WriteText("Saved");
  WriteLineEnd();
}
