#include "text/replace_file.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An unnamed file gets its name through /proc (LinkUnnamed): without /proc
// the unnamed way is taken as not supported.
int OpenUnnamed(const char* directory, mode_t mode) {
  if (::access("/proc/self/fd", X_OK) != 0) {
    errno = EOPNOTSUPP;
    return -1;
  }
  int fd;
  do fd = ::open(directory, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

int CreateTemp(char* nameTemplate) { return ::mkostemp(nameTemplate, O_CLOEXEC); }

// The unnamed file open on fd gets the name: through /proc, which needs no
// privilege (linkat's AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH).
int LinkUnnamed(int fd, const char* name) {
  char proc[40];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  return ::linkat(AT_FDCWD, proc, AT_FDCWD, name, AT_SYMLINK_FOLLOW);
}

void NoStep(ReplaceStep) {}

constexpr ReplaceCalls SystemCalls{
    OpenUnnamed, CreateTemp, ::write, ::fsync, ::close, LinkUnnamed, ::rename, ::unlink, NoStep,
};

ReplaceCalls Calls = SystemCalls;

// The name of the temporary file that has a name while a replacement is
// under way, for UnlinkPendingTemporary.  The name is complete before the
// flag is raised and the flag is lowered before the name changes.
char PendingName[PATH_MAX];
volatile std::sig_atomic_t PendingSet = 0;

void SetPending(const std::string& name) {
  std::memcpy(PendingName, name.c_str(), name.size() + 1);
  std::atomic_signal_fence(std::memory_order_release);
  PendingSet = 1;
}

void ClearPending() {
  PendingSet = 0;
  std::atomic_signal_fence(std::memory_order_release);
}

// Every signal that can be blocked held back while it lives, so that a
// name is made and recorded for UnlinkPendingTemporary as one step: a
// handler never runs between them, with a file named but not recorded.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

constexpr mode_t PermissionBits = S_IRWXU | S_IRWXG | S_IRWXO;
constexpr mode_t AnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
// Temporary names: ".tavo-" and six random characters, short whatever the
// target's own name, so that a target named up to the longest name its
// directory takes can be replaced.
constexpr const char* TemporaryPrefix = ".tavo-";
constexpr const char* RandomPart = "XXXXXX";
constexpr int RandomLength = 6;

// What the new file takes from the old one.
struct OldFile {
  mode_t mode = 0;
  bool hasOwner = false;  // owner and group known: the old file is (or a link points to) a regular file
  uid_t owner = 0;
  gid_t group = 0;
  bool exists = false;  // path names something (a link counts, dangling or not)
};

// 0 when the user may write the regular file that name is or points to,
// whose details are info; otherwise why not (EACCES, EROFS ...).  For
// root, which may write anything, only a file that nobody may write counts
// as read-only: a file made read-only is never replaced, by anyone.
int WriteRefusal(const char* name, const struct stat& info) {
  if (::geteuid() == 0) return (info.st_mode & AnyWriteBit) != 0 ? 0 : EACCES;
  if (::faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) == 0) return 0;
  return errno != 0 ? errno : EACCES;
}

int ExamineOldFile(const char* path, OldFile& old) {
  struct stat info;
  if (::lstat(path, &info) == 0) {
    old.exists = true;
    struct stat target;
    const bool regular = S_ISREG(info.st_mode);
    const bool linkToRegular = S_ISLNK(info.st_mode) && ::stat(path, &target) == 0 && S_ISREG(target.st_mode);
    if (regular || linkToRegular) {
      const struct stat& file = regular ? info : target;
      old.mode = file.st_mode & PermissionBits;
      old.hasOwner = true;
      old.owner = file.st_uid;
      old.group = file.st_gid;
      return WriteRefusal(path, file);
    }
  } else if (errno != ENOENT) {
    return errno != 0 ? errno : EIO;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  old.mode = 0666 & ~mask;
  return 0;
}

// The new file, open on fd, gets the old one's owner and group (root), or
// its group (another user, where allowed), then its permission bits: in
// this order, since a change of owner clears the set-ID bits.  Best effort:
// what fails leaves the new file its creator's, and mode 0600 at most
// open, never more open than wanted.
void TakeOldProtections(int fd, const OldFile& old) {
  if (old.hasOwner) {
    if (::geteuid() == 0) {
      if (::fchown(fd, old.owner, old.group) != 0) {
        // Keep the file private to root rather than open it wider.
        return;
      }
    } else if (old.group != ::getegid()) {
      static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), old.group));
    }
  }
  static_cast<void>(::fchmod(fd, old.mode));
}

