// The country file read from disk: cty.dat whole, then the DXCC numbers of
// the cty.csv beside it.
#pragma once

#include <string>

#include "cty/country_file.h"

enum class CtyLoad {
  Loaded,
  Unreadable,  // a file could not be opened or read: message has the reason
  Malformed,   // a file is not in its format: message has its line
};

// The cty.csv that stands beside a country file: its name with ".dat"
// replaced by ".csv" (/usr/share/hamradio-files/cty.dat gives
// /usr/share/hamradio-files/cty.csv); "" for a name that does not end in
// ".dat", which has none.
std::string DxccFileBeside(const std::string& path);

// cty.dat at path, read whole (a pipe as well as a file), parsed, and the
// numbers of DxccFileBeside(path) added where that file exists.  A missing
// cty.csv is no fault: the entities keep DXCC number 0 and
// file.dxccNumbers stays false.  The message names the file:
//   * "PATH: No such file or directory" (the system's reason) for
//     Unreadable;
//   * "PATH line N: what is wrong" for Malformed; a file over
//     MaxCountryFileBytes is refused with "PATH: larger than 16 MiB, not a
//     country file".
CtyLoad LoadCountryFile(const std::string& path, CountryFile& file, std::string& message);
