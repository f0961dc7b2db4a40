// Faults for the file calls of the station save (station/save.h), shared by
// the save's own tests and the setup screen's.  Each failing call returns
// as the real call would, with its errno.  Nothing here needs GoogleTest.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "station/save.h"

namespace station_faults {

// The write calls made since the test last set it to 0.
inline int writeCalls = 0;

inline int FailCreate(char*) {
  errno = EACCES;
  return -1;
}
inline int FailOpenUnnamed(const char*, mode_t) {
  errno = EACCES;
  return -1;
}
// A file system without O_TMPFILE: the save takes a named temporary file.
inline int UnnamedNotSupported(const char*, mode_t) {
  errno = EOPNOTSUPP;
  return -1;
}
inline int FailLink(int, const char*) {
  errno = EXDEV;
  return -1;
}
inline ssize_t FailWrite(int, const void*, std::size_t) {
  errno = EIO;
  return -1;
}
inline ssize_t DiskFull(int, const void*, std::size_t) {
  errno = ENOSPC;
  return -1;
}
inline ssize_t WritesNothing(int, const void*, std::size_t) { return 0; }
// The first write stores 5 bytes, the next finds the disk full.
inline ssize_t ShortThenFull(int fd, const void* data, std::size_t) {
  if (writeCalls++ == 0) return ::write(fd, data, 5);
  errno = ENOSPC;
  return -1;
}
// Every write stores at most 3 bytes, once interrupted on the way.
inline ssize_t ThreeAtATime(int fd, const void* data, std::size_t size) {
  if (writeCalls++ == 1) {
    errno = EINTR;
    return -1;
  }
  return ::write(fd, data, size < 3 ? size : 3);
}
inline int FailSync(int) {
  errno = EIO;
  return -1;
}
inline int FailClose(int fd) {
  ::close(fd);
  errno = EIO;
  return -1;
}
inline int FailRename(const char*, const char*) {
  errno = EXDEV;
  return -1;
}

}  // namespace station_faults

// A failing step of the save and the errno the save reports for it.
struct StationFault {
  const char* name;
  void (*inject)(StationFileCalls& calls);
  int wantErr;
  // The failure is the directory's: it takes no new file.
  bool directoryAtFault = false;
  // The failing call is made only with a previous file (the rename of an
  // unnamed file linked beside it), or only with an unnamed file (the link).
  bool onlyOverAFile = false;
  bool onlyUnnamed = false;

  // Whether the failing call is never made, so that the save succeeds.
  bool NotCalled(bool unnamed, bool hadFile) const {
    return (onlyUnnamed && !unnamed) || (onlyOverAFile && unnamed && !hadFile);
  }
};

// Every step that can fail, once each; "write stores nothing" is a disk
// that takes no more bytes.
inline const StationFault StationFaults[] = {
    {"create",
     [](StationFileCalls& c) {
       c.createTemp = station_faults::FailCreate;
       if (c.openUnnamed != station_faults::UnnamedNotSupported)
         c.openUnnamed = station_faults::FailOpenUnnamed;
     },
     EACCES, true},
    {"write", [](StationFileCalls& c) { c.write = station_faults::FailWrite; }, EIO},
    {"disk full", [](StationFileCalls& c) { c.write = station_faults::DiskFull; }, ENOSPC},
    {"write stores nothing", [](StationFileCalls& c) { c.write = station_faults::WritesNothing; }, ENOSPC},
    {"short write, then disk full", [](StationFileCalls& c) { c.write = station_faults::ShortThenFull; },
     ENOSPC},
    {"fsync", [](StationFileCalls& c) { c.sync = station_faults::FailSync; }, EIO},
    {"close", [](StationFileCalls& c) { c.close = station_faults::FailClose; }, EIO},
    {"rename", [](StationFileCalls& c) { c.rename = station_faults::FailRename; }, EXDEV, false, true},
    {"link", [](StationFileCalls& c) { c.linkUnnamed = station_faults::FailLink; }, EXDEV, false, false,
     true},
};

// Make the save's calls the real ones with this fault, writeCalls from 0;
// unnamed false makes the save take a named temporary file, as on a file
// system without O_TMPFILE.
inline void InjectStationFault(const StationFault& fault, bool unnamed = true) {
  station_faults::writeCalls = 0;
  StationFileCalls calls = DefaultStationFileCalls();
  if (!unnamed) calls.openUnnamed = station_faults::UnnamedNotSupported;
  fault.inject(calls);
  SetStationFileCalls(calls);
}
