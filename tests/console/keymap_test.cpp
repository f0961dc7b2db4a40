#include "console/keymap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Terminal input from text: each UTF-32 character one input.
std::vector<TerminalInput> Chars(std::u32string_view text) {
  std::vector<TerminalInput> input;
  for (char32_t c : text) input.push_back(TerminalInput{false, c, {}});
  return input;
}

TerminalInput Named(std::string_view name) { return TerminalInput{true, 0, name}; }

struct Decoded {
  std::vector<std::pair<int, int>> keys;  // (character, scan)
  bool breakSeen = false;
};

Decoded Decode(const std::vector<TerminalInput>& input) {
  KeyEntry keys[64];
  Decoded d;
  int n = DecodeTerminalInput(input.data(), static_cast<int>(input.size()), keys, 64, d.breakSeen);
  for (int i = 0; i < n; ++i) d.keys.push_back({keys[i].ch, keys[i].scan});
  return d;
}

using Keys = std::vector<std::pair<int, int>>;

}  // namespace

TEST(KeyMap, CharactersAndControlCodes) {
  struct Case {
    std::u32string text;
    Keys keys;
  } cases[] = {
      {U"7", {{'7', 0}}},
      {U"\r", {{13, 0}}},
      {U"\t", {{9, 0}}},
      {U"\x7f", {{8, 0}}},                            // Backspace as DEL
      {U"\b", {{8, 0}}},                              // Backspace as ^H
      {U"\x1b", {{27, 0}}},                           // a lone Esc
      {U"\x01\x13\x1a", {{1, 0}, {19, 0}, {26, 0}}},  // Ctrl-A, Ctrl-S, Ctrl-Z
      {std::u32string(1, U'\0'), {{0, 3}}},           // Ctrl-@
      {U"\u00b0", {{248, 0}}},
      {U"\u00e9\u2591", {{130, 0}, {176, 0}}},
      {U"a\u20acb", {{'a', 0}, {'b', 0}}},  // code page 437 has no euro sign
      {U"\u263a\u2302", {}},                // glyphs of control bytes are not typed keys
  };
  for (const Case& c : cases) {
    Decoded d = Decode(Chars(c.text));
    EXPECT_EQ(d.keys, c.keys) << "case of " << c.text.size() << " characters, first "
                              << std::uint32_t(c.text.empty() ? 0 : c.text[0]);
    EXPECT_FALSE(d.breakSeen);
  }
}

TEST(KeyMap, AltCombinationsAndUnknownSequences) {
  struct Case {
    std::u32string text;
    Keys keys;
  } cases[] = {
      {U"\x1bn", {{0, 49}}},  // Alt+N starts command 1
      {U"\x1bN", {{0, 49}}},
      {U"\x1bq", {{0, 16}}},
      {U"\x1bm", {{0, 50}}},
      {U"\x1b"
       U"1",
       {{0, 120}}},
      {U"\x1b"
       U"0",
       {{0, 129}}},
      {U"\x1b-", {{0, 130}}},
      {U"\x1b\x1b", {{27, 0}, {27, 0}}},
      {U"\x1b ", {{27, 0}, {' ', 0}}},
      {U"\x1b[1;5Zx", {{'x', 0}}},  // an unknown control sequence is dropped
      {U"\x1bOXy", {{'y', 0}}},
      {U"\x1b[200~", {}},
      // Usual key sequences that the terminal library did not recognise.
      {U"\x1b[A\x1b[B\x1b[C\x1b[D", {{0, 72}, {0, 80}, {0, 77}, {0, 75}}},
      {U"\x1bOH\x1bOF\x1bOP\x1bOS", {{0, 71}, {0, 79}, {0, 59}, {0, 62}}},
      {U"\x1b[1;5A\x1b[1;3D", {{0, 141}, {0, 155}}},
      {U"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {{0, 82}, {0, 83}, {0, 73}, {0, 81}}},
      {U"\x1b[15~\x1b[21~\x1b[23~\x1b[24~", {{0, 63}, {0, 68}, {0, 133}, {0, 134}}},
      {U"\x1bO", {{0, 24}}},  // Alt+O when nothing follows
      {U"n\x1b", {{'n', 0}, {27, 0}}},
  };
  for (const Case& c : cases) {
    Decoded d = Decode(Chars(c.text));
    EXPECT_EQ(d.keys, c.keys) << "sequence of " << c.text.size() << " characters";
  }
}

TEST(KeyMap, AltLettersFollowThePcKeyboard) {
  const std::u32string rows[] = {U"QWERTYUIOP", U"ASDFGHJKL", U"ZXCVBNM"};
  const int firstScan[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r) {
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      std::uint8_t scan = 0;
      ASSERT_TRUE(AltScanCode(rows[r][i], scan));
      EXPECT_EQ(scan, firstScan[r] + int(i)) << char(rows[r][i]);
    }
  }
  std::uint8_t scan = 0;
  EXPECT_FALSE(AltScanCode(U'[', scan));
  EXPECT_FALSE(AltScanCode(U'\u00e9', scan));
}

