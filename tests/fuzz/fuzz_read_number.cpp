// ReadNumber on an arbitrary answer line typed at the headless console.
//
// The fuzz bytes are typed as keys (any Enter among them removed) and the
// line is ended with Enter.  The line the editor builds is worked out
// independently from the key rules (characters 32 to 255 stored up to 126,
// Backspace and Ctrl-S erase one, Esc and Ctrl-A erase all, the rest
// ignored; no previous line to recall on a fresh console), and the number
// from the accepted number syntax:
//   * a line of blanks is no answer: the read waits for another line;
//   * otherwise ReadNumber gives the value of the first word (at most 64
//     characters) with no error when the word is a well-formed number in
//     range, and 0 with error 106 when it is not.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string EditedLine(const std::string& keys) {
  std::string line;
  for (char key : keys) {
    const auto c = static_cast<unsigned char>(key);
    if (c >= 32) {
      if (line.size() < 126) line += static_cast<char>(c);
    } else if (c == 8 || c == 19) {
      if (!line.empty()) line.pop_back();
    } else if (c == 27 || c == 1) {
      line.clear();
    }
  }
  return line;
}

// The first word of the line, cut at 64 characters.
std::string FirstWord(const std::string& line) {
  std::size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  std::size_t end = line.find(' ', start);
  std::string word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return word.substr(0, 64);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string keys;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 13) keys += static_cast<char>(data[i]);
  }
  const std::string word = FirstWord(EditedLine(keys));

  HeadlessBackend& console = StartHeadlessConsole();
  console.Type(keys);
  console.Type("\r");
  long double value;
  try {
    value = ReadNumber();
  } catch (const HeadlessStarved&) {
    if (!word.empty()) FuzzFailure("ReadNumber waited for another line after a non-blank one", word);
    return 0;
  }
  if (word.empty()) FuzzFailure("ReadNumber read a number from a blank line");
  const std::uint16_t error = TakeIoError();
  SkipLine();

  long double expected = 0;
  if (AcceptedNumber(word, expected)) {
    if (error != 0) FuzzFailure("a well-formed number was rejected", word);
    if (!std::isfinite(value) || value != expected || std::signbit(value) != std::signbit(expected)) {
      FuzzFailure("a well-formed number was read with the wrong value", word);
    }
  } else {
    if (error != IoInvalidNumber) FuzzFailure("a malformed number did not set error 106", word);
    if (value != 0) FuzzFailure("a malformed number did not read as 0", word);
  }
  CheckCursor(Console);
  return 0;
}
