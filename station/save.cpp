#include "station/save.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// mkstemp makes the file readable by its owner only; give it the mode any
// newly created file gets (0666 less the umask), since it becomes TAVO.DAT.
int CreateTempFile(char* nameTemplate) {
  int fd = mkstemp(nameTemplate);
  if (fd >= 0) {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);  // best effort: the file is usable either way
  }
  return fd;
}

void NoStep(SaveStep) {}

constexpr StationFileCalls SystemCalls{
    CreateTempFile, ::write, ::fsync, ::close, ::rename, ::unlink, NoStep,
};

StationFileCalls Calls = SystemCalls;

// Make the rename itself durable.  Best effort: the new file is complete
// and in place whether or not this succeeds.
void SyncCurrentDirectory() {
  int dirFd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
}

// Write all of content; a write that stores nothing is taken as a full disk.
int WriteAll(int fd, std::string_view content) {
  std::size_t done = 0;
  while (done < content.size()) {
    errno = 0;
    ssize_t n = Calls.write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno != 0 ? errno : EIO;
    }
    if (n == 0) return ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

StationFileCalls DefaultStationFileCalls() { return SystemCalls; }

void SetStationFileCalls(const StationFileCalls& calls) { Calls = calls; }

int SaveStationFile(std::string_view content) {
  // The temporary file lies next to TAVO.DAT, so the rename stays within
  // one file system and is atomic.
  char tempName[] = "TAVO.DAT.XXXXXX";
  errno = 0;
  int fd = Calls.createTemp(tempName);
  if (fd < 0) return errno != 0 ? errno : EIO;
  Calls.between(SaveStep::Created);

  int err = WriteAll(fd, content);
  if (err == 0) {
    Calls.between(SaveStep::Written);
    errno = 0;
    if (Calls.sync(fd) != 0) err = errno != 0 ? errno : EIO;
  }
  if (err != 0) {
    Calls.close(fd);
    Calls.unlink(tempName);
    return err;
  }
  Calls.between(SaveStep::Synced);

  errno = 0;
  if (Calls.close(fd) != 0) {
    err = errno != 0 ? errno : EIO;
    Calls.unlink(tempName);
    return err;
  }
  Calls.between(SaveStep::Closed);

  errno = 0;
  if (Calls.rename(tempName, StationFileName) != 0) {
    err = errno != 0 ? errno : EIO;
    Calls.unlink(tempName);
    return err;
  }
  Calls.between(SaveStep::Renamed);
  SyncCurrentDirectory();
  return 0;
}