// Six random letters and digits in place of the last six characters of
// name (the "XXXXXX").  From getrandom; should it fail, from the clock and
// the process id, which still varies from call to call (the link that
// takes the name refuses a name that exists).
void RandomizeName(std::string& name) {
  static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[RandomLength];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) * 0x9E3779B97F4A7C15ULL ^
                             static_cast<unsigned long long>(::getpid());
    for (unsigned char& b : bytes) {
      mix = mix * 6364136223846793005ULL + 1442695040888963407ULL;
      b = static_cast<unsigned char>(mix >> 56);
    }
  }
  for (int i = 0; i < RandomLength; ++i) {
    name[name.size() - RandomLength + static_cast<std::size_t>(i)] =
        Alphabet[bytes[i] % (sizeof Alphabet - 1)];
  }
}

int ErrnoOr(int fallback) { return errno != 0 ? errno : fallback; }

// The new file is locked (flock, on its open file description) from before
// it has a name until its writer is done with it: a temporary file that
// nobody holds locked is the leftover of a writer that is gone (killed by
// SIGKILL while the file had a name), which the next replacement in that
// directory removes.  The lock ends with the writer, however it ends.
void LockNewFile(int fd) {
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

// A name that the replacement gives its temporary files: TemporaryPrefix
// and RandomLength letters and digits.
bool IsTemporaryName(const char* name) {
  const std::size_t prefix = std::strlen(TemporaryPrefix);
  if (std::strncmp(name, TemporaryPrefix, prefix) != 0) return false;
  for (int i = 0; i < RandomLength; ++i) {
    const char c = name[prefix + static_cast<std::size_t>(i)];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return name[prefix + RandomLength] == '\0';
}

// Removes from directory the temporary files of this user's replacements
// whose writers are gone: regular files of the temporary names, owned by
// this user, that nobody holds locked.  One that a writer holds is left.
void RemoveLeftovers(const std::string& directory) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    struct stat named {};
    if (::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != ::geteuid()) {
      continue;
    }
    const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino) {
      ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

void SyncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    Calls.sync(fd);
    ::close(fd);
  }
}

bool UnnamedNotSupported(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

// Write, sync and close the new file open on fd; 0 or why not, with the
// stage.
ReplaceResult FillAndClose(int fd, const ReplaceContent& content) {
  Calls.between(ReplaceStep::Created);
  errno = 0;
  int error = content(fd);
  if (error != 0) {
    Calls.close(fd);
    return {error, ReplaceStage::Write};
  }
  Calls.between(ReplaceStep::Written);
  errno = 0;
  if (Calls.sync(fd) != 0) {
    error = ErrnoOr(EIO);
    Calls.close(fd);
    return {error, ReplaceStage::Sync};
  }
  Calls.between(ReplaceStep::Synced);
  errno = 0;
  if (Calls.close(fd) != 0) return {ErrnoOr(EIO), ReplaceStage::Close};
  Calls.between(ReplaceStep::Closed);
  return {};
}

// The link of the unnamed file open on keep to name, then the rename of
// name over path; the errno of the call that failed in linkError or
// renameError.  After a failed rename name is removed again.
struct LinkAndRename {
  int linkError = 0;
  int renameError = 0;
};

LinkAndRename LinkThenRename(int keep, const std::string& name, const std::string& path) {
  LinkAndRename outcome;
  {
    const SignalsHeld held;
    errno = 0;
    if (Calls.linkUnnamed(keep, name.c_str()) != 0) {
      outcome.linkError = ErrnoOr(EIO);
      return outcome;
    }
    SetPending(name);
  }
  errno = 0;
  if (Calls.rename(name.c_str(), path.c_str()) != 0) {
    outcome.renameError = ErrnoOr(EIO);
    Calls.unlink(name.c_str());
  }
  ClearPending();
  return outcome;
}

// LinkThenRename made by a child process (vfork; the child may share this
// process's memory or not, so the outcome comes back through a pipe), so
// that a kill of this process between the link and the rename (SIGKILL
// included) does not stop the rename: no second name is left.  Only a kill
// of the child itself, which nothing sends but a kill of the whole process
// group, could leave the name.  Without a pipe or a process to spare, the
// two calls are made here.
LinkAndRename LinkThenRenameInChild(int keep, const std::string& name, const std::string& path) {
  int channel[2];
  if (::pipe2(channel, O_CLOEXEC) != 0) return LinkThenRename(keep, name, path);
  const pid_t child = ::vfork();
  if (child == 0) {
    const LinkAndRename outcome = LinkThenRename(keep, name, path);
    const bool told = ::write(channel[1], &outcome, sizeof outcome) == static_cast<ssize_t>(sizeof outcome);
    ::_exit(told ? 0 : 1);
  }
  if (child < 0) {
    ::close(channel[0]);
    ::close(channel[1]);
    return LinkThenRename(keep, name, path);
  }
  ::close(channel[1]);
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  LinkAndRename outcome;
  ssize_t got;
  do got = ::read(channel[0], &outcome, sizeof outcome);
  while (got < 0 && errno == EINTR);
  ::close(channel[0]);
  if (got != static_cast<ssize_t>(sizeof outcome)) {
    // The child ended without telling (killed): whether the rename was made
    // is not known; the name, if it is still there, goes.
    ::unlink(name.c_str());
    outcome = {0, EIO};
  }
  return outcome;
}

// The unnamed file open on keep gets the name path: directly when path does
// not exist, so that it never has another name; else under a free random
// name beside path that is at once renamed over path (LinkThenRenameInChild).
ReplaceResult LinkIntoPlace(int keep, const std::string& path, const std::string& directoryPrefix,
                            bool pathExists) {
  errno = 0;
  if (!pathExists) {
    if (Calls.linkUnnamed(keep, path.c_str()) == 0) return {};
    if (errno != EEXIST) return {ErrnoOr(EIO), ReplaceStage::Rename};
    // Made meanwhile by someone else: replaced like any existing file.
  }
  std::string name = directoryPrefix + TemporaryPrefix + RandomPart;
  if (name.size() >= sizeof PendingName) return {ENAMETOOLONG, ReplaceStage::Rename};
  LinkAndRename outcome{EEXIST, 0};
  for (int attempt = 0; attempt < 100 && outcome.linkError == EEXIST; ++attempt) {
    RandomizeName(name);
    outcome = LinkThenRenameInChild(keep, name, path);
  }
  if (outcome.linkError != 0) return {outcome.linkError, ReplaceStage::Rename};
  if (outcome.renameError != 0) return {outcome.renameError, ReplaceStage::Rename};
  return {};
}

}  // namespace

