// Reading the station data file, and the file as a point.
#include "station/station_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "text/format.h"
#include "text/io_error.h"
#include "text/textfile.h"

namespace {

// Why the station file could not be opened, for the user: the open itself
// reports only an error code, so the file is looked at once more.
std::string OpenFailure() {
  const std::string name = StationFileName;
  struct stat info;
  // The open has already failed, so this describes the name as it stands now. A missing file gets
  // the plain "not found", while other failures of stat keep the system's own text.
  if (::stat(StationFileName, &info) != 0) {
    return errno == ENOENT ? name + " not found" : name + ": " + std::strerror(errno);
  }
  if (!S_ISREG(info.st_mode)) return name + " is not a regular file";
  // What is left exists and is a regular file, yet did not open, as happens without read
  // permission.
  return name + " cannot be read";
}

}  // namespace

std::string StationFileContent(Degrees lat, Degrees lon) {
  return FormatFixed(lat, 8, 3) + " " + FormatFixed(lon, 8, 3);
}

StationFileRead ReadStationNumbers(Degrees& lat, Degrees& lon) {
  StationFileRead result;
  TextFile file;
  OpenTextFile(file, StationFileName);
  result.openError = TakeIoError();
  if (result.openError != 0) return result;
  // A missing number reads as 0 just like a written one, so this look ahead, made before the read
  // consumes the text, is what tells "41.5" (count 1) from "41.5 0" (count 2).
  if (NumberAhead(file)) ++result.numbers;
  Degrees readLat = ReadNumber(file);
  if (NumberAhead(file)) ++result.numbers;
  Degrees readLon = ReadNumber(file);
  SkipLine(file);
  result.readError = TakeIoError();
  if (result.readError == 0) {
    lat = readLat;
    lon = readLon;
  }
  // The close follows a read error too. When only the close fails, lat and lon have already been
  // set.
  CloseTextFile(file);
  result.closeError = TakeIoError();
  return result;
}

namespace {

// ReadStationFile, with the count of numbers the file held.
bool ReadCountingNumbers(Degrees& lat, Degrees& lon, int& numbers, std::string& why) {
  Degrees readLat = 0;
  Degrees readLon = 0;
  StationFileRead result = ReadStationNumbers(readLat, readLon);
  numbers = result.numbers;
  if (result.openError != 0) {
    why = OpenFailure();
    return false;
  }
  if (result.readError != 0 || result.closeError != 0) {
    why = std::string(StationFileName) +
          (result.readError == IoInvalidNumber ? " holds a malformed number" : " cannot be read");
    return false;
  }
  lat = readLat;
  lon = readLon;
  return true;
}

}  // namespace

bool ReadStationFile(Degrees& lat, Degrees& lon, std::string& why) {
  int numbers = 0;
  return ReadCountingNumbers(lat, lon, numbers, why);
}

bool ReadStationPoint(Degrees& lat, Degrees& lon, GridSquare& grid, std::string& why) {
  const std::string hint = " (tavo's key 7 sets the station)";
  Degrees readLat = 0, readLon = 0;
  int numbers = 0;
  if (!ReadCountingNumbers(readLat, readLon, numbers, why)) {
    why += hint;
    return false;
  }
  // Without this check a file holding just "41.5" would pass as a point at longitude 0.
  if (numbers < 2) {
    why = std::string(StationFileName) + (numbers == 0 ? " is empty" : " holds a latitude but no longitude") +
          hint;
    return false;
  }
  NormalizePoint(readLat, readLon);
  // The range is tested in the positive and then negated because comparisons with NaN are false,
  // so a NaN is refused here as well.
  if (!(readLat >= -90 && readLat <= 90 && readLon >= -180 && readLon <= 180)) {
    why = std::string(StationFileName) + " holds a point off the globe" + hint;
    return false;
  }
  lat = readLat;
  lon = readLon;
  LatLonToGrid(readLat, readLon, grid);
  return true;
}
