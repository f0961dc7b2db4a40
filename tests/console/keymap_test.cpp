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

// Terminal input as the bytes a terminal sends, UTF-8 put together by the
// decoder.
std::vector<TerminalInput> Bytes(std::string_view bytes) {
  std::vector<TerminalInput> input;
  for (char b : bytes) input.push_back(TerminalInput{false, static_cast<unsigned char>(b), {}, true});
  return input;
}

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

// The length of the long control strings, 20 KiB: five times the 4096
// characters a bounded buffer might give them.
constexpr std::size_t LongString = 20 * 1024;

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
      {U"\x1b ", {{' ', 0}}},       // Alt with the space bar types a blank, as on a PC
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
  EXPECT_FALSE(AltScanCode(U' ', scan));
  EXPECT_FALSE(AltScanCode(U'\u00e9', scan));
  EXPECT_FALSE(AltScanCode(U'\x7f', scan));
}

// Alt with punctuation: the scan code of its key on a PC, shifted or not.
// At the menu these must not be Esc (which ends the run) and a character.
TEST(KeyMap, AltWithPunctuationIsAnAltKey) {
  struct Case {
    std::u32string text;
    Keys keys;
  } cases[] = {
      {U"\x1b,", {{0, 51}}},
      {U"\x1b.", {{0, 52}}},
      {U"\x1b/", {{0, 53}}},
      {U"\x1b;", {{0, 39}}},
      {U"\x1b'", {{0, 40}}},
      {U"\x1b`", {{0, 41}}},
      {U"\x1b\\", {{0, 43}}},
      {U"\x1b<", {{0, 51}}},
      {U"\x1b>", {{0, 52}}},
      {U"\x1b?", {{0, 53}}},
      {U"\x1b:", {{0, 39}}},
      {U"\x1b\"", {{0, 40}}},
      {U"\x1b~", {{0, 41}}},
      {U"\x1b|", {{0, 43}}},
      {U"\x1b{", {{0, 26}}},
      {U"\x1b}", {{0, 27}}},
      {U"\x1b!", {{0, 120}}},
      {U"\x1b)", {{0, 129}}},
      {U"\x1b+", {{0, 131}}},
      {U"\x1b=", {{0, 131}}},
      // The introducers of sequences and strings, with nothing after them.
      {U"\x1b[", {{0, 26}}},
      {U"\x1b]", {{0, 27}}},
      {U"\x1bP", {{0, 25}}},
      {U"\x1bX", {{0, 45}}},
      {U"\x1b^", {{0, 125}}},
      {U"\x1b_", {{0, 130}}},
      {U"\x1b,\x1b.1", {{0, 51}, {0, 52}, {'1', 0}}},
  };
  for (const Case& c : cases) {
    Decoded d = Decode(Chars(c.text));
    EXPECT_EQ(d.keys, c.keys) << "Esc and U+" << std::hex << std::uint32_t(c.text[1]);
  }
}

