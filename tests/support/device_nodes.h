// Character devices made in a test's own directory, so that no test writes
// through the machine's /dev/null or /dev/full: mknod of the null device
// (1, 3) or the full device (1, 7, where every write fails with ENOSPC)
// under a name of the test's.  Only root may make them, and a file system
// mounted nodev refuses to open them: then there is none, and the test
// that needs one says so and skips.  Nothing here needs GoogleTest.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>

enum class DeviceNode { Null, Full };

// Makes the device at path; false when it cannot be made or opened.
inline bool MakeDeviceNode(const std::filesystem::path& path, DeviceNode device) {
  const dev_t number = device == DeviceNode::Null ? makedev(1, 3) : makedev(1, 7);
  if (::mknod(path.c_str(), S_IFCHR | 0600, number) != 0) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    ::unlink(path.c_str());
    return false;
  }
  ::close(fd);
  return true;
}