TEST(KeyMap, NamedKeys) {
  struct Case {
    std::string_view name;
    int ch, scan;
  } cases[] = {
      {"KEY_F(1)", 0, 59},  {"KEY_F(10)", 0, 68}, {"KEY_F(11)", 0, 133},   {"KEY_F(12)", 0, 134},
      {"KEY_HOME", 0, 71},  {"KEY_UP", 0, 72},    {"KEY_PPAGE", 0, 73},    {"KEY_LEFT", 0, 75},
      {"KEY_RIGHT", 0, 77}, {"KEY_END", 0, 79},   {"KEY_DOWN", 0, 80},     {"KEY_NPAGE", 0, 81},
      {"KEY_IC", 0, 82},    {"KEY_DC", 0, 83},    {"KEY_BACKSPACE", 8, 0}, {"KEY_ENTER", 13, 0},
      {"kUP5", 0, 141},
  };
  for (const Case& c : cases) {
    Decoded d = Decode({Named(c.name)});
    EXPECT_EQ(d.keys, (Keys{{c.ch, c.scan}})) << c.name;
  }
  EXPECT_TRUE(Decode({Named("KEY_MOUSE"), Named("KEY_RESIZE")}).keys.empty());
}

// ncurses numbers the function keys with Shift, Ctrl and Alt on from F13,
// and names the cursor keys with a modifier digit.
TEST(KeyMap, NamedKeysWithModifiers) {
  struct Case {
    std::string_view name;
    int scan;  // 0: no key
  } cases[] = {
      {"KEY_F(13)", 84},  {"KEY_F(22)", 93},  {"KEY_F(24)", 136}, {"KEY_F(25)", 94}, {"KEY_F(35)", 137},
      {"KEY_F(49)", 104}, {"KEY_F(58)", 113}, {"KEY_F(60)", 140}, {"kHOM5", 119},    {"kPRV5", 132},
      {"kNXT3", 161},     {"kDC3", 163},      {"KEY_F(37)", 0},   {"KEY_F(48)", 0},  {"KEY_F(61)", 0},
      {"KEY_F(0)", 0},    {"KEY_F(1", 0},     {"kUP2", 0},        {"kUP", 0},        {"kB25", 0},
  };
  for (const Case& c : cases) {
    Keys expected;
    if (c.scan != 0) expected.push_back({0, c.scan});
    EXPECT_EQ(Decode({Named(c.name)}).keys, expected) << c.name;
  }
}

TEST(KeyMap, CtrlCIsABreakNotAKey) {
  Decoded d =
      Decode(Chars(U"a\x03"
                   U"b"));
  EXPECT_TRUE(d.breakSeen);
  EXPECT_EQ(d.keys, (Keys{{'a', 0}, {'b', 0}}));
}

TEST(KeyMap, KeysBeyondTheCapacityAreDropped) {
  std::vector<TerminalInput> input = Chars(U"abcdef");
  KeyEntry keys[3];
  bool breakSeen = false;
  ASSERT_EQ(DecodeTerminalInput(input.data(), 6, keys, 3, breakSeen), 3);
  EXPECT_EQ(keys[2].ch, 'c');
}

namespace {

// Decode the input in pieces cut at the given places, with one decoder, and
// finish it at the end (no more input came).
Decoded DecodeInPieces(const std::vector<TerminalInput>& input, const std::vector<int>& cuts) {
  KeyDecoder decoder;
  Decoded d;
  KeyEntry keys[512];
  int from = 0;
  std::vector<int> ends = cuts;
  ends.push_back(static_cast<int>(input.size()));
  for (int end : ends) {
    int n = DecodeTerminalInput(decoder, input.data() + from, end - from, keys, 512, d.breakSeen);
    for (int i = 0; i < n; ++i) d.keys.push_back({keys[i].ch, keys[i].scan});
    from = end;
  }
  int n = FinishTerminalInput(decoder, keys, 512);
  for (int i = 0; i < n; ++i) d.keys.push_back({keys[i].ch, keys[i].scan});
  return d;
}

Keys Typed(std::string_view text) {
  Keys keys;
  for (char c : text) keys.push_back({static_cast<unsigned char>(c), 0});
  return keys;
}

}  // namespace

