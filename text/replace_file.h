// The one atomic replacement of a file, for TAVO.DAT and for the maps.
//
// ReplaceFile(path, content): makes the file named path hold exactly the
//   bytes that content writes, or leaves it as it was.  At every moment
//   path is either the previous complete file (or absent, when there was
//   none) or the new complete one.  Returns a ReplaceResult: error 0, or
//   the errno of the step that failed, with that step.
//
//   How, in order:
//   1. Check.  An existing path that the user may not write is refused with
//      EACCES (or what access(2) says, EROFS ...), whether it is the file
//      itself or a symbolic link to a regular file.  Root may write
//      anything, so for root a file with no write bit at all (0444, 0555,
//      0000) counts as read-only.  The new file is to get the old file's
//      permission bits (mode & 0777; the set-user-ID, set-group-ID and
//      sticky bits are not kept), and, when root replaces it, its owner and
//      group; another user's save keeps the group where the user belongs
//      to it.  For a symbolic link these come from the regular file it
//      points to; a new path, a dangling link or a link to anything but a
//      regular file gives a new file's mode, 0666 less the umask.
//   2. Create the new file in path's directory, so that the final rename
//      stays within one file system.  Where the file system supports it
//      the file is opened with O_TMPFILE and has no name at all until it
//      is complete; elsewhere it gets a random name, ".tavo-" and six
//      random letters and digits (mkostemp), that another user cannot
//      predict, and UnlinkPendingTemporary can remove it.  A failure here
//      is the directory's (stage Create): it cannot take a new file.
//   3. Write: content(fd) writes the bytes, through WriteReplacement; it
//      returns 0, or an errno, or any other non-zero value for a failure
//      of its own, which comes back as the error unchanged.
//   4. Sync the file's content to disk (fsync), then close its descriptor
//      (a close can report a deferred write error); an unnamed file is
//      kept open through a second descriptor until it has a name.
//   5. Rename into place.  An unnamed file is linked (linkat) to path
//      itself when path does not exist, so that it never has another
//      name; otherwise it is linked to a random name beside path and that
//      name renamed over path.  The directory is then synced, so that the
//      rename itself survives a crash (best effort: the new file is
//      complete and in place whether or not that sync succeeds).
//   Between steps 4 and 5, beforeRename, when given, is asked whether the
//   new file may take path's place: 0 lets it; ReplaceKeepOld keeps path
//   as it was, removes the new file and ends the replacement as a success
//   (stage Kept); any other value keeps path as it was and fails with that
//   value as the error (stage Verify).  It is called as late as can be, so
//   that what it checks (a log that must not have changed meanwhile) holds
//   at the rename.
//   A failure at any step removes the new file and leaves path as it was.
//   path's own links are never followed for writing: a symbolic link named
//   path is replaced by a regular file, and what it points to is left
//   alone; a hard link to path keeps the old content.  The outputs that a
//   user names go through text/output_file.h, which follows links and
//   writes what is not a regular file as it is.
//
//   Killed at any moment (SIGKILL included), the replacement leaves path
//   old or new and, with O_TMPFILE, no other file, except in the moment
//   between the link to the random name and the rename over path, where
//   a complete copy of the new file can remain under that name (the helper
//   that renames it must be killed too: a kill of the process group).
//   Without O_TMPFILE a kill leaves the named temporary file, unless the
//   signal is one whose handler calls UnlinkPendingTemporary; the name is
//   made and recorded for the handler with every signal held back, so no
//   handler runs between the two.  Such a leftover is ".tavo-" and six
//   letters and digits, and the next replacement in that directory by the
//   same user removes it: a writer holds its temporary file locked (flock)
//   as long as it lives, so one that nobody holds is a leftover.
//
// UnlinkPendingTemporary(): removes the named temporary file of a
//   replacement under way, if there is one; does nothing otherwise.
//   Async-signal-safe: for the handlers of the signals that end either
//   program (SIGINT, SIGTERM, SIGHUP, SIGPIPE ...).  After it the
//   replacement under way fails at its rename.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "text/write_all.h"

