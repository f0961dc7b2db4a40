// The atomic save of the station data file, over a small table of file
// calls that tests can replace.
//
// A save writes the whole content to a new temporary file in the current
// directory, syncs it to disk and renames it over TAVO.DAT, so that TAVO.DAT
// is at every moment either the previous complete file or the new one.  A
// save that fails at any step removes the temporary file and leaves
// TAVO.DAT as it was.
//
// The new file gets the permission bits of the one it replaces.  An
// existing TAVO.DAT that the user may not write is not replaced (EACCES);
// for root, which may write anything, that is a file with no write bit at
// all.  A TAVO.DAT that is a symbolic link is replaced by a regular file
// with the permission bits of the regular file the link points to (a
// dangling link, or one to anything else, gives a new file's): the link is
// never written through, and its target is neither written nor checked
// for writing.  A hard link to TAVO.DAT keeps the old content.
#pragma once

#include <cstddef>
#include <string_view>

#include <sys/types.h>

inline constexpr const char* StationFileName = "TAVO.DAT";

// The points between the steps of a save, in order.
enum class SaveStep {
  Created,  // the temporary file exists, nothing written yet
  Written,  // the whole content is written
  Synced,   // the content is on disk
  Closed,   // the temporary file is closed; the rename comes next
  Renamed,  // TAVO.DAT is the new file
};

// The file calls of a save.  Each behaves like the POSIX call of its name:
// -1 (or a short count for write) and errno on failure.
struct StationFileCalls {
  int (*createTemp)(char* nameTemplate);  // mkstemp: the template ends in "XXXXXX", mode 0600
  ssize_t (*write)(int fd, const void* data, std::size_t size);
  int (*sync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* name);
  // Called at each step boundary; does nothing by default.
  void (*between)(SaveStep step);
};

// The calls that go straight to the operating system.
StationFileCalls DefaultStationFileCalls();
// Replace the calls used by SaveStationFile (tests only).
void SetStationFileCalls(const StationFileCalls& calls);

// Replace TAVO.DAT with exactly these bytes.  Returns 0, or the errno of the
// step that failed.
int SaveStationFile(std::string_view content);
