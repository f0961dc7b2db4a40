// tavo-calc's batch loop on arbitrary input that arrives through a pipe in
// reads of sizes the fuzzer chooses.  Property: one line out per line in,
// each equal to the answer to that line alone (BatchLine; an overlong line
// is the one error for it), whatever the reads; the status says whether
// every line was good.
//
// The input: a first byte of settings (bit 0 the exact geodesic, bit 1 a
// home station), four bytes that give the sizes of the reads in turn, then
// the lines.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "calc/batch.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::size_t LineLimit = 4096;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t ReadSizeBytes = 4;

// Small reads cut lines anywhere; large ones carry an overlong line and the
// start of the next in one.
std::size_t ReadSize(std::uint8_t b) { return b < 128 ? std::size_t{b} + 1 : std::size_t{b - 127u} * 128; }

// The answers the input's lines get when each is asked alone.
std::string Expected(std::string_view text, const BatchSettings& settings, bool& allGood) {
  std::string out;
  allGood = true;
  bool first = true;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.size() > LineLimit) {
      out += "ERROR\ta line longer than 4096 characters\n";
      allGood = false;
    } else {
      if (first && line.substr(0, ByteOrderMark.size()) == ByteOrderMark)
        line.remove_prefix(ByteOrderMark.size());
      if (!BatchLine(line, settings, out)) allGood = false;
    }
    first = false;
  }
  return out;
}

std::size_t Lines(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
         (!text.empty() && text.back() != '\n' ? 1 : 0);
}

bool WriteAllOf(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 + ReadSizeBytes) return 0;
  static CalcPoint home;
  static const bool homeRead = [] {
    std::string why;
    return ParsePoint("FN31pr", home, why);
  }();
  if (!homeRead) FuzzFailure("the home point does not read");
  BatchSettings settings;
  settings.exact = (data[0] & 1) != 0;
  if ((data[0] & 2) != 0) settings.home = &home;
  std::size_t sizes[ReadSizeBytes];
  for (std::size_t i = 0; i < ReadSizeBytes; ++i) sizes[i] = ReadSize(data[1 + i]);
  const std::string text(reinterpret_cast<const char*>(data) + 1 + ReadSizeBytes, size - 1 - ReadSizeBytes);

  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) FuzzFailure("cannot make a pipe");
  std::thread writer([&] {
    if (!WriteAllOf(in[1], text)) FuzzFailure("cannot write the input");
    close(in[1]);
  });
  std::string got;
  std::thread collector([&] {
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
  });
  std::size_t reads = 0;
  auto reader = [&](char* buffer, std::size_t room) {
    return read(in[0], buffer, std::min(room, sizes[reads++ % ReadSizeBytes]));
  };
  std::string error;
  const int status = RunBatch(reader, out[1], settings, error);
  close(out[1]);
  writer.join();
  collector.join();
  close(in[0]);
  close(out[0]);

  if (!error.empty()) FuzzFailure("the batch loop failed", error);
  bool allGood = true;
  const std::string want = Expected(text, settings, allGood);
  if (Lines(got) != Lines(text)) {
    FuzzFailure("not one line out per line in",
                std::to_string(Lines(text)) + " in, " + std::to_string(Lines(got)) + " out");
  }
  if (got != want) FuzzFailure("an answer differs from the line's answer alone", got + "---\n" + want);
  if (status != (allGood ? 0 : 1)) FuzzFailure("the status does not match the lines", std::to_string(status));
  return 0;
}
