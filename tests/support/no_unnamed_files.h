// Running a program as on a file system without unnamed files (O_TMPFILE):
// the preloaded library tests/support/no_unnamed_files_shim.cpp makes every
// such open fail, so that the program's file replacement takes the way of
// named temporary files.  The test's CMake target defines
// TAVO_NO_UNNAMED_FILES_SHIM, the library's path.
#pragma once

#include <cstdlib>
#include <string>

#ifndef TAVO_NO_UNNAMED_FILES_SHIM
#error "TAVO_NO_UNNAMED_FILES_SHIM is the path of the preloaded library (tests/CMakeLists.txt)"
#endif

// Sets the environment of this process (a child about to exec the program)
// to preload the library.  AddressSanitizer's runtime then does not come
// first among the libraries, which it is told to accept.
inline void PreloadNoUnnamedFiles() {
  ::setenv("LD_PRELOAD", TAVO_NO_UNNAMED_FILES_SHIM, 1);
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string options = asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : std::string();
  ::setenv("ASAN_OPTIONS", (options + "verify_asan_link_order=0").c_str(), 1);
}
