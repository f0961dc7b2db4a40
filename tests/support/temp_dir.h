// Temporary directories and whole files, for the unit tests, the end-to-end
// tests and the fuzz targets.  Nothing here needs GoogleTest.
#pragma once

#include <fcntl.h>   // O_TMPFILE
#include <stdlib.h>  // mkdtemp
#include <unistd.h>  // close, usleep

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

// A fresh directory under the system's temporary directory, made by the
// constructor and removed, with all it holds, by the destructor.  When it
// cannot be made, Made() is false and Path() empty.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "tavo-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (Made()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  bool Made() const { return !path_.empty(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A TempDir that is the current directory while the object lives; the
// directory current before is current again afterwards.
class InsideTempDir {
 public:
  explicit InsideTempDir(const std::string& prefix = "tavo-test") : dir_(prefix) {
    std::error_code failed;
    previous_ = std::filesystem::current_path(failed);
    if (failed || !dir_.Made()) return;
    std::filesystem::current_path(dir_.Path(), failed);
    entered_ = !failed;
  }
  // Back to the previous directory before dir_ is removed.
  ~InsideTempDir() {
    std::error_code ignored;
    if (entered_) std::filesystem::current_path(previous_, ignored);
  }
  InsideTempDir(const InsideTempDir&) = delete;
  InsideTempDir& operator=(const InsideTempDir&) = delete;

  bool Entered() const { return entered_; }
  const std::filesystem::path& Path() const { return dir_.Path(); }

 private:
  TempDir dir_;
  std::filesystem::path previous_;
  bool entered_ = false;
};

// The whole content of a file; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replace a file's content with exactly these bytes.
inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The names in a directory.
inline std::set<std::string> Listing(const std::filesystem::path& dir = ".") {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// The names in dir once the helper process of a file replacement, which
// may outlive a killed program by the time of its link and rename (a few
// microseconds, more on a loaded machine or under an emulator), has
// ended: listed again while more than one name is there, for at most 2 s.
// A name left for good is still in the listing.
inline std::set<std::string> SettledListing(const std::filesystem::path& dir = ".") {
  std::set<std::string> names = Listing(dir);
  for (int i = 0; i < 400 && names.size() > 1; ++i) {
    ::usleep(5000);
    names = Listing(dir);
  }
  return names;
}

// Whether the file system of dir makes unnamed files (O_TMPFILE), which
// the file replacement uses so that an interrupted one leaves nothing.
inline bool UnnamedFilesWork(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}
