#include "text/standard_descriptors.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool WasClosed[3] = {false, false, false};

}  // namespace

bool StandardDescriptorWasClosed(int fd) {
  return fd >= STDIN_FILENO && fd <= STDERR_FILENO && WasClosed[fd];
}

bool OpenMissingStandardDescriptors() {
  bool allOpen = true;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    WasClosed[fd] = true;
    // The lowest free number is fd itself, since those below it are open.
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened != fd) {
      if (opened >= 0) ::close(opened);
      allOpen = false;
    }
  }
  return allOpen;
}
