// A fresh temporary current directory for each test that touches TAVO.DAT.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <unistd.h>

// Binary mode keeps \r\n and character 26 as given. The stream closes on return, so a following
// read sees all the bytes.
inline void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}
// A file that cannot be opened reads as an empty string.
inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// The names in the current directory.
inline std::set<std::string> Listing() {
  // A sorted set, so comparisons do not depend on the directory's order.
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.insert(e.path().filename().string());
  return names;
}

class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    oldDir_ = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "tavo-station-XXXXXX").string();
    // mkdtemp replaces the X's inside tmpl itself, so the name is copied to dir_ only afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // Leaves the directory before removing it.
    std::filesystem::current_path(oldDir_);
    std::filesystem::remove_all(dir_);
  }

 private:
  std::filesystem::path oldDir_;
  std::filesystem::path dir_;
};
