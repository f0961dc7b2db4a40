#include "console/keymap.h"

#include "console/cp437.h"

namespace {

struct NamedKey {
  std::string_view name;
  KeyEntry key;
};

constexpr KeyEntry Extended(std::uint8_t scan) { return KeyEntry{0, scan}; }

// ncurses' names.  F13 to F24 are Shift with F1 to F12, F25 to F36 Ctrl,
// F49 to F60 Alt; the k...5 names are Ctrl with a cursor key, k...3 Alt.
constexpr NamedKey NamedKeys[] = {
    {"KEY_F(1)", Extended(59)},   {"KEY_F(2)", Extended(60)},   {"KEY_F(3)", Extended(61)},
    {"KEY_F(4)", Extended(62)},   {"KEY_F(5)", Extended(63)},   {"KEY_F(6)", Extended(64)},
    {"KEY_F(7)", Extended(65)},   {"KEY_F(8)", Extended(66)},   {"KEY_F(9)", Extended(67)},
    {"KEY_F(10)", Extended(68)},  {"KEY_F(11)", Extended(133)}, {"KEY_F(12)", Extended(134)},
    {"KEY_F(13)", Extended(84)},  {"KEY_F(14)", Extended(85)},  {"KEY_F(15)", Extended(86)},
    {"KEY_F(16)", Extended(87)},  {"KEY_F(17)", Extended(88)},  {"KEY_F(18)", Extended(89)},
    {"KEY_F(19)", Extended(90)},  {"KEY_F(20)", Extended(91)},  {"KEY_F(21)", Extended(92)},
    {"KEY_F(22)", Extended(93)},  {"KEY_F(23)", Extended(135)}, {"KEY_F(24)", Extended(136)},
    {"KEY_F(25)", Extended(94)},  {"KEY_F(26)", Extended(95)},  {"KEY_F(27)", Extended(96)},
    {"KEY_F(28)", Extended(97)},  {"KEY_F(29)", Extended(98)},  {"KEY_F(30)", Extended(99)},
    {"KEY_F(31)", Extended(100)}, {"KEY_F(32)", Extended(101)}, {"KEY_F(33)", Extended(102)},
    {"KEY_F(34)", Extended(103)}, {"KEY_F(35)", Extended(137)}, {"KEY_F(36)", Extended(138)},
    {"KEY_F(49)", Extended(104)}, {"KEY_F(50)", Extended(105)}, {"KEY_F(51)", Extended(106)},
    {"KEY_F(52)", Extended(107)}, {"KEY_F(53)", Extended(108)}, {"KEY_F(54)", Extended(109)},
    {"KEY_F(55)", Extended(110)}, {"KEY_F(56)", Extended(111)}, {"KEY_F(57)", Extended(112)},
    {"KEY_F(58)", Extended(113)}, {"KEY_F(59)", Extended(139)}, {"KEY_F(60)", Extended(140)},
    {"KEY_HOME", Extended(71)},   {"KEY_UP", Extended(72)},     {"KEY_PPAGE", Extended(73)},
    {"KEY_LEFT", Extended(75)},   {"KEY_B2", Extended(76)},     {"KEY_RIGHT", Extended(77)},
    {"KEY_END", Extended(79)},    {"KEY_DOWN", Extended(80)},   {"KEY_NPAGE", Extended(81)},
    {"KEY_IC", Extended(82)},     {"KEY_DC", Extended(83)},     {"KEY_BTAB", Extended(15)},
    {"KEY_A1", Extended(71)},     {"KEY_A3", Extended(73)},     {"KEY_C1", Extended(79)},
    {"KEY_C3", Extended(81)},     {"KEY_BACKSPACE", KeyEntry{8, 0}},
    {"KEY_ENTER", KeyEntry{13, 0}},
    {"kHOM5", Extended(119)},     {"kUP5", Extended(141)},      {"kPRV5", Extended(132)},
    {"kLFT5", Extended(115)},     {"kRIT5", Extended(116)},     {"kEND5", Extended(117)},
    {"kDN5", Extended(145)},      {"kNXT5", Extended(118)},     {"kIC5", Extended(146)},
    {"kDC5", Extended(147)},
    {"kHOM3", Extended(151)},     {"kUP3", Extended(152)},      {"kPRV3", Extended(153)},
    {"kLFT3", Extended(155)},     {"kRIT3", Extended(157)},     {"kEND3", Extended(159)},
    {"kDN3", Extended(160)},      {"kNXT3", Extended(161)},     {"kIC3", Extended(162)},
    {"kDC3", Extended(163)},
};

// Alt with the letters, by their place on a PC keyboard.
constexpr std::uint8_t AltLetterScan[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A to M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N to Z
};

constexpr char32_t Esc = 27;

bool IsSequenceFinal(char32_t c) { return c >= 0x40 && c <= 0x7E; }

// The usual sequences of cursor, editing and function keys, for a terminal
// that sends them although the terminal library does not know them (a
// terminal type that does not quite fit).  params are the characters
// between "ESC [" and the final character (none after "ESC O").  With a
// modifier (";5" Ctrl, ";3" Alt) the cursor keys give their Ctrl and Alt
// codes; other modifiers are not told apart.
bool KeyOfSequence(const TerminalInput* params, int count, char32_t final, KeyEntry& key) {
  int number[2] = {0, 0};
  int n = 0;
  for (int i = 0; i < count; ++i) {
    char32_t c = params[i].character;
    if (c >= '0' && c <= '9') {
      if (number[n] < 1000) number[n] = number[n] * 10 + static_cast<int>(c - '0');
    } else if (c == ';' && n == 0) {
      n = 1;
    } else {
      return false;
    }
  }
  int modifier = number[1];
  struct Cursor {
    char32_t final;
    std::uint8_t plain, ctrl, alt;
  };
  constexpr Cursor Cursors[] = {
      {'A', 72, 141, 152}, {'B', 80, 145, 160}, {'C', 77, 116, 157},
      {'D', 75, 115, 155}, {'H', 71, 119, 151}, {'F', 79, 117, 159},
  };
  for (const Cursor& c : Cursors) {
    if (c.final == final) {
      key = Extended(modifier == 5 ? c.ctrl : modifier == 3 ? c.alt : c.plain);
      return true;
    }
  }
  if (final >= 'P' && final <= 'S') {
    key = Extended(static_cast<std::uint8_t>(59 + (final - 'P')));
    return true;
  }
  if (final == 'M' && count == 0) {
    key = KeyEntry{13, 0};
    return true;
  }
  if (final == '~') {
    struct Tilde {
      int number;
      std::uint8_t scan;
    };
    constexpr Tilde Tildes[] = {
        {1, 71},  {2, 82},  {3, 83},  {4, 79},  {5, 73},  {6, 81},  {7, 71},
        {8, 79},  {11, 59}, {12, 60}, {13, 61}, {14, 62}, {15, 63}, {17, 64},
        {18, 65}, {19, 66}, {20, 67}, {21, 68}, {23, 133}, {24, 134},
    };
    for (const Tilde& t : Tildes) {
      if (t.number == number[0]) {
        key = Extended(t.scan);
        return true;
      }
    }
  }
  return false;
}

}  // namespace

