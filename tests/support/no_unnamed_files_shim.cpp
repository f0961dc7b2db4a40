// A preloaded library (LD_PRELOAD) for the tests: every open of an unnamed
// file (O_TMPFILE) fails with EOPNOTSUPP, as on a file system that has none
// (vfat, NFS), so that a program run under it takes the way of named
// temporary files.  Every other open goes to the C library's own.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

namespace {

using OpenCall = int (*)(const char*, int, ...);
using OpenAtCall = int (*)(int, const char*, int, ...);

bool Unnamed(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }

// The mode argument, present when the flags ask for a new file.
mode_t ModeOf(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 || Unnamed(flags) ? static_cast<mode_t>(va_arg(arguments, unsigned)) : 0;
}

template <typename Call>
Call Next(const char* name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  if (Unnamed(flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  static const OpenCall next = Next<OpenCall>("open");
  return next(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  if (Unnamed(flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  static const OpenCall next = Next<OpenCall>("open64");
  return next(path, flags, mode);
}

int openat(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  if (Unnamed(flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  static const OpenAtCall next = Next<OpenAtCall>("openat");
  return next(directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  if (Unnamed(flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  static const OpenAtCall next = Next<OpenAtCall>("openat64");
  return next(directory, path, flags, mode);
}
}
