// From what a terminal sends to the keys of a PC keyboard.
//
// A PC key is a character code, or 0 and a scan code for an extended key
// (function, cursor and editing keys, Alt combinations).  The terminal
// library hands over characters (Unicode code points, control codes
// included) and named keys; these routines turn them into PC keys.  Pure
// functions: no terminal here.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"

// One piece of terminal input: a character, or a key that the terminal
// library recognised and named ("KEY_F(1)", "KEY_UP", "kUP5", ...).
struct TerminalInput {
  bool isNamedKey = false;
  char32_t character = 0;
  std::string_view keyName;
};

inline constexpr std::uint8_t CtrlC = 3;

// The PC key of a named key; false when it has none (the key is ignored).
bool KeyOfNamedKey(std::string_view name, KeyEntry& key);

// The scan code of Alt with this character (a letter, a digit, "-" or "=");
// false for any other character.
bool AltScanCode(char32_t character, std::uint8_t& scan);

// Decode input that arrived together.  An Esc followed in the same batch by
// a letter or digit is Alt with that key, except that "[", and "O" with a
// character after it, start an escape sequence the library did not
// recognise: the usual sequences of cursor, editing and function keys give
// their keys, any other is dropped whole.  Else it is the Esc key.  Ctrl-C sets breakSeen and is not a key.  Backspace as
// DEL (127) or ^H is 8.  Characters that code page 437 lacks, and the glyphs
// of its control bytes, are dropped.  Returns the number of keys stored
// (at most capacity; the rest are dropped).
int DecodeTerminalInput(const TerminalInput* input, int count, KeyEntry* keys, int capacity,
                        bool& breakSeen);
