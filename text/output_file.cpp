#include "text/output_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "text/standard_descriptors.h"

namespace {

// The file systems whose files are the kernel's, not data: their links are
// "magic" (a descriptor's link names the open file, not a path to follow),
// and their regular files are written as they are.  From <linux/magic.h>.
constexpr long ProcSuperMagic = 0x9fa0;
constexpr long SysfsMagic = 0x62656572;
// As many links as the kernel follows in one path (MAXSYMLINKS).
constexpr int MaxLinks = 40;

bool OnKernelFileSystem(const struct statfs& fs) {
  return fs.f_type == ProcSuperMagic || fs.f_type == SysfsMagic;
}

// True when the link (or file) named path itself lies on /proc or /sys.
bool IsKernelFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct statfs fs {};
  const bool kernel = ::fstatfs(fd, &fs) == 0 && OnKernelFileSystem(fs);
  ::close(fd);
  return kernel;
}

// path's directory with its slash ("dir/", "/"), or "" for a bare name.
std::string DirectoryPrefix(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string DirectoryOf(const std::string& path) {
  const std::string prefix = DirectoryPrefix(path);
  return prefix.empty() ? "." : prefix;
}

// The kernel's protected_symlinks rule: in a sticky directory that others
// may write, a link is followed only by its owner, or when the directory's
// owner owns it too.
bool MayFollow(const std::string& path, const struct stat& link) {
  struct stat directory {};
  if (::stat(DirectoryOf(path).c_str(), &directory) != 0) return false;
  const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == directory.st_uid;
}

// The descriptor that a link of /proc at path stands for, when it is one
// of this process's (/proc/PID/fd/N or /proc/PID/task/TID/fd/N with PID
// this process's); -1 otherwise.
int OwnDescriptor(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return -1;
  const std::string number = path.substr(slash + 1);
  if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  char real[PATH_MAX];
  if (::realpath(path.substr(0, slash == 0 ? 1 : slash).c_str(), real) == nullptr) return -1;
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/";
  const std::string directory = real;
  if (directory.compare(0, own.size(), own) != 0) return -1;
  const std::string rest = directory.substr(own.size());
  const bool fdDirectory =
      rest == "fd" ||
      (rest.compare(0, 5, "task/") == 0 && rest.size() > 8 && rest.compare(rest.size() - 3, 3, "/fd") == 0 &&
       rest.substr(5, rest.size() - 8).find_first_not_of("0123456789") == std::string::npos);
  return fdDirectory ? std::atoi(number.c_str()) : -1;
}

int ErrnoOr(int fallback) { return errno != 0 ? errno : fallback; }

}  // namespace

bool SameRegularFile(const struct stat& a, const struct stat& b) {
  return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int ResolveOutput(const std::string& name, OutputFile& out) {
  out = OutputFile();
  out.name = name;
  out.path = name;
  if (name == "-") {
    out.kind = OutputKind::Descriptor;
    out.descriptor = STDOUT_FILENO;
    out.exists = ::fstat(STDOUT_FILENO, &out.info) == 0;
    return 0;
  }
  std::string path = name;
  for (int links = 0;; ++links) {
    struct stat here {};
    errno = 0;
    if (::lstat(path.c_str(), &here) != 0) {
      if (errno != ENOENT) return ErrnoOr(EIO);
      // A new file, unless it would be made among the kernel's (a
      // descriptor of /dev/fd that is not open).
      struct statfs fs {};
      if (::statfs(DirectoryOf(path).c_str(), &fs) == 0 && OnKernelFileSystem(fs)) return ENOENT;
      out.kind = OutputKind::File;
      out.path = path;
      return 0;
    }
    if (S_ISLNK(here.st_mode)) {
      if (IsKernelFile(path)) {
        const int fd = OwnDescriptor(path);
        if (fd >= 0) {
          out.kind = OutputKind::Descriptor;
          out.descriptor = fd;
          out.exists = ::fstat(fd, &out.info) == 0;
          if (!out.exists) return EBADF;
          return 0;
        }
        out.kind = OutputKind::Through;
        out.path = path;
        out.exists = ::stat(path.c_str(), &out.info) == 0;
        return 0;
      }
      if (links == MaxLinks) return ELOOP;
      if (!MayFollow(path, here)) return EACCES;
      char target[PATH_MAX];
      const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
      if (length < 0) return ErrnoOr(EIO);
      if (static_cast<std::size_t>(length) >= sizeof target) return ENAMETOOLONG;
      const std::string next(target, static_cast<std::size_t>(length));
      path = !next.empty() && next[0] == '/' ? next : DirectoryPrefix(path) + next;
      continue;
    }
    out.exists = true;
    out.info = here;
    out.path = path;
    out.kind = S_ISREG(here.st_mode) && !IsKernelFile(path) ? OutputKind::File : OutputKind::Through;
    return 0;
  }
}

int OpenOutput(const OutputFile& out) {
  if (out.kind == OutputKind::Descriptor) {
    if (StandardDescriptorWasClosed(out.descriptor)) {
      errno = EBADF;
      return -1;
    }
    const int flags = ::fcntl(out.descriptor, F_GETFL);
    if (flags < 0) return -1;
    if ((flags & O_ACCMODE) == O_RDONLY) {
      errno = EBADF;
      return -1;
    }
    return ::fcntl(out.descriptor, F_DUPFD_CLOEXEC, 3);
  }
  int fd;
  do fd = ::open(out.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  // A regular file reached through /proc (another process's descriptor) or
  // on /sys is added to, never overwritten from its start.
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) static_cast<void>(::fcntl(fd, F_SETFL, flags | O_APPEND));
  }
  return fd;
}

ReplaceResult WriteOutput(const OutputFile& out, const ReplaceContent& content,
                          const ReplaceCheck& beforeRename) {
  if (out.kind == OutputKind::File) return ReplaceFile(out.path, content, beforeRename);
  errno = 0;
  const int fd = OpenOutput(out);
  if (fd < 0) return {ErrnoOr(EIO), ReplaceStage::Create};
  errno = 0;
  if (const int error = content(fd); error != 0) {
    ::close(fd);
    return {error, ReplaceStage::Write};
  }
  // close(2) on Linux frees the descriptor even when interrupted.
  errno = 0;
  if (::close(fd) != 0 && errno != EINTR) return {ErrnoOr(EIO), ReplaceStage::Close};
  return {};
}

std::string OutputFailureReason(const OutputFile& out, const ReplaceResult& result) {
  if (out.kind == OutputKind::Descriptor && result.stage == ReplaceStage::Create && result.error == EBADF &&
      StandardDescriptorWasClosed(out.descriptor)) {
    return out.descriptor == STDOUT_FILENO ? "standard output is closed" : "the descriptor is closed";
  }
  if (out.kind == OutputKind::File) return ReplaceFailureReason(out.path, result);
  return std::strerror(result.error);
}