// A terminal's answer to a query made by another program (a colour, a
// version, a setting) is dropped whole, up to its end, wherever it stands.
TEST(KeyMap, ControlStringsAreDroppedWhole) {
  // A clipboard's content in answer to another program's OSC 52, far
  // longer than any buffer: still no key.
  const std::u32string clipboard = std::u32string(LongString, U'Q');
  struct Case {
    std::u32string text;
    Keys keys;
    bool breakSeen = false;
  } cases[] = {
      {U"\x1b]11;rgb:00\x07z", {{'z', 0}}},                // OSC, BEL
      {U"\x1b]11;rgb:0000/0000/0000\x1b\\z", {{'z', 0}}},  // OSC, ST
      {U"\x1bP1$r0m\x1b\\z", {{'z', 0}}},                  // DCS
      {U"\x1bP>|xterm(388)\x1b\\", {}},                    // DCS, at the end
      {U"\x1b_Gi=1;OK\x1b\\z", {{'z', 0}}},                // APC
      {U"\x1b^note\x1b\\z", {{'z', 0}}},                   // PM
      {U"\x1bXtext\x1b\\z", {{'z', 0}}},                   // SOS
      {U"\u009d11;rgb:00\u009cz", {{'z', 0}}},             // C1 OSC and ST
      {U"\u0090q\u0007z", {{'z', 0}}},                     // C1 DCS, BEL
      {U"\x1b]0;caf\u00e9\x07z", {{'z', 0}}},              // text beyond ASCII
      {U"\x1b]11;rgb\x1b[Az", {{0, 72}, {'z', 0}}},        // an Esc not ST begins anew
      {U"\x1b]11;rgb\x1b\x1b", {{27, 0}, {27, 0}}},        // Esc Esc: two Esc keys
      {U"\x1b]11;r\x18z", {{'z', 0}}},                     // CAN cancels
      {U"\x1b]11;r\x1az", {{'z', 0}}},                     // SUB cancels
      {U"\x1b]11;r\rz", {{13, 0}, {'z', 0}}},              // Enter was typed
      {U"\x1b]11;r\x7fz", {{8, 0}, {'z', 0}}},             // so was Backspace
      {U"\x1b]11;r\x03z", {{'z', 0}}, true},               // and Ctrl-C
      {U"\x1b]11;rgb:00", {}},                             // cut short
      {U"\x1b]52;c;" + clipboard + U"\x07z", {{'z', 0}}},
      {U"\x1b]52;c;" + clipboard + U"\x1b\\z", {{'z', 0}}},
      {U"\u009d52;c;" + clipboard + U"\u009cz", {{'z', 0}}},
      {U"\x1bP" + clipboard + U"\x1b\\z", {{'z', 0}}},
      {U"\x1b]52;c;" + clipboard + U"\x03z", {{'z', 0}}, true},  // Ctrl-C
      {U"\x1b]52;c;" + clipboard + U"\rz", {{13, 0}, {'z', 0}}},
      {U"\x1b]52;c;" + clipboard, {}},  // cut short
  };
  for (const Case& c : cases) {
    Decoded d = Decode(Chars(c.text));
    EXPECT_EQ(d.keys, c.keys) << "string of " << c.text.size() << " characters";
    EXPECT_EQ(d.breakSeen, c.breakSeen) << "string of " << c.text.size() << " characters";
  }
  // The same as UTF-8 bytes, with a BEL in its C1 form.
  EXPECT_EQ(Decode(Bytes("\x1b]11;rgb:00\xc2\x9cz")).keys, (Keys{{'z', 0}}));
}

// Bytes put together as UTF-8: a byte that cannot go on with a character
// drops it and stands on its own, so it never swallows what follows.
TEST(KeyMap, Utf8BytesBecomeCharacters) {
  struct Case {
    std::string bytes;
    Keys keys;
  } cases[] = {
      {"a\xc3\xa9\xe2\x96\x91", {{'a', 0}, {130, 0}, {176, 0}}},  // a, e acute, light shade
      {"\xc2\xb0", {{248, 0}}},                                   // the degree sign
      {"\xc3!", {{'!', 0}}},                                      // cut short by ASCII
      {"\xe2\x96!", {{'!', 0}}},
      {"\xc3\xc3\xa9", {{130, 0}}},  // a new lead byte begins anew
      {"\x80\xbf"
       "1",
       {{'1', 0}}},  // stray continuation bytes
      {"\xc0\xaf\xc1\xbf"
       "1",
       {{'1', 0}}},  // overlong forms of "/" and DEL
      {"\xe0\x80\xaf"
       "1",
       {{'1', 0}}},  // overlong, three bytes
      {"\xed\xa0\x80"
       "1",
       {{'1', 0}}},  // a surrogate
      {"\xf4\x90\x80\x80"
       "1",
       {{'1', 0}}},  // beyond U+10FFFF
      {"\xff\xfe"
       "1",
       {{'1', 0}}},             // bytes that begin nothing
      {"\xc3\x1b", {{27, 0}}},  // an Esc cuts a character short
      {"\xc3", {}},             // cut short by the end
      {"\x1b\xc3\xa9", {{27, 0}, {130, 0}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(Bytes(c.bytes)).keys, c.keys) << "bytes of " << c.bytes.size();
  }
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
      {U"\x1b]11;rgb:00\x07z\x1bP1$r0m\x1b\\y", {{'z', 0}, {'y', 0}}},
      {U"\x1b]", {{0, 27}}},
  };
  struct ByteCase {
    std::string bytes;
    Keys keys;
  } byteCases[] = {
      {"\xc3\xa9\xe2\x96\x91", {{130, 0}, {176, 0}}},
      {"\x1b[M \xc3!z\x1b[M\xff\x7f\xe9\xc3\xa9", {{'z', 0}, {130, 0}}},
  };
  std::vector<std::pair<std::vector<TerminalInput>, Keys>> inputs;
  for (const Case& c : cases) inputs.push_back({Chars(c.text), c.keys});
  for (const ByteCase& c : byteCases) inputs.push_back({Bytes(c.bytes), c.keys});
  for (const auto& [input, keys] : inputs) {
    const int size = static_cast<int>(input.size());
    for (int cut = 0; cut <= size; ++cut) {
      EXPECT_EQ(DecodeInPieces(input, {cut}).keys, keys)
          << "sequence of " << size << " characters cut after " << cut;
    }
    std::vector<int> everywhere;
    for (int cut = 1; cut < size; ++cut) everywhere.push_back(cut);
    EXPECT_EQ(DecodeInPieces(input, everywhere).keys, keys)
        << "sequence of " << size << " characters, one character at a time";
  }
}