// Wherever the input is cut, and however many times, the keys are those of
// the whole.
TEST(KeyDecoder, SequencesCutAnywhereGiveTheSameKeys) {
  const std::u32string paste = std::u32string(63, U'1') + U"\x1b[200~X";
  Keys pasted = Typed(std::string(63, '1') + "X");
  struct Case {
    std::u32string text;
    Keys keys;
  } cases[] = {
      // 63 ones, the start of a bracketed paste and X: cut after 64, as
      // the terminal backend's batches of 64 inputs cut it, the Esc ends
      // the first piece.
      {paste, pasted},
      {U"\x1b[1;5A\x1b[1;3D", {{0, 141}, {0, 155}}},
      {U"\x1bOP\x1bO5A\x1bOM", {{0, 59}, {0, 141}, {13, 0}}},
      {U"x\x1b[24~y", {{'x', 0}, {0, 134}, {'y', 0}}},
      {U"\x1bn\x1b\x1b"
       U"1",
       {{0, 49}, {27, 0}, {0, 120}}},
      {U"\x1b[M !!z", {{'z', 0}}},
      {U"\x1b[<0;12;5Mz\x1b[201~", {{'z', 0}}},
      {U"\x1b", {{27, 0}}},
      {U"\x1bO", {{0, 24}}},
  };
  for (const Case& c : cases) {
    std::vector<TerminalInput> input = Chars(c.text);
    const int size = static_cast<int>(input.size());
    for (int cut = 0; cut <= size; ++cut) {
      EXPECT_EQ(DecodeInPieces(input, {cut}).keys, c.keys)
          << "sequence of " << size << " characters cut after " << cut;
    }
    std::vector<int> everywhere;
    for (int cut = 1; cut < size; ++cut) everywhere.push_back(cut);
    EXPECT_EQ(DecodeInPieces(input, everywhere).keys, c.keys)
        << "sequence of " << size << " characters, one character at a time";
  }
}

// What stands when no more input comes, and what a character that cannot
// go on with a sequence does to it.
TEST(KeyDecoder, HeldInputAndSequencesCutShort) {
  struct Case {
    std::u32string text;
    bool holds, loneEsc;
    Keys finished;  // the keys once the held part is finished
  } cases[] = {
      {U"a", false, false, {{'a', 0}}},
      {U"\x1b", true, true, {{27, 0}}},
      {U"a\x1b", true, true, {{'a', 0}, {27, 0}}},
      {U"\x1bO", true, false, {{0, 24}}},
      {U"\x1b[20", true, false, {}},
      {U"\x1bO5", true, false, {}},
      {U"\x1b[M!", true, false, {}},
      {U"\x1b[1\rx", false, false, {{13, 0}, {'x', 0}}},  // Enter ends the sequence
      {U"\x1b[2\x1b[A", false, false, {{0, 72}}},         // so does a new Esc
      {U"\x1bO\r", false, false, {{0, 24}, {13, 0}}},
      {U"\x1b[M!\x1b[B", false, false, {{0, 80}}},                 // a report cut short
      {U"\x1b[11111111111111111111~x", false, false, {{'x', 0}}},  // too long
  };
  for (const Case& c : cases) {
    std::vector<TerminalInput> input = Chars(c.text);
    KeyDecoder decoder;
    KeyEntry keys[64];
    bool breakSeen = false;
    int n = DecodeTerminalInput(decoder, input.data(), static_cast<int>(input.size()), keys, 64, breakSeen);
    EXPECT_EQ(DecoderHoldsInput(decoder), c.holds) << "sequence of " << c.text.size();
    EXPECT_EQ(DecoderHoldsLoneEsc(decoder), c.loneEsc) << "sequence of " << c.text.size();
    n += FinishTerminalInput(decoder, keys + n, 64 - n);
    Keys got;
    for (int i = 0; i < n; ++i) got.push_back({keys[i].ch, keys[i].scan});
    EXPECT_EQ(got, c.finished) << "sequence of " << c.text.size() << " characters";
    EXPECT_FALSE(DecoderHoldsInput(decoder));
  }
}

// A mouse report is dropped whole, whatever its bytes, and never hides a
// break or the keys after it.
TEST(KeyDecoder, MouseReportsAreDroppedWhole) {
  struct Case {
    std::u32string text;
    Keys keys;
    bool breakSeen;
  } cases[] = {
      {U"\x1b[M #!X", {{'X', 0}}, false},                 // X10: button 1 at column 3, row 1
      {U"\x1b[M`0012", {{'1', 0}, {'2', 0}}, false},      // wheel; coordinate bytes that are digits
      {U"\x1b[M\u00e9\u00ff\u0100q", {{'q', 0}}, false},  // coordinates beyond 95
      {U"\x1b[<0;80;25mq", {{'q', 0}}, false},            // the extended form
      {U"\x1b[M \x03!", {{'!', 0}}, true},                // Ctrl-C breaks the report off
      {U"\x1b[M", {}, false},
  };
  for (const Case& c : cases) {
    Decoded d = Decode(Chars(c.text));
    EXPECT_EQ(d.keys, c.keys) << "report of " << c.text.size() << " characters";
    EXPECT_EQ(d.breakSeen, c.breakSeen) << "report of " << c.text.size() << " characters";
  }
  // A named key ends a held report, and is a key itself.
  std::vector<TerminalInput> input = Chars(U"\x1b[M ");
  input.push_back(Named("KEY_UP"));
  input.push_back(TerminalInput{false, U'!', {}});
  EXPECT_EQ(Decode(input).keys, (Keys{{0, 72}, {'!', 0}}));
}
