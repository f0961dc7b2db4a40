// The key decoder on arbitrary terminal input, cut into pieces.
//
// Bytes below 0x80 are those characters; 0x80 to 0xEF stand for characters
// beyond ASCII (U+00A0 on, many of them in code page 437); 0xF0 to 0xFF
// for keys that the terminal library named.  An input that begins with
// 0xFF is read otherwise: the bytes after it are UTF-8 input as a terminal
// sends it (mouse reports with raw bytes, broken characters and all),
// except 0xF8 to 0xFF, which are never UTF-8 and stand for named keys
// (Backspace among them).  Properties:
//   * the keys and the break do not depend on where the input is cut: the
//     whole input decoded at once, the input cut at any one place, and the
//     input fed one character at a time, each finished at the end, give
//     the same keys;
//   * one piece gives at most its length + 1 keys (a sequence held from
//     before may end), finishing at most one, the two together at most the
//     piece's length + 1, and the decoder holds nothing once finished;
//   * every key is a character code, or 0 with a scan code that is not 0;
//   * a control string is dropped whole however long it is: the input after
//     an OSC of 9 KiB (its text the input's printable ASCII characters,
//     repeated; ended by BEL or by ST, as the input's length picks; cut
//     near its 4096th character and inside its end) gives the keys and the
//     break it gives alone.
#include <cstdint>
#include <string>
#include <vector>

#include "console/keymap.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::string_view Names[16] = {
    "KEY_UP",   "KEY_DOWN", "KEY_F(1)",  "KEY_F(13)",     "KEY_F(60)", "kUP5",       "kDC3",   "kLFT2",
    "KEY_HOME", "KEY_BTAB", "KEY_ENTER", "KEY_BACKSPACE", "KEY_MOUSE", "KEY_RESIZE", "KEY_B2", "KEY_F(40)",
};

// The longest input run (the fuzz test's -max_len); longer ones are cut.
constexpr std::size_t MaxInput = 128;

struct Result {
  std::vector<KeyEntry> keys;
  bool breakSeen = false;
};

std::string Show(const Result& r) {
  std::string text;
  for (const KeyEntry& k : r.keys) text += std::to_string(k.ch) + "/" + std::to_string(k.scan) + " ";
  return text + (r.breakSeen ? "break" : "");
}

bool Same(const Result& a, const Result& b) {
  if (a.breakSeen != b.breakSeen || a.keys.size() != b.keys.size()) return false;
  for (std::size_t i = 0; i < a.keys.size(); ++i) {
    if (a.keys[i].ch != b.keys[i].ch || a.keys[i].scan != b.keys[i].scan) return false;
  }
  return true;
}

// Decode the input cut before each of the places (in increasing order),
// then finish.
void DecodeCut(const std::vector<TerminalInput>& input, const std::vector<int>& cuts, Result& r) {
  static KeyEntry keys[MaxInput + 2];
  KeyDecoder decoder;
  r.keys.clear();
  r.breakSeen = false;
  int from = 0, last = 0, lastLength = 0;
  const int size = static_cast<int>(input.size());
  for (std::size_t i = 0; i <= cuts.size(); ++i) {
    const int end = i < cuts.size() ? cuts[i] : size;
    const int length = end - from;
    int n = DecodeTerminalInput(decoder, input.data() + from, length, keys, length + 2, r.breakSeen);
    if (n > length + 1) FuzzFailure("a piece gave more keys than it has inputs, plus one");
    r.keys.insert(r.keys.end(), keys, keys + n);
    from = end;
    last = n;
    lastLength = length;
  }
  int n = FinishTerminalInput(decoder, keys, 2);
  if (n > 1) FuzzFailure("finishing gave more than one key");
  // The web backend's queue counts on it.
  if (last + n > lastLength + 1)
    FuzzFailure("the last piece and the finish gave more keys than its inputs, plus one");
  if (DecoderHoldsInput(decoder)) FuzzFailure("the decoder holds input once finished");
  r.keys.insert(r.keys.end(), keys, keys + n);
  for (const KeyEntry& k : r.keys) {
    if (k.ch == 0 && k.scan == 0) FuzzFailure("an extended key without a scan code");
    if (k.ch != 0 && k.scan != 0) FuzzFailure("a character key with a scan code");
  }
}

// The length of the long control string: over twice the 4096 characters a
// bounded buffer might give it, and short enough to keep the runs quick
// (the unit tests take 20 KiB).
constexpr std::size_t LongString = 9 * 1024;

