// Memory that runs out during a --jobs batch, on a worker thread or on the
// calling thread: RunBatch ends by throwing std::bad_alloc to its caller,
// as a batch on one thread does (main's RunSayingOutOfMemory makes that
// "tavo-calc: out of memory", status 3), with every thread ended and the
// output written so far whole lines in input order; or, when what it
// still needed could be allocated, with every answer.  An allocation
// refused while a thread is being started leaves fewer threads.
//
// The allocations are refused by this program's own operator new, from
// the Nth made on the threads chosen, so this test is a program of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <thread>

#include "calc/batch.h"
#include "tests/support/temp_dir.h"

namespace {

enum class Refuse { None, Workers, Caller };

std::atomic<Refuse> refuse{Refuse::None};
std::atomic<long> allowed{0};  // allocations still granted on the threads chosen
std::thread::id caller;

bool Refused() {
  const Refuse on = refuse.load();
  if (on == Refuse::None) return false;
  if ((std::this_thread::get_id() == caller) != (on == Refuse::Caller)) return false;
  return allowed.fetch_sub(1) <= 0;
}

}  // namespace

// Kept out of line: inlined, GCC would take the free of a pointer that
// operator new returned for a mismatched pair.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (Refused()) throw std::bad_alloc();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;

// Lines of two points, and their answers as one thread gives them.
void BatchInput(int lines, std::string& input, std::string& answers) {
  char line[64];
  for (int i = 0; i < lines; ++i) {
    std::snprintf(line, sizeof line, "%d.5,%d.25 %d.75,%d.5", i % 179 - 89, i % 359 - 179, (i * 7) % 179 - 89,
                  (i * 13) % 359 - 179);
    input += line;
    input += '\n';
    BatchLine(line, BatchSettings{}, answers);
  }
}

TEST(CalcBatchMemory, MemoryRunningOutOnAnyThreadEndsTheRunWithWholeLines) {
  TempDir place("tavo-calc-batch-memory");
  ASSERT_TRUE(place.Made());
  std::string input, answers;
  BatchInput(6000, input, answers);  // six chunks of 1024 lines
  caller = std::this_thread::get_id();
  int thrown = 0, completed = 0;
  for (const Refuse on : {Refuse::Workers, Refuse::Caller}) {
    // Every allocation refused from the first on, then from later ones,
    // up to enough for the whole run.
    for (long grant = 0; grant <= 4096; grant += (grant < 32 ? 1 : grant)) {
      SCOPED_TRACE(std::string(on == Refuse::Workers ? "workers" : "caller") + ", refused from allocation " +
                   std::to_string(grant));
      const fs::path outPath = place.Path() / "out";
      const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ASSERT_GE(out, 0);
      std::size_t offset = 0;
      const BatchReader reader = [&](char* data, std::size_t size) -> ssize_t {
        const std::size_t n = std::min(size, input.size() - offset);
        input.copy(data, n, offset);
        offset += n;
        return static_cast<ssize_t>(n);
      };
      BatchSettings settings;
      settings.jobs = 4;
      std::string error;
      bool outOfMemory = false;
      int status = -1;
      allowed = grant;
      refuse = on;
      try {
        status = RunBatch(reader, out, settings, error);
      } catch (const std::bad_alloc&) {
        outOfMemory = true;
      }
      refuse = Refuse::None;
      close(out);
      const std::string written = ReadFile(outPath);
      if (outOfMemory) {
        ++thrown;
        EXPECT_TRUE(written.empty() || written.back() == '\n') << "half a line at the end";
        EXPECT_TRUE(answers.compare(0, written.size(), written) == 0) << "lines out of order or wrong";
      } else {
        ++completed;
        EXPECT_EQ(status, 0) << error;
        EXPECT_TRUE(written == answers) << written.size() << " bytes of " << answers.size();
      }
    }
  }
  // Refused from the first allocations on, the runs cannot end without
  // them; granted enough, they answer everything.
  EXPECT_GT(thrown, 0);
  EXPECT_GT(completed, 0);
  std::cout << thrown << " runs ended out of memory, " << completed << " answered every line\n";
}

}  // namespace
