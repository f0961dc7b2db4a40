// The one write loop of both programs: every byte of a buffer to a file
// descriptor, however few bytes each call of write(2) takes.
//
// WriteAll(fd, data, size, write): calls write until all size bytes are
//   stored, and returns 0, or the errno of the call that failed.
//   * a short write is continued from the first byte not stored;
//   * a call interrupted by a signal before it stored anything (EINTR) is
//     made again;
//   * a call that stores nothing and reports no error is taken as a full
//     disk (ENOSPC), so the loop always ends;
//   * a failing call that sets no errno gives EIO;
//   * size 0 makes no call and returns 0.
//   The loop calls nothing but write, and keeps errno as it found it, so
//   a signal handler may use it.  write is write(2) unless a test passes a
//   call of its own that behaves as write(2) does.
#pragma once

#include <cstddef>
#include <string_view>

#include <sys/types.h>
#include <unistd.h>

using WriteCall = ssize_t (*)(int fd, const void* data, std::size_t size);

int WriteAll(int fd, const void* data, std::size_t size, WriteCall write = ::write);

inline int WriteAll(int fd, std::string_view bytes, WriteCall write = ::write) {
  return WriteAll(fd, bytes.data(), bytes.size(), write);
}