// The steps of a replacement, in the order they are taken.
enum class ReplaceStage {
  Check,   // the existing file was refused (read-only) or could not be examined
  Create,  // the directory could not take a new file
  Write,   // the content could not be written
  Sync,    // the content could not be synced to disk
  Close,   // the descriptor could not be closed
  Verify,  // beforeRename refused the new file
  Rename,  // the new file could not be put in place of the old one
  Done,    // the new file is in place
  Kept,    // beforeRename kept the old file: nothing was replaced
};

struct ReplaceResult {
  int error = 0;  // 0, or the errno (or content's own code) of the failure
  ReplaceStage stage = ReplaceStage::Done;
};

// The points between the steps, for tests that stop or kill the program
// there.  In order: Created (the new file exists, empty), Written, Synced,
// Closed, Renamed (path is the new file).
enum class ReplaceStep { Created, Written, Synced, Closed, Renamed };

// The file calls of a replacement.  Each behaves as the call of its name,
// -1 (or a short count for write) and errno on failure; tests replace them
// to inject faults.
struct ReplaceCalls {
  // open(directory, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); the errors
  // that mean "not supported here" (EOPNOTSUPP, EISDIR, EINVAL, ENOENT)
  // make the replacement use a named file instead.
  int (*openUnnamed)(const char* directory, mode_t mode);
  // mkostemp(nameTemplate, O_CLOEXEC): the template ends in "XXXXXX",
  // the file is made with mode 0600.
  int (*createTemp)(char* nameTemplate);
  ssize_t (*write)(int fd, const void* data, std::size_t size);
  int (*sync)(int fd);
  int (*close)(int fd);
  // linkat of the unnamed file open on fd to the new name.
  int (*linkUnnamed)(int fd, const char* name);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* name);
  // Called at each step boundary; does nothing by default.
  void (*between)(ReplaceStep step);
};

// The calls that go straight to the operating system.
ReplaceCalls DefaultReplaceCalls();
// Replace the calls that ReplaceFile uses (tests only).
void SetReplaceCalls(const ReplaceCalls& calls);

using ReplaceContent = std::function<int(int fd)>;
using ReplaceCheck = std::function<int()>;

// What beforeRename returns to keep the old file (a value no errno has).
inline constexpr int ReplaceKeepOld = -1000;

ReplaceResult ReplaceFile(const std::string& path, const ReplaceContent& content,
                          const ReplaceCheck& beforeRename = {});
// The same, for content that is one text.
ReplaceResult ReplaceFile(const std::string& path, std::string_view bytes);

// True when the failure is the directory's: the new file could not be
// created there although the directory exists (EACCES, EROFS, ENOSPC,
// EDQUOT ...), so that a message names the directory, not the file, as the
// cause.  A directory that does not exist (ENOENT, ENOTDIR) or a name too
// long is the path's fault, told as such.
bool DirectoryAtFault(const ReplaceResult& result);

// Why a replacement of path failed, for a message that names the file
// first: the errno's text, or, where the directory is at fault,
// "cannot create a temporary file in DIR: " and the errno's text ("the
// current directory" for a name without one).
std::string ReplaceFailureReason(const std::string& path, const ReplaceResult& result);

// WriteAll with the write call of the replacement, for content.
int WriteReplacement(int fd, const void* data, std::size_t size);

void UnlinkPendingTemporary();

// True for a signal whose default action ends the process and that a
// handler may catch: every number up to SIGRTMAX but SIGKILL and SIGSTOP
// and those ignored, continued or stopped by default (SIGCHLD, SIGURG,
// SIGWINCH, SIGCONT, SIGTSTP, SIGTTIN, SIGTTOU).  The C library keeps some
// numbers between the classic signals and SIGRTMIN for itself: they refuse
// a handler, and the callers leave them out when installing.
bool EndsProcessByDefault(int sig);

// For a program without handlers of its own (tavo-calc): installs, for
// every signal that EndsProcessByDefault, one that calls
// UnlinkPendingTemporary and then ends the program by that signal, as its
// default action would have (the status is the signal's: 131 for SIGQUIT,
// 142 for SIGALRM ...).  A signal the program was started with ignored
// stays ignored.  The program may set its own handlers for some (SIGXFSZ
// ignored, SIGINT and SIGTERM during a turn of the rotator) afterwards.
void UnlinkPendingTemporaryOnSignals();
