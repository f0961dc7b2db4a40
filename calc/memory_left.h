// How much memory the process may still take under the limits of
// setrlimit(2) (ulimit -v, ulimit -d), so that tavo-calc starts only the
// threads and loads only the libraries that have room.
//
// MemoryLeft(): the bytes left: what RLIMIT_AS leaves beyond the address
//   space mapped now, or what RLIMIT_DATA leaves beyond the data (and
//   stack) mapped now, whichever is less; 0 when a limit is already
//   reached; SIZE_MAX when neither limit is set.  What is mapped now is
//   read from /proc/self/statm; without it, it counts as nothing.
//
// ThreadStackBytes(): the address space a new thread's stack takes: the
//   default stack size of new threads (glibc takes the soft RLIMIT_STACK,
//   2 MiB when that is unlimited) and its guard page.  Thread stacks count
//   against both limits.
#pragma once

#include <cstddef>

std::size_t MemoryLeft();
std::size_t ThreadStackBytes();
