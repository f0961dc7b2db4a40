#include "console/keymap.h"

#include "console/cp437.h"

namespace {

constexpr KeyEntry Extended(std::uint8_t scan) { return KeyEntry{0, scan}; }
constexpr KeyEntry Character(std::uint8_t ch) { return KeyEntry{ch, 0}; }

constexpr KeyEntry Extended(PcKey key, Modifier modifier = Modifier::None) {
  return Extended(ScanCode(key, modifier));
}

// The modifier of a terminal's modifier parameter (1, plus 1 for Shift, 2
// for Alt, 4 for Ctrl): Ctrl and Alt alone are told apart, any other is
// None.
Modifier ModifierOfParameter(int parameter) {
  if (parameter == 5) return Modifier::Ctrl;
  if (parameter == 3) return Modifier::Alt;
  return Modifier::None;
}

// The cursor and editing keys: ncurses' name, the base of its names with
// a modifier ("kUP5" is Ctrl with Up), and the final character of the usual
// sequence ("Esc [ A", "Esc O A"; 0 when the key has a numbered one).
struct EditingKey {
  PcKey key;
  std::string_view name;
  std::string_view modifiedName;
  char32_t final;
};

constexpr EditingKey EditingKeys[] = {
    {PcKey::Home, "KEY_HOME", "kHOM", 'H'},    {PcKey::Up, "KEY_UP", "kUP", 'A'},
    {PcKey::PageUp, "KEY_PPAGE", "kPRV", 0},   {PcKey::Left, "KEY_LEFT", "kLFT", 'D'},
    {PcKey::Centre, "KEY_B2", "", 0},          {PcKey::Right, "KEY_RIGHT", "kRIT", 'C'},
    {PcKey::End, "KEY_END", "kEND", 'F'},      {PcKey::Down, "KEY_DOWN", "kDN", 'B'},
    {PcKey::PageDown, "KEY_NPAGE", "kNXT", 0}, {PcKey::Insert, "KEY_IC", "kIC", 0},
    {PcKey::Delete, "KEY_DC", "kDC", 0},
};

// Other keys ncurses names: the keypad's corners, Shift-Tab, Backspace and
// the keypad's Enter.
struct NamedKey {
  std::string_view name;
  KeyEntry key;
};

constexpr NamedKey OtherNamedKeys[] = {
    {"KEY_A1", Extended(PcKey::Home)},        {"KEY_A3", Extended(PcKey::PageUp)},
    {"KEY_C1", Extended(PcKey::End)},         {"KEY_C3", Extended(PcKey::PageDown)},
    {"KEY_BTAB", Extended(ShiftTabScan)},     {"KEY_BACKSPACE", Character(Backspace)},
    {"KEY_ENTER", Character(CarriageReturn)},
};

// The numbered sequences "Esc [ n ~".
struct TildeKey {
  int number;
  PcKey key;
};

constexpr TildeKey TildeKeys[] = {
    {1, PcKey::Home},     {2, PcKey::Insert}, {3, PcKey::Delete}, {4, PcKey::End},  {5, PcKey::PageUp},
    {6, PcKey::PageDown}, {7, PcKey::Home},   {8, PcKey::End},    {11, PcKey::F1},  {12, PcKey::F2},
    {13, PcKey::F3},      {14, PcKey::F4},    {15, PcKey::F5},    {17, PcKey::F6},  {18, PcKey::F7},
    {19, PcKey::F8},      {20, PcKey::F9},    {21, PcKey::F10},   {23, PcKey::F11}, {24, PcKey::F12},
};

// ncurses numbers the function keys with their modifiers in blocks of 12:
// F13 to F24 are Shift with F1 to F12, F25 to F36 Ctrl, F49 to F60 Alt.
bool KeyOfFunctionNumber(int number, KeyEntry& key) {
  constexpr Modifier Blocks[] = {Modifier::None, Modifier::Shift, Modifier::Ctrl, Modifier::None,
                                 Modifier::Alt};
  constexpr bool BlockUsed[] = {true, true, true, false, true};
  if (number < 1 || number > 60) return false;
  const int block = (number - 1) / 12;
  if (!BlockUsed[block]) return false;
  key = Extended(static_cast<PcKey>((number - 1) % 12), Blocks[block]);
  return true;
}

// "KEY_F(n)": its number, or 0.
int FunctionNumber(std::string_view name) {
  constexpr std::string_view Prefix = "KEY_F(";
  if (name.substr(0, Prefix.size()) != Prefix || name.size() < Prefix.size() + 2 || name.back() != ')') {
    return 0;
  }
  int number = 0;
  for (char c : name.substr(Prefix.size(), name.size() - Prefix.size() - 1)) {
    if (c < '0' || c > '9' || number > 100) return 0;
    number = number * 10 + (c - '0');
  }
  return number;
}

bool IsSequenceFinal(char32_t c) { return c >= 0x40 && c <= 0x7E; }
bool IsSequenceParameter(char32_t c) { return c >= 0x20 && c <= 0x3F; }

// The usual sequences of cursor, editing and function keys, for a terminal
// that sends them although the terminal library does not know them (a
// terminal type that does not quite fit).  params are the characters
// between "Esc [" (or "Esc O") and the final character.  With a modifier
// (";5" Ctrl, ";3" Alt; after "Esc O" the number alone) the cursor keys
// give their Ctrl and Alt codes; other modifiers are not told apart.
bool KeyOfSequence(const char32_t* params, int count, char32_t final, bool singleShift, KeyEntry& key) {
  int number[2] = {0, 0};
  int n = 0;
  for (int i = 0; i < count; ++i) {
    char32_t c = params[i];
    if (c >= '0' && c <= '9') {
      if (number[n] < 1000) number[n] = number[n] * 10 + static_cast<int>(c - '0');
    } else if (c == ';' && n == 0) {
      n = 1;
    } else {
      return false;
    }
  }
  const Modifier modifier = ModifierOfParameter(singleShift && n == 0 ? number[0] : number[1]);
  for (const EditingKey& e : EditingKeys) {
    if (e.final != 0 && e.final == final) {
      key = Extended(e.key, modifier);
      return true;
    }
  }
  if (final >= 'P' && final <= 'S') {
    key = Extended(static_cast<PcKey>(final - 'P'));
    return true;
  }
  if (singleShift && final == 'M' && count == 0) {
    key = Character(CarriageReturn);  // the keypad's Enter
    return true;
  }
  if (final == '~' && !singleShift) {
    for (const TildeKey& t : TildeKeys) {
      if (t.number == number[0]) {
        key = Extended(t.key);
        return true;
      }
    }
  }
  return false;
}

// Collects the decoded keys up to the capacity.
struct KeySink {
  KeyEntry* keys;
  int capacity;
  int stored = 0;
  void Store(KeyEntry key) {
    if (stored < capacity) keys[stored++] = key;
  }
};

void Reset(KeyDecoder& d) { d = KeyDecoder{}; }

// Alt with the character, when it has a scan code.
void StoreAlt(char32_t c, KeySink& out) {
  std::uint8_t scan = 0;
  if (AltScanCode(c, scan)) out.Store(Extended(scan));
}

void Finish(KeyDecoder& d, KeySink& out) {
  using State = KeyDecoder::State;
  const bool empty = d.parameterCount == 0 && !d.tooLong;
  if (d.state == State::Escape) {
    out.Store(Character(Esc));
  } else if (d.state == State::SingleShift && empty) {
    StoreAlt('O', out);
  } else if (d.state == State::ControlSequence && empty) {
    StoreAlt('[', out);
  } else if (d.state == State::ControlString && !d.stringText && !d.stringEscape) {
    StoreAlt(d.stringIntroducer, out);
  }
  Reset(d);
}

void AddParameter(KeyDecoder& d, char32_t c) {
  if (d.parameterCount < SequenceParameterLimit) {
    d.parameters[d.parameterCount++] = c;
  } else {
    d.tooLong = true;
  }
}

void EndSequence(KeyDecoder& d, char32_t final, bool singleShift, KeySink& out) {
  KeyEntry key;
  if (!d.tooLong && KeyOfSequence(d.parameters, d.parameterCount, final, singleShift, key)) {
    out.Store(key);
  }
  Reset(d);
}

// The characters after Esc that begin a control string: OSC, DCS, SOS, PM
// and APC.
bool IsStringIntroducer(char32_t c) { return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_'; }

// The same as C1 controls: DCS, SOS, OSC, PM and APC.
bool IsC1StringIntroducer(char32_t c) {
  return c == 0x90 || c == 0x98 || c == 0x9D || c == 0x9E || c == 0x9F;
}

constexpr char32_t C1StringTerminator = 0x9C;
constexpr char32_t Cancel = 0x18;      // CAN
constexpr char32_t Substitute = 0x1A;  // SUB

void BeginControlString(KeyDecoder& d, char32_t introducer) {
  Reset(d);
  d.state = KeyDecoder::State::ControlString;
  d.stringIntroducer = introducer;
}

// A character with nothing held.
void DecodeGround(KeyDecoder& d, char32_t c, KeySink& out, bool& breakSeen) {
  if (c == Esc) {
    d.state = KeyDecoder::State::Escape;
  } else if (c == CtrlC) {
    breakSeen = true;
  } else if (c == Del || c == Backspace) {
    out.Store(Character(Backspace));
  } else if (c == 0) {
    out.Store(Extended(CtrlAtScan));
  } else if (c < 32) {
    out.Store(Character(static_cast<std::uint8_t>(c)));
  } else if (IsC1StringIntroducer(c)) {
    BeginControlString(d, 0);
  } else {
    std::uint8_t ch = 0;
    if (UnicodeToCp437(c, ch) && ch >= 32 && ch != Del) out.Store(Character(ch));
  }
}

void DecodeInString(KeyDecoder& d, char32_t c, KeySink& out, bool& breakSeen);

void DecodeCharacter(KeyDecoder& d, char32_t c, KeySink& out, bool& breakSeen) {
  using State = KeyDecoder::State;
  switch (d.state) {
    case State::Ground:
      DecodeGround(d, c, out, breakSeen);
      return;
    case State::Escape: {
      std::uint8_t scan = 0;
      if (c == '[') {
        d.state = State::ControlSequence;
      } else if (c == 'O') {
        d.state = State::SingleShift;
      } else if (IsStringIntroducer(c)) {
        BeginControlString(d, c);
      } else if (c == ' ') {
        // Alt with the space bar types a blank on a PC.
        out.Store(Character(' '));
        Reset(d);
      } else if (AltScanCode(c, scan)) {
        out.Store(Extended(scan));
        Reset(d);
      } else {
        out.Store(Character(Esc));
        Reset(d);
        DecodeGround(d, c, out, breakSeen);
      }
      return;
    }
    case State::ControlSequence:
    case State::SingleShift: {
      const bool singleShift = d.state == State::SingleShift;
      if (IsSequenceFinal(c)) {
        if (!singleShift && c == 'M' && d.parameterCount == 0) {
          d.state = State::MouseReport;
          d.mouseBytesLeft = 3;
        } else {
          EndSequence(d, c, singleShift, out);
        }
      } else if (IsSequenceParameter(c) && (!singleShift || (c >= '0' && c <= '9'))) {
        AddParameter(d, c);
      } else {
        // Not part of a sequence: what came before it stands on its own.
        Finish(d, out);
        DecodeGround(d, c, out, breakSeen);
      }
      return;
    }
    case State::MouseReport:
      // Each byte of a report is 32 or more; a control code ends it.
      if (c < 32) {
        Reset(d);
        DecodeGround(d, c, out, breakSeen);
      } else if (--d.mouseBytesLeft == 0) {
        Reset(d);
      }
      return;
    case State::ControlString:
      DecodeInString(d, c, out, breakSeen);
      return;
  }
}

// A character inside a control string.  Its text is dropped; what ends it
// is told in keymap.h.
void DecodeInString(KeyDecoder& d, char32_t c, KeySink& out, bool& breakSeen) {
  if (d.stringEscape) {
    Reset(d);
    if (c == '\\') return;  // ST
    // Not ST: the Esc begins what follows.
    d.state = KeyDecoder::State::Escape;
    DecodeCharacter(d, c, out, breakSeen);
    return;
  }
  if (c == Esc) {
    d.stringEscape = true;
  } else if (c == Bell || c == C1StringTerminator || c == Cancel || c == Substitute) {
    Reset(d);
  } else if (c < 32 || c == Del) {
    // No terminal sends these inside a string: a key typed meanwhile.
    Reset(d);
    DecodeGround(d, c, out, breakSeen);
  } else {
    d.stringText = true;
  }
}

void DropUtf8(KeyDecoder& d) {
  d.utf8BytesLeft = 0;
  d.utf8Character = 0;
}

// The bytes that may follow a UTF-8 lead byte (RFC 3629): the range of the
// first one, which rules out overlong forms, surrogates and code points
// beyond U+10FFFF, and how many in all.  False for a byte that begins no
// character.
bool BeginUtf8(KeyDecoder& d, std::uint8_t b) {
  int left = 0;
  std::uint8_t lowest = 0x80;
  std::uint8_t highest = 0xBF;
  char32_t bits = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    left = 1;
    bits = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    left = 2;
    bits = b & 0x0Fu;
    if (b == 0xE0) lowest = 0xA0;
    if (b == 0xED) highest = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    left = 3;
    bits = b & 0x07u;
    if (b == 0xF0) lowest = 0x90;
    if (b == 0xF4) highest = 0x8F;
  } else {
    return false;
  }
  d.utf8Character = bits;
  d.utf8BytesLeft = left;
  d.utf8Lowest = lowest;
  d.utf8Highest = highest;
  return true;
}

// One byte of UTF-8 input.  In a mouse report the bytes are raw values.
void DecodeByte(KeyDecoder& d, std::uint8_t b, KeySink& out, bool& breakSeen) {
  if (d.state == KeyDecoder::State::MouseReport) {
    DropUtf8(d);
    DecodeCharacter(d, b, out, breakSeen);
    return;
  }
  if (d.utf8BytesLeft > 0) {
    if (b >= d.utf8Lowest && b <= d.utf8Highest) {
      d.utf8Character = (d.utf8Character << 6) | (b & 0x3Fu);
      d.utf8Lowest = 0x80;
      d.utf8Highest = 0xBF;
      if (--d.utf8BytesLeft == 0) {
        const char32_t c = d.utf8Character;
        DropUtf8(d);
        DecodeCharacter(d, c, out, breakSeen);
      }
      return;
    }
    // The character is cut short: it is dropped, and the byte stands on
    // its own.
    DropUtf8(d);
  }
  if (b < 0x80) {
    DecodeCharacter(d, b, out, breakSeen);
  } else {
    BeginUtf8(d, b);  // a byte that begins nothing is dropped
  }
}

// A key that the terminal library named.  In a mouse report, Backspace is
// the byte 0x7F it was made of (column or row 95); any other named key ends
// what is held and is a key itself.
void DecodeNamedKey(KeyDecoder& d, std::string_view name, KeySink& out) {
  if (d.state == KeyDecoder::State::MouseReport && name == "KEY_BACKSPACE") {
    bool unused = false;
    DecodeCharacter(d, Del, out, unused);
    return;
  }
  DropUtf8(d);
  Finish(d, out);
  KeyEntry key;
  if (KeyOfNamedKey(name, key)) out.Store(key);
}

}  // namespace

