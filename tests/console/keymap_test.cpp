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
      {U"\x7f", {{8, 0}}},   // Backspace as DEL
      {U"\b", {{8, 0}}},     // Backspace as ^H
      {U"\x1b", {{27, 0}}},  // a lone Esc
      {U"\x01\x13\x1a", {{1, 0}, {19, 0}, {26, 0}}},  // Ctrl-A, Ctrl-S, Ctrl-Z
      {std::u32string(1, U'\0'), {{0, 3}}},  // Ctrl-@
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
      {U"\x1b" U"1", {{0, 120}}},
      {U"\x1b" U"0", {{0, 129}}},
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
      {"KEY_F(1)", 0, 59},  {"KEY_F(10)", 0, 68},  {"KEY_F(11)", 0, 133}, {"KEY_F(12)", 0, 134},
      {"KEY_HOME", 0, 71},  {"KEY_UP", 0, 72},     {"KEY_PPAGE", 0, 73},  {"KEY_LEFT", 0, 75},
      {"KEY_RIGHT", 0, 77}, {"KEY_END", 0, 79},    {"KEY_DOWN", 0, 80},   {"KEY_NPAGE", 0, 81},
      {"KEY_IC", 0, 82},    {"KEY_DC", 0, 83},     {"KEY_BACKSPACE", 8, 0},
      {"KEY_ENTER", 13, 0}, {"kUP5", 0, 141},
  };
  for (const Case& c : cases) {
    Decoded d = Decode({Named(c.name)});
    EXPECT_EQ(d.keys, (Keys{{c.ch, c.scan}})) << c.name;
  }
  EXPECT_TRUE(Decode({Named("KEY_MOUSE"), Named("KEY_RESIZE")}).keys.empty());
}

TEST(KeyMap, CtrlCIsABreakNotAKey) {
  Decoded d = Decode(Chars(U"a\x03" U"b"));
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