ReplaceCalls DefaultReplaceCalls() { return SystemCalls; }

void SetReplaceCalls(const ReplaceCalls& calls) { Calls = calls; }

int WriteReplacement(int fd, const void* data, std::size_t size) {
  return WriteAll(fd, data, size, Calls.write);
}

bool DirectoryAtFault(const ReplaceResult& result) {
  return result.stage == ReplaceStage::Create && result.error != ENOENT && result.error != ENOTDIR &&
         result.error != ENAMETOOLONG;
}

std::string ReplaceFailureReason(const std::string& path, const ReplaceResult& result) {
  const std::string reason = std::strerror(result.error);
  if (!DirectoryAtFault(result)) return reason;
  const std::size_t slash = path.rfind('/');
  const std::string directory =
      slash == std::string::npos ? "the current directory" : path.substr(0, slash == 0 ? 1 : slash);
  return "cannot create a temporary file in " + directory + ": " + reason;
}

void UnlinkPendingTemporary() {
  if (PendingSet == 0) return;
  std::atomic_signal_fence(std::memory_order_acquire);
  const int savedErrno = errno;
  ::unlink(PendingName);
  errno = savedErrno;
}

namespace {

// The signal is blocked while the handler runs: raised again with the
// default action, it ends the process as the handler returns.
void OnEndingSignal(int sig) {
  UnlinkPendingTemporary();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
  ::raise(sig);
}

}  // namespace

bool EndsProcessByDefault(int sig) {
  switch (sig) {
    case SIGKILL:
    case SIGSTOP:
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
    case SIGCONT:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
      return false;
    default:
      return sig >= 1 && sig <= SIGRTMAX;
  }
}

void UnlinkPendingTemporaryOnSignals() {
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  // The others wait while one removes the file, so that the first decides
  // the status.
  sigfillset(&action.sa_mask);
  for (int sig = 1; sig <= SIGRTMAX; ++sig) {
    if (!EndsProcessByDefault(sig)) continue;
    struct sigaction inherited {};
    // Numbers the C library keeps for itself refuse to be read or set.
    if (::sigaction(sig, nullptr, &inherited) != 0 || inherited.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &action, nullptr);
  }
}