bool KeyOfNamedKey(std::string_view name, KeyEntry& key) {
  if (int number = FunctionNumber(name); number != 0) return KeyOfFunctionNumber(number, key);
  for (const EditingKey& e : EditingKeys) {
    if (name == e.name) {
      key = Extended(e.key);
      return true;
    }
    // The base name and one digit, the modifier parameter; the names of
    // modifiers that are not told apart are no keys.
    if (!e.modifiedName.empty() && name.size() == e.modifiedName.size() + 1 &&
        name.substr(0, e.modifiedName.size()) == e.modifiedName) {
      const Modifier modifier = ModifierOfParameter(name.back() - '0');
      if (modifier == Modifier::None) return false;
      key = Extended(e.key, modifier);
      return true;
    }
  }
  for (const NamedKey& entry : OtherNamedKeys) {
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
    return true;
  }
  // The digit row in its order on the keyboard, unshifted and shifted.
  constexpr std::u32string_view DigitRow = U"1234567890-=";
  constexpr std::u32string_view ShiftedDigitRow = U"!@#$%^&*()_+";
  std::size_t at = DigitRow.find(character);
  if (at == std::u32string_view::npos) at = ShiftedDigitRow.find(character);
  if (at != std::u32string_view::npos) {
    scan = static_cast<std::uint8_t>(AltDigitRowFirstScan + at);
    return true;
  }
  for (const AltPunctuation& key : AltPunctuationKeys) {
    if (character == key.plain || character == key.shifted) {
      scan = key.scan;
      return true;
    }
  }
  return false;
}

