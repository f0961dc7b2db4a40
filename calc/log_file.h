// The files of tavo-calc --adif: the log read through a descriptor for the
// streaming reader, a pipe spooled to a temporary file on the way so that
// it can be read a second time, and the output written in blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "adif/reader.h"

// A regular file read by position (pread), from the descriptor's offset
// when it was made (standard input may have been read from already), and
// no further than limit bytes from there: the end of the file as it was,
// however it grows meanwhile.
class FileSource : public AdifSource {
 public:
  static constexpr std::uint64_t NoLimit = ~std::uint64_t{0};
  explicit FileSource(int fd, std::uint64_t limit = NoLimit);
  long ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override;

 private:
  int fd_;
  std::uint64_t start_ = 0;
  std::uint64_t limit_;  // from start_
};

// A pipe (or anything else that reads once), each block also written to
// spool, a temporary file, which a FileSource then reads again.  Read in
// order only.  A failed write to the spool is a failed read (errno kept).
class SpoolSource : public AdifSource {
 public:
  SpoolSource(int fd, int spool) : fd_(fd), spool_(spool) {}
  long ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override;

 private:
  int fd_, spool_;
  std::uint64_t next_ = 0;
};

// A temporary file with no name, for the spool, in $TMPDIR or /tmp; -1
// with errno on failure.
int OpenSpoolFile();

// The output, written in blocks of 64 KiB through the one write loop; the
// first failure is kept (error, an errno) and later bytes are dropped.
// With a source to compare, each block written is also compared with the
// source's bytes at the same place, so that a log rewritten to the very
// bytes it holds can be left untouched.
class FdSink : public AdifSink {
 public:
  explicit FdSink(int fd, AdifSource* compare = nullptr);
  void Put(std::string_view bytes) override;
  // Writes what is held; the first failure's errno, or 0.
  int Flush();
  int Error() const { return error_; }
  // After Flush, with a source to compare: true when every byte written
  // equals the source's and the source holds no more.
  bool SameAsSource();

 private:
  int Write(const char* data, std::size_t size);
  int fd_;
  std::unique_ptr<char[]> held_;  // one block, filled up to size_
  std::size_t size_ = 0;
  int error_ = 0;
  AdifSource* compare_;
  std::unique_ptr<char[]> compared_;  // the source's block, with compare_
  std::uint64_t written_ = 0;
  bool same_ = true;
};

// The output on a terminal: the bytes put pass to out escaped as messages
// are (text/escape.h), their tabs and line ends kept, so that a log's
// control characters and bytes that are not UTF-8 are shown rather than
// obeyed.  A character, or a carriage return and line feed, cut between
// two pieces is escaped whole with the later one; Finish escapes what is
// still held at the end.
class TerminalSink : public AdifSink {
 public:
  explicit TerminalSink(AdifSink& out) : out_(out) {}
  void Put(std::string_view bytes) override;
  void Finish();

 private:
  AdifSink& out_;
  std::string held_;     // at most 3 bytes: the start of what the next piece ends
  std::string escaped_;  // kept from piece to piece, with its room
};
