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

// The C library's own call of that name, found once.
template <typename Call>
Call Next(Call& cached, const char* name) {
  if (cached == nullptr) cached = reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
  return cached;
}

// An open of an unnamed file refused; any other made by the C library's.
int Refuse() {
  errno = EOPNOTSUPP;
  return -1;
}

}  // namespace

// The mode argument, present when the flags ask for a new file.
#define TAVO_MODE_ARGUMENT(flags, mode)                      \
  mode_t mode = 0;                                           \
  if (((flags)&O_CREAT) != 0 || Unnamed(flags)) {            \
    va_list arguments;                                       \
    va_start(arguments, flags);                              \
    mode = static_cast<mode_t>(va_arg(arguments, unsigned)); \
    va_end(arguments);                                       \
  }

extern "C" {

int open(const char* path, int flags, ...) {
  TAVO_MODE_ARGUMENT(flags, mode)
  static OpenCall next = nullptr;
  return Unnamed(flags) ? Refuse() : Next(next, "open")(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  TAVO_MODE_ARGUMENT(flags, mode)
  static OpenCall next = nullptr;
  return Unnamed(flags) ? Refuse() : Next(next, "open64")(path, flags, mode);
}

int openat(int directory, const char* path, int flags, ...) {
  TAVO_MODE_ARGUMENT(flags, mode)
  static OpenAtCall next = nullptr;
  return Unnamed(flags) ? Refuse() : Next(next, "openat")(directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
  TAVO_MODE_ARGUMENT(flags, mode)
  static OpenAtCall next = nullptr;
  return Unnamed(flags) ? Refuse() : Next(next, "openat64")(directory, path, flags, mode);
}
}