ReplaceResult ReplaceFile(const std::string& path, std::string_view bytes) {
  return ReplaceFile(path, [bytes](int fd) { return WriteReplacement(fd, bytes.data(), bytes.size()); });
}

// What beforeRename says of the complete new file: go on (error 0 and
// stage Done), keep the old file (stage Kept) or fail (stage Verify).
ReplaceResult AskBeforeRename(const ReplaceCheck& beforeRename) {
  if (!beforeRename) return {};
  const int answer = beforeRename();
  if (answer == 0) return {};
  if (answer == ReplaceKeepOld) return {0, ReplaceStage::Kept};
  return {answer, ReplaceStage::Verify};
}

ReplaceResult ReplaceFile(const std::string& path, const ReplaceContent& content,
                          const ReplaceCheck& beforeRename) {
  OldFile old;
  if (const int refused = ExamineOldFile(path.c_str(), old); refused != 0) {
    return {refused, ReplaceStage::Check};
  }
  const std::size_t slash = path.rfind('/');
  const std::string directoryPrefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string directory = directoryPrefix.empty() ? "." : directoryPrefix;
  RemoveLeftovers(directory);

  // The unnamed way, where the file system has it.
  errno = 0;
  const int unnamed = Calls.openUnnamed(directory.c_str(), S_IRUSR | S_IWUSR);
  if (unnamed >= 0) {
    LockNewFile(unnamed);
    TakeOldProtections(unnamed, old);
    // A second descriptor keeps the file alive between the close (which
    // reports what the first one's writes came to) and the link.
    const int keep = ::fcntl(unnamed, F_DUPFD_CLOEXEC, 3);
    if (keep < 0) {
      const int error = ErrnoOr(EMFILE);
      Calls.close(unnamed);
      return {error, ReplaceStage::Create};
    }
    ReplaceResult result = FillAndClose(unnamed, content);
    if (result.error == 0) result = AskBeforeRename(beforeRename);
    if (result.error == 0 && result.stage == ReplaceStage::Done) {
      result = LinkIntoPlace(keep, path, directoryPrefix, old.exists);
    }
    ::close(keep);
    if (result.error != 0 || result.stage == ReplaceStage::Kept) return result;
    Calls.between(ReplaceStep::Renamed);
    SyncDirectory(directory);
    return {};
  }
  const int unnamedError = ErrnoOr(EIO);
  if (!UnnamedNotSupported(unnamedError)) return {unnamedError, ReplaceStage::Create};

  // The named way: a random name beside path, renamed over it.
  const std::string nameTemplate = directoryPrefix + TemporaryPrefix + RandomPart;
  if (nameTemplate.size() >= sizeof PendingName) return {ENAMETOOLONG, ReplaceStage::Create};
  std::string name;
  int fd = -1, keep = -1;
  for (int attempt = 0; attempt < 100 && keep < 0; ++attempt) {
    name = nameTemplate;
    {
      const SignalsHeld held;
      errno = 0;
      fd = Calls.createTemp(name.data());
      if (fd < 0) return {ErrnoOr(EIO), ReplaceStage::Create};
      SetPending(name);
    }
    // Locked, then still the file of that name: another replacement's
    // RemoveLeftovers may have taken it for a leftover in the moment before
    // the lock, and then the file is made again.
    LockNewFile(fd);
    struct stat opened {
    }, named{};
    if (::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino) {
      // The lock is kept through the close of fd to the rename.
      keep = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
      if (keep < 0) {
        const int error = ErrnoOr(EMFILE);
        Calls.close(fd);
        Calls.unlink(name.c_str());
        ClearPending();
        return {error, ReplaceStage::Create};
      }
    } else {
      ClearPending();
      Calls.close(fd);
    }
  }
  if (keep < 0) return {EEXIST, ReplaceStage::Create};
  TakeOldProtections(fd, old);
  ReplaceResult result = FillAndClose(fd, content);
  if (result.error == 0) result = AskBeforeRename(beforeRename);
  if (result.error == 0 && result.stage == ReplaceStage::Done) {
    errno = 0;
    if (Calls.rename(name.c_str(), path.c_str()) != 0) result = {ErrnoOr(EIO), ReplaceStage::Rename};
  }
  if (result.error != 0 || result.stage == ReplaceStage::Kept) {
    Calls.unlink(name.c_str());
    ClearPending();
    ::close(keep);
    return result;
  }
  ClearPending();
  ::close(keep);
  Calls.between(ReplaceStep::Renamed);
  SyncDirectory(directory);
  return {};
}
