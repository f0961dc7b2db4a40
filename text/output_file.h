// Where an output that the user names goes (tavo-calc's -o FILE, its log
// with --in-place, a map), and the one way it is written: a regular file
// is replaced whole by the atomic replacement (text/replace_file.h), at the
// file itself, links followed; anything else (a device, a FIFO, a socket, a
// terminal, one of the program's own descriptors) is opened and written as
// it is, as sort -o and cp do.  Nothing but a regular file is ever
// replaced: /dev/null stays the null device, a FIFO stays a FIFO.
//
// ResolveOutput(name, out): what name is, without opening it.  Returns 0,
//   or the errno that stops the resolution (ELOOP for a loop of links,
//   EACCES for a link that is not followed, see below, or lstat's error).
//   * "-" is standard output (Descriptor 1);
//   * a name that does not exist is a new regular file at that name;
//   * a regular file is itself; out.info holds its details (links, inode);
//   * a symbolic link is followed, link by link, to what it ends at; a
//     relative link is read from the link's own directory.  When it ends at
//     a regular file, or at nothing (a dangling link), out.path is that
//     file's name, so that the replacement takes place in the file's own
//     directory and every link keeps pointing to it.  A link in a sticky
//     directory that others may write (/tmp) is followed only when it is the
//     user's own or the directory owner's, as the kernel's protected_symlinks
//     rule has it: another user's link there does not send a root's output
//     over a file of its choosing (EACCES).
//   * a link of /proc (/dev/stdout, /dev/fd/N, /proc/self/fd/N) to one of
//     this process's descriptors is that descriptor, written through a copy
//     of it, so that a file opened for appending is appended to; any other
//     link of /proc is opened as it is;
//   * anything else (a device, a FIFO, a socket, a directory) is Through:
//     opened by name and written as it is.
//
// OpenOutput(out): a new descriptor for writing a Descriptor or Through
//   output (the caller closes it), or -1 with errno.  A standard descriptor
//   that was closed when the program started (text/standard_descriptors.h)
//   gives EBADF: its /dev/null is not an output.  A FIFO's open waits for
//   its reader, as the shell's does.
//
// WriteOutput(out, content, beforeRename): the output written: a File by
//   ReplaceFile (beforeRename as there), anything else through OpenOutput,
//   content(fd) and close.  Returns as ReplaceFile does; opening is stage
//   Create.
//
// OutputFailureReason(out, result): the reason of a failed WriteOutput, for
//   a message that names the output first: "standard output is closed",
//   ReplaceFailureReason's text for a file, or the errno's text.
#pragma once

#include <string>

#include <sys/stat.h>

#include "text/replace_file.h"

enum class OutputKind {
  File,        // a regular file, or none yet: replaced whole at path
  Through,     // anything else: opened at path and written as it is
  Descriptor,  // one of the program's descriptors: written through a copy
};

struct OutputFile {
  OutputKind kind = OutputKind::File;
  std::string name;     // as the user gave it, for messages
  std::string path;     // File: the file to replace, links followed; Through: name
  int descriptor = -1;  // Descriptor: its number
  bool exists = false;  // info holds what the output is now (stat, links followed)
  struct stat info {};
};

int ResolveOutput(const std::string& name, OutputFile& out);
int OpenOutput(const OutputFile& out);
ReplaceResult WriteOutput(const OutputFile& out, const ReplaceContent& content,
                          const ReplaceCheck& beforeRename = {});
std::string OutputFailureReason(const OutputFile& out, const ReplaceResult& result);

// True when both are regular files and the same one (device and inode):
// an output that would overwrite an input.
bool SameRegularFile(const struct stat& a, const struct stat& b);
