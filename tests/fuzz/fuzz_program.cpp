// The whole program on the headless console, driven by arbitrary keys.
//
// Input: the first byte chooses the start (no station data file, or one of
// a few well-formed ones, poles and the 180th meridian among them); the
// rest are keys, a byte 0 making the next byte an extended key's scan code
// and Ctrl-C (byte 3) a Ctrl-Break.  Then MainMenu runs.
//
// Properties:
//   * the program never crashes (the sanitizers watch it) and never shows
//     "nan" or "inf", in any case, anywhere on the screen, not even inside
//     a longer word; only the echo of what the user typed may show them
//     (the console marks those cells, ConsoleModel::typed); the cursor
//     stays on the 80x25 screen; both are checked after every write
//     (CheckScreen);
//   * it always ends: when the keys run out, a way-out sequence follows,
//     which from any point of the program leads to its end:
//       Esc        clears a half-typed line; ends the run at the menu or at
//                  the setup offer; answers a pause or a yes/no question;
//       0 Enter x3 quits a grid square form at once, and a latitude or
//                  longitude form in at most two rounds (the first may
//                  finish the latitude that the keys began);
//       Esc        ends the run at the menu that the quit returns to.
//     It is typed a bounded number of times; a program still waiting
//     after that hangs, and the target aborts;
//   * the run ends with exit status 0 (Esc, a declined setup) or 255
//     (Ctrl-Break); no other status (a run-time error stop) is expected,
//     since what the keys can write to the station data file is always
//     well-formed.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/menu.h"
#include "console/console.h"
#include "console/headless.h"
#include "coords/entry.h"
#include "station/station.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/headless_run.h"

namespace {

// The headless backend, checking the screen each time it is shown.  Its
// keys come from the script below, one at a time as the program looks for
// them, where Ctrl-C (character 3) is a Ctrl-Break at that moment.
class CheckedBackend : public HeadlessBackend {
 public:
  std::vector<KeyEntry> script;
  std::size_t next = 0;

  void Present(const ConsoleModel& m) override {
    HeadlessBackend::Present(m);
    CheckScreen(m);
  }
  void FetchKeys(ConsoleModel& m, bool wait) override {
    if (!ModelKeyQueued(m) && !BreakRaised() && next < script.size()) {
      const KeyEntry key = script[next++];
      if (key.ch == 3 && key.scan == 0) {
        RaiseBreak();
      } else {
        ModelPushKey(m, key);
      }
    }
    // Nothing typed through the base class: it only reports a wait that no
    // key or break answers (HeadlessStarved).
    HeadlessBackend::FetchKeys(m, wait);
  }
};

constexpr const char* WayOut =
    "\x1b"
    "0\r0\r0\r"
    "\x1b";
constexpr int WayOutRounds = 16;

// Station data files the run may start with (17 bytes, as the setup writes).
constexpr const char* StationFiles[] = {
    "  42.500   71.250", " -33.870 -151.210", "   0.000    0.000", "  90.000  180.000",
    " -90.000 -180.000", "  91.017  181.017", " -91.017 -181.017",
};
constexpr int StationFileCount = sizeof StationFiles / sizeof StationFiles[0];

// The keys of the input: every byte is a key, "n" and "N" as well.
void TypedKeys(std::vector<KeyEntry>& script, const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size) {
      script.push_back(KeyEntry{0, data[++i]});
    } else {
      script.push_back(KeyEntry{data[i], 0});
    }
  }
}

void ResetProgramState() {
  HomeLat = 0;
  HomeLon = 0;
  HomeGrid = "None";
  StationMissing = true;
  KeepGoing = true;
  Lat1 = Lon1 = Lat2 = Lon2 = 0;
  Grid1 = GridSquare();
  Grid2 = GridSquare();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  EnterPrivateDirectory(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  unlink("TAVO.DAT");
  const int start = data[0] % (StationFileCount + 1);
  if (start > 0) WriteStationFile(StationFiles[start - 1], 17);
  ResetProgramState();

  StartHeadlessConsole();
  static CheckedBackend console;
  console = CheckedBackend();
  ConsoleStartUp(console);
  TypedKeys(console.script, data + 1, size - 1);
  for (int round = 0; round < WayOutRounds; ++round) {
    for (const char* c = WayOut; *c != 0; ++c)
      console.script.push_back(KeyEntry{static_cast<std::uint8_t>(*c), 0});
  }

  const HeadlessRun run = RunHeadless(MainMenu);
  if (run.starved) FuzzFailure("the program still waits for keys after the way out");
  if (!run.exit) FuzzFailure("MainMenu returned");
  CheckScreen(Console);
  if (run.exit->status != 0 && run.exit->status != 255) {
    FuzzFailure("the run ended with an unexpected exit status", run.Describe());
  }
  return 0;
}
