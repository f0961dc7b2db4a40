// The grid square entry dialogue.
#include <string>

#include "console/console.h"
#include "grid/entry.h"

namespace {

constexpr const char* kPrompt = " 4 or 6 digit grid square: [0 to quit]  ";
constexpr const char* kFormatError = "   *** Error in grid format ***";
constexpr int kLineMaximum = 255;
constexpr char kQuitCharacter = '0';

}  // namespace

void ReadGridSquare(GridSquare& grid, Degrees& lon, Degrees& lat, bool& keepGoing) {
  bool bad = true;
  while (bad) {
    WriteText(kPrompt);
    const std::string line = ReadText(kLineMaximum);
    SkipLine();
    // Only the first character decides a quit; an empty line is no quit.
    keepGoing = line.empty() || line[0] != kQuitCharacter;
    if (!keepGoing) {
      bad = false;
    } else {
      grid = GridSquare(line);
      ValidateGrid(grid, bad);
      if (bad) {
        WriteText(kFormatError);
        WriteLineEnd();
      } else {
        GridToLatLon(grid, lon, lat);
      }
    }
  }
}