bool KeyOfNamedKey(std::string_view name, KeyEntry& key) {
  for (const NamedKey& entry : NamedKeys) {
    if (entry.name == name) {
      key = entry.key;
      return true;
    }
  }
  return false;
}

bool AltScanCode(char32_t character, std::uint8_t& scan) {
  if (character >= 'a' && character <= 'z') character -= 'a' - 'A';
  if (character >= 'A' && character <= 'Z') {
    scan = AltLetterScan[character - 'A'];
  } else if (character >= '1' && character <= '9') {
    scan = static_cast<std::uint8_t>(120 + (character - '1'));
  } else if (character == '0') {
    scan = 129;
  } else if (character == '-') {
    scan = 130;
  } else if (character == '=') {
    scan = 131;
  } else {
    return false;
  }
  return true;
}

int DecodeTerminalInput(const TerminalInput* input, int count, KeyEntry* keys, int capacity,
                        bool& breakSeen) {
  int stored = 0;
  auto store = [&](KeyEntry key) {
    if (stored < capacity) keys[stored++] = key;
  };
  auto isCharacter = [&](int i) { return i < count && !input[i].isNamedKey; };

  for (int i = 0; i < count; ++i) {
    const TerminalInput& in = input[i];
    if (in.isNamedKey) {
      KeyEntry key;
      if (KeyOfNamedKey(in.keyName, key)) store(key);
      continue;
    }
    char32_t c = in.character;
    if (c == Esc) {
      std::uint8_t scan = 0;
      if (isCharacter(i + 1) && input[i + 1].character == '[') {
        // Control sequence: parameters and intermediates up to a final byte.
        int first = i + 2;
        i = first;
        while (isCharacter(i) && !IsSequenceFinal(input[i].character)) ++i;
        KeyEntry key;
        if (isCharacter(i) && KeyOfSequence(input + first, i - first, input[i].character, key)) {
          store(key);
        }
      } else if (isCharacter(i + 1) && input[i + 1].character == 'O' && isCharacter(i + 2)) {
        // SS3 and the one character it announces; a lone "O" is Alt+O.
        i += 2;
        KeyEntry key;
        if (KeyOfSequence(nullptr, 0, input[i].character, key)) store(key);
      } else if (isCharacter(i + 1) && AltScanCode(input[i + 1].character, scan)) {
        store(Extended(scan));
        ++i;
      } else {
        store(KeyEntry{27, 0});
      }
      continue;
    }
    if (c == CtrlC) {
      breakSeen = true;
    } else if (c == 127 || c == 8) {
      store(KeyEntry{8, 0});
    } else if (c == 0) {
      store(Extended(3));  // Ctrl-@
    } else if (c < 32) {
      store(KeyEntry{static_cast<std::uint8_t>(c), 0});
    } else {
      std::uint8_t ch = 0;
      if (UnicodeToCp437(c, ch) && ch >= 32 && ch != 127) store(KeyEntry{ch, 0});
    }
  }
  return stored;
}