// An OSC of LongString characters of the input's printable ASCII ones (Q
// when it has none), ended by BEL or by ST, then the input, with one
// decoder, then finished.  The string's text goes in as the run of those
// characters again and again, cut as well near its 4096th character; its
// end is cut before its last character.
void DecodeAfterLongString(const std::vector<TerminalInput>& input, bool bytes, Result& r) {
  static std::vector<TerminalInput> text;
  text.clear();
  for (const TerminalInput& in : input) {
    if (!in.isNamedKey && in.character >= 0x20 && in.character < 0x7F) text.push_back(in);
  }
  if (text.empty()) text.push_back(TerminalInput{false, U'Q', {}, bytes});
  const bool st = input.size() % 2 == 1;
  const TerminalInput begin[] = {{false, 0x1B, {}, bytes}, {false, U']', {}, bytes}};
  const TerminalInput end[] = {{false, st ? 0x1Bu : 0x07u, {}, bytes}, {false, U'\\', {}, bytes}};
  const int endLength = st ? 2 : 1;
  static KeyEntry keys[MaxInput + 2];
  KeyDecoder decoder;
  r.keys.clear();
  r.breakSeen = false;
  auto decode = [&](const TerminalInput* piece, int count) {
    const int n = DecodeTerminalInput(decoder, piece, count, keys, MaxInput + 2, r.breakSeen);
    r.keys.insert(r.keys.end(), keys, keys + n);
  };
  decode(begin, 2);
  const std::size_t cut = 4094 + input.size() % 8;
  const std::size_t run = text.size();
  for (std::size_t length = 0; length < LongString; length += run) {
    const std::size_t first = length < cut && cut < length + run ? cut - length : run;
    decode(text.data(), static_cast<int>(first));
    decode(text.data() + first, static_cast<int>(run - first));
  }
  decode(end, endLength - 1);
  decode(end + endLength - 1, 1);
  decode(input.data(), static_cast<int>(input.size()));
  const int n = FinishTerminalInput(decoder, keys, 2);
  r.keys.insert(r.keys.end(), keys, keys + n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<TerminalInput> input;
  const bool bytes = size > 0 && data[0] == 0xFF;
  for (std::size_t i = bytes ? 1 : 0; i < size && input.size() < MaxInput; ++i) {
    const std::uint8_t b = data[i];
    if (bytes) {
      if (b < 0xF8) {
        input.push_back(TerminalInput{false, b, {}, true});
      } else {
        input.push_back(TerminalInput{true, 0, Names[b - 0xF8 + 8]});
      }
    } else if (b < 0x80) {
      input.push_back(TerminalInput{false, b, {}});
    } else if (b < 0xF0) {
      input.push_back(TerminalInput{false, static_cast<char32_t>(0xA0 + (b - 0x80)), {}});
    } else {
      input.push_back(TerminalInput{true, 0, Names[b - 0xF0]});
    }
  }
  const int count = static_cast<int>(input.size());
  static Result whole, pieces;
  DecodeCut(input, {}, whole);
  for (int cut = 0; cut <= count; ++cut) {
    DecodeCut(input, {cut}, pieces);
    if (!Same(whole, pieces)) {
      FuzzFailure("cutting the input changed the keys",
                  "cut after " + std::to_string(cut) + ": " + Show(pieces) + "\nwhole: " + Show(whole));
    }
  }
  std::vector<int> everywhere;
  for (int cut = 1; cut < count; ++cut) everywhere.push_back(cut);
  DecodeCut(input, everywhere, pieces);
  if (!Same(whole, pieces)) {
    FuzzFailure("feeding one input at a time changed the keys", Show(pieces) + "\nwhole: " + Show(whole));
  }
  // The decoder for input that arrives together gives the same.
  std::vector<KeyEntry> keys(input.size() + 1);
  bool breakSeen = false;
  const int n = DecodeTerminalInput(input.data(), count, keys.data(), count + 1, breakSeen);
  Result together{std::vector<KeyEntry>(keys.begin(), keys.begin() + n), breakSeen};
  if (!Same(whole, together)) FuzzFailure("input decoded together differs", Show(together));
  DecodeAfterLongString(input, bytes, pieces);
  if (!Same(whole, pieces)) {
    FuzzFailure("a long control string before the input changed its keys",
                Show(pieces) + "\nwhole: " + Show(whole));
  }
  return 0;
}
