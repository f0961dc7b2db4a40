// LoadStation on a station data file of arbitrary contents.
//
// The file holds two numbers, read like any ReadNumber: characters up to 32
// skipped, character 26 or the end of the file giving 0, a word of at most
// 64 characters above 32.  So the outcome is known from the bytes:
//   * a malformed word ends the run with error 106 (the message names it);
//   * otherwise the home point is the two values, StationMissing is false,
//     HomeGrid is the six-character square LatLonToGrid gives for it, and
//     nothing is written on the screen.
// The values can be any finite long double, far off the globe included.
#include <cmath>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "grid/codec.h"
#include "coords/entry.h"
#include "station/station.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/headless_run.h"

namespace {

// The next number of the file from pos: false when its word is malformed.
bool NextNumber(const std::uint8_t* data, std::size_t size, std::size_t& pos, long double& value) {
  value = 0;
  while (pos < size && data[pos] <= 32 && data[pos] != 26) ++pos;
  if (pos == size || data[pos] == 26) return true;
  std::string word;
  while (pos < size && data[pos] > 32 && word.size() < 64) word += static_cast<char>(data[pos++]);
  return AcceptedNumber(word, value);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  EnterPrivateDirectory(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteStationFile(data, size);
  std::size_t pos = 0;
  long double lat = 0, lon = 0;
  const bool wellFormed = NextNumber(data, size, pos, lat) && NextNumber(data, size, pos, lon);

  HomeLat = 0;
  HomeLon = 0;
  HomeGrid = "None";
  StationMissing = true;
  KeepGoing = true;
  HeadlessBackend& console = StartHeadlessConsole();
  const HeadlessRun run = RunHeadless(LoadStation);
  if (run.starved) FuzzFailure("LoadStation asked for a key although the file is there");
  const int status = run.exit ? run.exit->status : -1;
  const std::string message = run.exit ? run.exit->message : "";

  if (!wellFormed) {
    if (status != 106 || message.rfind("Runtime error 106 at ", 0) != 0) {
      FuzzFailure("a malformed station file did not stop the run with error 106", message);
    }
    return 0;
  }
  if (status != -1) FuzzFailure("a well-formed station file ended the run", message);
  if (StationMissing) FuzzFailure("a successful load left StationMissing set");
  if (HomeLat != lat || HomeLon != lon) FuzzFailure("the home point is not the numbers of the file");
  GridSquare expected;
  LatLonToGrid(lat, lon, expected);
  if (HomeGrid.length != 6 || !(HomeGrid == expected))
    FuzzFailure("HomeGrid is not the square of the home point", HomeGrid.Str());
  for (int i = 0; i < 6; ++i) {
    const char c = HomeGrid.text[i];
    const bool ok = i == 2 || i == 3 ? c >= '0' && c <= '9' : c >= 'A' && c <= 'Z';
    if (!ok) FuzzFailure("HomeGrid holds a character of the wrong kind", HomeGrid.Str());
  }
  if (console.ScreenText().find_first_not_of('\n') != std::string::npos)
    FuzzFailure("a successful load wrote on the screen");
  return 0;
}
