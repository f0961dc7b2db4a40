#include "text/standard_descriptors.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each set of closed standard descriptors, in a child: afterwards all
// three are open, the closed ones on /dev/null (input for reading, the
// others for writing), the open ones untouched, and the next file opened
// gets a number above 2.
TEST(StandardDescriptors, ClosedOnesAreOpenedOntoDevNull) {
  struct stat null {};
  ASSERT_EQ(stat("/dev/null", &null), 0);
  for (unsigned closed = 0; closed < 8; ++closed) {
    SCOPED_TRACE(closed);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A pipe stands for an open descriptor that must stay as it is.
      int pipeFds[2];
      if (pipe(pipeFds) != 0) _exit(100);
      for (int fd = 0; fd < 3; ++fd) {
        if ((closed & (1u << fd)) != 0) {
          close(fd);
        } else if (dup2(pipeFds[fd == 0 ? 0 : 1], fd) != fd) {
          _exit(101);
        }
      }
      close(pipeFds[0]);
      close(pipeFds[1]);
      if (!OpenMissingStandardDescriptors()) _exit(102);
      for (int fd = 0; fd < 3; ++fd) {
        struct stat st {};
        if (fstat(fd, &st) != 0) _exit(10 + fd);
        const bool wasClosed = (closed & (1u << fd)) != 0;
        const bool isNull = S_ISCHR(st.st_mode) && st.st_rdev == null.st_rdev;
        if (isNull != wasClosed) _exit(20 + fd);
        const int access = fcntl(fd, F_GETFL) & O_ACCMODE;
        if (wasClosed && access != (fd == 0 ? O_RDONLY : O_WRONLY)) _exit(30 + fd);
      }
      const int next = open("/dev/null", O_RDONLY);
      _exit(next > 2 ? 0 : 40);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
