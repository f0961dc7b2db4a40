#include "calc/memory_left.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace {

// Pages mapped now, from /proc/self/statm: the whole address space, and
// the data and stack; false when it cannot be read.
bool MappedPages(unsigned long& size, unsigned long& data) {
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[128];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return false;
  text[n] = '\0';
  // size resident shared text lib data dt
  unsigned long resident = 0, shared = 0, code = 0, lib = 0;
  return std::sscanf(text, "%lu %lu %lu %lu %lu %lu", &size, &resident, &shared, &code, &lib, &data) == 6;
}

// What the soft limit leaves beyond used bytes; SIZE_MAX without a limit.
std::size_t Left(int resource, std::size_t used) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  const std::size_t allowed =
      limit.rlim_cur >= SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(limit.rlim_cur);
  return allowed > used ? allowed - used : 0;
}

}  // namespace

std::size_t MemoryLeft() {
  unsigned long size = 0, data = 0;
  if (!MappedPages(size, data)) size = data = 0;
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t addressSpace = Left(RLIMIT_AS, size * page);
  const std::size_t dataLeft = Left(RLIMIT_DATA, data * page);
  return addressSpace < dataLeft ? addressSpace : dataLeft;
}

std::size_t ThreadStackBytes() {
  pthread_attr_t attributes;
  // glibc's default when it cannot be read: 8 MiB and a page.
  std::size_t stack = std::size_t{8} << 20, guard = 4096;
  if (pthread_getattr_default_np(&attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_getguardsize(&attributes, &guard);
    pthread_attr_destroy(&attributes);
  }
  return stack + guard;
}