int DecodeTerminalInput(KeyDecoder& decoder, const TerminalInput* input, int count, KeyEntry* keys,
                        int capacity, bool& breakSeen) {
  KeySink out{keys, capacity};
  for (int i = 0; i < count; ++i) {
    const TerminalInput& in = input[i];
    if (in.isNamedKey) {
      DecodeNamedKey(decoder, in.keyName, out);
    } else if (in.isByte) {
      DecodeByte(decoder, static_cast<std::uint8_t>(in.character), out, breakSeen);
    } else {
      DropUtf8(decoder);
      DecodeCharacter(decoder, in.character, out, breakSeen);
    }
  }
  return out.stored;
}

bool DecoderHoldsInput(const KeyDecoder& decoder) { return decoder.state != KeyDecoder::State::Ground; }

bool DecoderHoldsLoneEsc(const KeyDecoder& decoder) { return decoder.state == KeyDecoder::State::Escape; }

int FinishTerminalInput(KeyDecoder& decoder, KeyEntry* keys, int capacity) {
  KeySink out{keys, capacity};
  Finish(decoder, out);
  return out.stored;
}

int DecodeTerminalInput(const TerminalInput* input, int count, KeyEntry* keys, int capacity,
                        bool& breakSeen) {
  KeyDecoder decoder;
  int stored = DecodeTerminalInput(decoder, input, count, keys, capacity, breakSeen);
  return stored + FinishTerminalInput(decoder, keys + stored, capacity - stored);
}
