// Text files in the current directory: open, create, read, write and close.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "text/io_error.h"
#include "text/number_reader.h"
#include "text/textfile.h"
#include "text/write_all.h"

namespace {

// File reads between two calls of the poll: 64 reads of a 512-byte
// buffer, 32 KB.
constexpr int ReadsPerPoll = 64;

void (*Poll)() = nullptr;

// An open or close failure keeps an error already pending: the first one
// is the one reported.
void SetError(std::uint16_t code) {
  if (IoErrorCode == 0) IoErrorCode = code;
}

// The code for a failed open: as DOS tells them apart, a missing directory
// on the way is "path not found", a missing file "file not found".
std::uint16_t OpenErrorCode(const char* name, int errnoValue) {
  if (errnoValue == ENOENT) {
    std::string_view path(name);
    std::size_t slash = path.find_last_of('/');
    if (slash != std::string_view::npos && slash > 0) {
      std::string parent(path.substr(0, slash));
      struct stat info;
      if (::stat(parent.c_str(), &info) != 0) return IoPathNotFound;
    }
  }
  return DosErrorCode(errnoValue);
}

void Attach(TextFile& file, int fd) {
  file.fd = fd;
  file.atEnd = false;
  file.size = 0;
  file.pos = 0;
  file.readsSincePoll = 0;
}

void Detach(TextFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  Attach(file, -1);
}

bool CanRead(TextFile& file) {
  if (file.fd < 0) {
    IoErrorCode = IoFileNotOpen;
    return false;
  }
  return true;
}

// The characters of a file opened for reading, through its buffer.
class FileSource final : public TextSource {
 public:
  explicit FileSource(TextFile& file) : f_(file) {}

  int Peek() override {
    while (f_.pos >= f_.size) {
      if (f_.atEnd) return NoChar;
      if (++f_.readsSincePoll >= ReadsPerPoll) {
        f_.readsSincePoll = 0;
        if (Poll != nullptr) Poll();
      }
      ssize_t n = ::read(f_.fd, f_.buffer, sizeof f_.buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        IoErrorCode = DosErrorCode(errno);
        f_.atEnd = true;
        return NoChar;
      }
      if (n == 0) {
        f_.atEnd = true;
        return NoChar;
      }
      f_.size = static_cast<int>(n);
      f_.pos = 0;
    }
    return static_cast<std::uint8_t>(f_.buffer[f_.pos]);
  }

  void Advance() override { ++f_.pos; }

 private:
  TextFile& f_;
};

}  // namespace

void SetTextFilePoll(void (*poll)()) { Poll = poll; }

TextFile::~TextFile() {
  if (fd >= 0) ::close(fd);
}

// Only a regular file is read as a text file.  The open does not block,
// so a FIFO with no writer (or a device that waits) cannot hold the program
// before the file's kind is known; what is not a regular file (FIFO,
// device, socket, directory) is refused as access denied.  The reads of a
// regular file never block, so the descriptor is left as it is.
void OpenTextFile(TextFile& file, const char* name) {
  Detach(file);
  int fd;
  do fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    SetError(OpenErrorCode(name, errno));
    return;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    SetError(IoAccessDenied);
    return;
  }
  Attach(file, fd);
}

void CloseTextFile(TextFile& file) {
  if (file.fd < 0) {
    SetError(IoFileNotOpen);
    return;
  }
  int result = ::close(file.fd);
  int closeErrno = errno;
  Attach(file, -1);
  if (result != 0 && closeErrno != EINTR) SetError(DosErrorCode(closeErrno));
}

long double ReadNumber(TextFile& file) {
  if (IoErrorCode != 0 || !CanRead(file)) return 0;
  FileSource source(file);
  return ReadNumberFrom(source);
}

bool NumberAhead(TextFile& file) {
  if (IoErrorCode != 0 || !CanRead(file)) return false;
  FileSource source(file);
  return NumberAheadFrom(source);
}

std::string ReadText(TextFile& file, int maximum) {
  if (IoErrorCode != 0 || !CanRead(file)) return "";
  FileSource source(file);
  return ReadTextFrom(source, maximum);
}

void SkipLine(TextFile& file) {
  if (IoErrorCode != 0 || !CanRead(file)) return;
  FileSource source(file);
  SkipLineFrom(source);
}
