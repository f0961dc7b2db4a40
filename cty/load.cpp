/*
 * Reads a country file into memory whole, parses it, then does the same for the numbers file
 * beside it. The order matters, since the numbers are matched to entities already parsed. One text
 * buffer serves both reads, as the parsed file holds strings of its own.
 */
#include "cty/load.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// The whole file at path into text: 0, or an errno; -1 for a file over
// the limit.
int ReadWhole(const std::string& path, std::string& text) {
  const Descriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return errno;
  text.clear();
  constexpr std::size_t Block = 1 << 16;
  for (;;) {
    // The buffer grows a block at a time, so no size is needed beforehand; each read lands after
    // the bytes already held.
    const std::size_t size = text.size();
    text.resize(size + Block);
    const ssize_t n = read(file.fd, text.data() + size, Block);
    if (n < 0) {
      text.resize(size);
      if (errno == EINTR) continue;
      // The errno is copied out before Descriptor's destructor runs, so close cannot alter it.
      return errno;
    }
    text.resize(size + static_cast<std::size_t>(n));
    if (n == 0) return 0;
    // Exactly 16 MiB passes; one byte more is refused.
    if (text.size() > MaxCountryFileBytes) return -1;
  }
}

CtyLoad Refused(int error, const std::string& path, std::string& message) {
  if (error < 0) {
    message = path + ": larger than 16 MiB, not a country file";
    return CtyLoad::Malformed;
  }
  message = path + ": " + std::strerror(error);
  return CtyLoad::Unreadable;
}

}  // namespace

std::string DxccFileBeside(const std::string& path) {
  constexpr std::string_view Dat = ".dat";
  // With <=, a bare ".dat" also yields "".
  if (path.size() <= Dat.size() || path.compare(path.size() - Dat.size(), Dat.size(), Dat) != 0) return "";
  return path.substr(0, path.size() - Dat.size()) + ".csv";
}

CtyLoad LoadCountryFile(const std::string& path, CountryFile& file, std::string& message) {
  std::string text;
  if (const int error = ReadWhole(path, text); error != 0) return Refused(error, path, message);
  CtyFault fault;
  if (!ParseCountryFile(text, file, fault)) {
    message = path + " line " + std::to_string(fault.line) + ": " + fault.what;
    return CtyLoad::Malformed;
  }
  const std::string csv = DxccFileBeside(path);
  if (csv.empty()) return CtyLoad::Loaded;
  if (const int error = ReadWhole(csv, text); error != 0) {
    // Only a missing file is excused; one that exists but cannot be read fails the load.
    if (error == ENOENT) return CtyLoad::Loaded;
    // The entities are already in file, so it is emptied.
    file = CountryFile();
    return Refused(error, csv, message);
  }
  if (!ParseDxccNumbers(text, file, fault)) {
    file = CountryFile();
    message = csv + " line " + std::to_string(fault.line) + ": " + fault.what;
    return CtyLoad::Malformed;
  }
  return CtyLoad::Loaded;
}
