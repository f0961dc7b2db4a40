#include "station/save.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void NoStep(SaveStep) {}

constexpr StationFileCalls SystemCalls{
    ::mkstemp, ::write, ::fsync, ::close, ::rename, ::unlink, NoStep,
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

constexpr mode_t PermissionBits = S_IRWXU | S_IRWXG | S_IRWXO;
constexpr mode_t AnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

// 0 when the user may write the existing file info describes, named name;
// otherwise why not (EACCES, EROFS ...).  Root may write anything, so for
// root only a file that nobody may write counts as read-only: a file made
// read-only is never replaced, by anyone.
int WriteRefusal(const char* name, const struct stat& info) {
  if (geteuid() == 0) return (info.st_mode & AnyWriteBit) != 0 ? 0 : EACCES;
  if (faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) == 0) return 0;
  return errno != 0 ? errno : EACCES;
}

// The permission bits the new TAVO.DAT gets: those of the regular file it
// replaces; for a symbolic link, those of the regular file it points to, so
// that a station the user made private stays private; otherwise (a new
// file, a dangling link, a link to anything but a regular file) those any
// newly created file gets, 0666 less the umask.  Returns 0, or the errno
// when the existing regular file may not be written.  A link's target is
// only looked at for its mode, never checked for writing nor written.
int NewFileMode(mode_t& mode) {
  struct stat info;
  if (::lstat(StationFileName, &info) == 0) {
    if (S_ISREG(info.st_mode)) {
      mode = info.st_mode & PermissionBits;
      return WriteRefusal(StationFileName, info);
    }
    struct stat target;
    if (S_ISLNK(info.st_mode) && ::stat(StationFileName, &target) == 0 && S_ISREG(target.st_mode)) {
      mode = target.st_mode & PermissionBits;
      return 0;
    }
  }
  mode_t mask = umask(0);
  umask(mask);
  mode = 0666 & ~mask;
  return 0;
}

}  // namespace

StationFileCalls DefaultStationFileCalls() { return SystemCalls; }

void SetStationFileCalls(const StationFileCalls& calls) { Calls = calls; }

int SaveStationFile(std::string_view content) {
  mode_t mode = 0;
  int refused = NewFileMode(mode);
  if (refused != 0) return refused;

  // The temporary file lies next to TAVO.DAT, so the rename stays within
  // one file system and is atomic.
  char tempName[] = "TAVO.DAT.XXXXXX";
  errno = 0;
  int fd = Calls.createTemp(tempName);
  if (fd < 0) return errno != 0 ? errno : EIO;
  // The temporary file is its owner's alone until it takes the mode of
  // TAVO.DAT.  Best effort: if this fails it stays the owner's alone,
  // which is never more open than wanted.
  fchmod(fd, mode);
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
