/*
 * Advances through the buffer until it is used up or a call fails.
 */
#include "text/write_all.h"

#include <cerrno>

int WriteAll(int fd, const void* data, std::size_t size, WriteCall write) {
  const int savedErrno = errno;
  const char* next = static_cast<const char*>(data);
  int error = 0;
  while (size > 0) {
    // Cleared so a stale value, such as EINTR, is not taken for this call's error.
    errno = 0;
    const ssize_t n = write(fd, next, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno != 0 ? errno : EIO;
      break;
    }
    if (n == 0) {
      error = ENOSPC;
      break;
    }
    // With 4 of 10 bytes taken, 6 remain from offset 4.
    next += n;
    size -= static_cast<std::size_t>(n);
  }
  errno = savedErrno;
  return error;
}
