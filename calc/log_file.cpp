/*
 * Byte sources and sinks that carry a log between descriptors. A source is asked for bytes at an
 * offset and answers with a count, 0 at the end or a negative number on failure. Bytes from a pipe
 * are copied to the spool as they are read. FdSink gathers small pieces into blocks and holds on
 * to its first error, while TerminalSink escapes what it gets and passes it to another sink, so
 * its Finish has to come before the last Flush of an FdSink beneath it.
 */
#include "calc/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "text/escape.h"
#include "text/write_all.h"

namespace {

constexpr std::size_t OutputBlock = 1 << 16;

}  // namespace

FileSource::FileSource(int fd, std::uint64_t limit) : fd_(fd), limit_(limit) {
  const off_t here = lseek(fd, 0, SEEK_CUR);
  if (here > 0) start_ = static_cast<std::uint64_t>(here);
  // The limit comes in as a position in the file and is kept as a length from start_: 100 with the
  // descriptor at 30 leaves 70 bytes, and a limit at or before the start leaves none.
  if (limit_ != NoLimit) limit_ = limit_ > start_ ? limit_ - start_ : 0;
}

long FileSource::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
  if (offset >= limit_) return 0;
  size = static_cast<std::size_t>(std::min<std::uint64_t>(size, limit_ - offset));
  const ssize_t n = pread(fd_, buffer, size, static_cast<off_t>(start_ + offset));
  return static_cast<long>(n);
}

long SpoolSource::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
  if (offset != next_) {
    errno = ESPIPE;
    return -1;
  }
  const ssize_t n = read(fd_, buffer, size);
  if (n <= 0) return static_cast<long>(n);
  if (const int failed = WriteAll(spool_, buffer, static_cast<std::size_t>(n)); failed != 0) {
    errno = failed;
    return -1;
  }
  // Moved on only once the spool holds the bytes too, so the copy has everything the reader was
  // given.
  next_ += static_cast<std::uint64_t>(n);
  return static_cast<long>(n);
}

int OpenSpoolFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string directory = dir != nullptr && *dir != '\0' ? dir : "/tmp";
  int fd = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // A file system without unnamed files: a named one, removed at once.
  std::string name = directory + "/tavo-calc-XXXXXX";
  fd = mkostemp(name.data(), O_CLOEXEC);
  // mkostemp has put the real name into name; the open descriptor keeps the file alive after the
  // unlink.
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

FdSink::FdSink(int fd, AdifSource* compare)
    : fd_(fd),
      held_(new char[OutputBlock]),
      compare_(compare),
      compared_(compare != nullptr ? new char[OutputBlock] : nullptr) {}

// Most pieces are a few bytes, copied into the block; a piece as long as
// a block goes out on its own once the block is written.
void FdSink::Put(std::string_view bytes) {
  if (error_ != 0 || bytes.empty()) return;
  // With 65000 bytes held there is room for 536, so a piece of 600 first sends the block out and
  // is then copied to its start.
  if (bytes.size() > OutputBlock - size_) {
    if (Flush() != 0) return;
    if (bytes.size() >= OutputBlock) {
      error_ = Write(bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(held_.get() + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

int FdSink::Flush() {
  if (error_ == 0 && size_ > 0) error_ = Write(held_.get(), size_);
  size_ = 0;
  return error_;
}

int FdSink::Write(const char* data, std::size_t size) {
  // The source may return fewer bytes than asked, so the comparison goes on from where it stopped.
  // The first difference, early end or failed read settles same_ for good, and later blocks skip
  // the reading.
  for (std::size_t at = 0; compare_ != nullptr && same_ && at < size;) {
    const std::size_t want = std::min(size - at, OutputBlock);
    const long got = compare_->ReadAt(written_ + at, compared_.get(), want);
    if (got <= 0 || std::memcmp(compared_.get(), data + at, static_cast<std::size_t>(got)) != 0) {
      same_ = false;
      break;
    }
    at += static_cast<std::size_t>(got);
  }
  written_ += size;
  return WriteAll(fd_, data, size);
}

bool FdSink::SameAsSource() {
  if (compare_ == nullptr || !same_ || error_ != 0 || size_ != 0) return false;
  char past;
  // Equal bytes so far could still be just the beginning of a longer source; only a read of 0 here
  // shows that it ends at the same place.
  return compare_->ReadAt(written_, &past, 1) == 0;
}

void TerminalSink::Put(std::string_view bytes) {
  escaped_.clear();
  if (held_.empty()) {
    held_.assign(bytes.substr(AppendEscaped(escaped_, bytes, EscapeLayout::Rows, true)));
  } else {
    held_ += bytes;
    // The count AppendEscaped returns is taken off the front, leaving the unfinished tail for the
    // next piece.
    held_.erase(0, AppendEscaped(escaped_, held_, EscapeLayout::Rows, true));
  }
  out_.Put(escaped_);
}

void TerminalSink::Finish() {
  escaped_.clear();
  AppendEscaped(escaped_, held_, EscapeLayout::Rows, false);
  held_.clear();
  out_.Put(escaped_);
}
