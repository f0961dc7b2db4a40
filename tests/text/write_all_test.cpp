#include "text/write_all.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// A fake write(2): each call takes what the script says (a count of bytes
// stored, at most what is asked, or -errno), and the bytes stored land in
// Stored.  Past the script's end every call stores all it is given.
std::vector<int> Script;
std::size_t Call = 0;
std::string Stored;

ssize_t ScriptedWrite(int, const void* data, std::size_t size) {
  const int step = Call < Script.size() ? Script[Call] : static_cast<int>(size);
  ++Call;
  if (step < 0) {
    errno = -step;
    return -1;
  }
  const std::size_t n = std::min(size, static_cast<std::size_t>(step));
  Stored.append(static_cast<const char*>(data), n);
  return static_cast<ssize_t>(n);
}

ssize_t FailsWithoutErrno(int, const void*, std::size_t) {
  errno = 0;
  return -1;
}

TEST(WriteAll, EveryByteOrTheFirstError) {
  struct Case {
    const char* name;
    std::vector<int> script;
    int wantError;
    std::size_t wantStored;  // bytes of the 10 given
    std::size_t wantCalls;
  };
  const Case cases[] = {
      {"one call", {}, 0, 10, 1},
      {"short writes", {3, 3, 3}, 0, 10, 4},
      {"one byte at a time", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0, 10, 10},
      {"interrupted before anything was stored", {-EINTR, -EINTR, 4}, 0, 10, 4},
      {"interrupted after a short write", {2, -EINTR}, 0, 10, 3},
      {"disk full at once", {-ENOSPC}, ENOSPC, 0, 1},
      {"disk full after a short write", {5, -ENOSPC}, ENOSPC, 5, 2},
      {"file too large", {7, -EFBIG}, EFBIG, 7, 2},
      {"a write that stores nothing", {4, 0}, ENOSPC, 4, 2},
      {"the descriptor would block", {-EAGAIN}, EAGAIN, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script = c.script;
    Call = 0;
    Stored.clear();
    errno = 12345;
    EXPECT_EQ(WriteAll(7, std::string_view("0123456789"), ScriptedWrite), c.wantError);
    EXPECT_EQ(Stored, std::string("0123456789").substr(0, c.wantStored));
    EXPECT_EQ(Call, c.wantCalls);
    EXPECT_EQ(errno, 12345) << "errno is left as it was found";
  }
}

TEST(WriteAll, NothingToWriteMakesNoCallAndAFailureWithoutErrnoIsEio) {
  Call = 0;
  EXPECT_EQ(WriteAll(7, std::string_view(), ScriptedWrite), 0);
  EXPECT_EQ(Call, 0u);
  EXPECT_EQ(WriteAll(7, std::string_view("x"), FailsWithoutErrno), EIO);
}

// The real call, into a pipe and onto a closed descriptor.
TEST(WriteAll, TheSystemCall) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  EXPECT_EQ(WriteAll(pipeFds[1], std::string_view("abc")), 0);
  char got[4] = {};
  EXPECT_EQ(read(pipeFds[0], got, 3), 3);
  EXPECT_STREQ(got, "abc");
  close(pipeFds[0]);
  close(pipeFds[1]);
  EXPECT_EQ(WriteAll(pipeFds[1], std::string_view("abc")), EBADF);
}

}  // namespace