// A control string of 20 KiB, as characters and as UTF-8 bytes, ended by
// BEL, by ST and by C1 ST: dropped whole wherever the input is cut, in
// particular at every place around its 4096th character and around its
// end, at two places, and one input at a time.
TEST(KeyDecoder, LongControlStringsCutAnywhereGiveTheSameKeys) {
  const std::u32string clipboard = std::u32string(LongString, U'Q');
  std::string title;  // a window title beyond ASCII: two bytes a character
  while (title.size() < LongString) title += "caf\xc3\xa9 ";
  const Keys xz{{'x', 0}, {'z', 0}};
  const std::vector<TerminalInput> inputs[] = {
      Chars(U"x\x1b]52;c;" + clipboard + U"\x07z"),
      Chars(U"x\x1b]52;c;" + clipboard + U"\x1b\\z"),
      Chars(U"x\u009d52;c;" + clipboard + U"\u009cz"),
      Bytes("x\x1b]0;" + title + "\x07z"),
      Bytes("x\x1b]0;" + title + "\x1b\\z"),
      Bytes("x\xc2\x9d"
            "0;" +
            title + "\xc2\x9cz"),
  };
  for (const std::vector<TerminalInput>& input : inputs) {
    const int size = static_cast<int>(input.size());
    SCOPED_TRACE("string of " + std::to_string(size) + " inputs");
    std::vector<int> cuts;
    for (int cut = 4080; cut <= 4112; ++cut) cuts.push_back(cut);
    for (int cut = size - 8; cut <= size; ++cut) cuts.push_back(cut);
    for (int cut : cuts) EXPECT_EQ(DecodeInPieces(input, {cut}).keys, xz) << "cut after " << cut;
    for (int first = 4094; first <= 4100; ++first) {
      for (int second = size - 4; second < size; ++second) {
        EXPECT_EQ(DecodeInPieces(input, {first, second}).keys, xz)
            << "cut after " << first << " and " << second;
      }
    }
    std::vector<int> everywhere;
    for (int cut = 1; cut < size; ++cut) everywhere.push_back(cut);
    EXPECT_EQ(DecodeInPieces(input, everywhere).keys, xz) << "one input at a time";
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

// An X10 mouse report carries each coordinate as one raw byte, 32 plus the
// value: every byte 0x20 to 0xFF may stand in each of its three places.
// Column or row 95 is 0x7F, which the terminal library may hand over as
// Backspace; bytes from 0x80 are no UTF-8.  Each report is dropped whole,
// and the key typed after it counts, however the input is cut.
TEST(KeyDecoder, MouseReportsOfEveryByteInEveryPlaceAreDroppedWhole) {
  for (std::size_t place = 0; place < 3; ++place) {
    for (int value = 0x20; value <= 0xFF; ++value) {
      std::string report = "\x1b[M !!";
      report[3 + place] = static_cast<char>(value);
      for (bool named : {false, true}) {
        if (named && value != 0x7F) continue;
        std::vector<TerminalInput> input = Bytes(report + "1");
        if (named) input[3 + place] = Named("KEY_BACKSPACE");
        const int size = static_cast<int>(input.size());
        for (int cut = 0; cut <= size; ++cut) {
          EXPECT_EQ(DecodeInPieces(input, {cut}).keys, (Keys{{'1', 0}}))
              << "byte 0x" << std::hex << value << " in place " << place << (named ? " as Backspace" : "")
              << ", cut after " << std::dec << cut;
        }
      }
    }
  }
}
