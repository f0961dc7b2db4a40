// From what a terminal sends to the keys of a PC keyboard.
//
// A PC key is a character code, or 0 and a scan code for an extended key
// (function, cursor and editing keys, Alt combinations; console/keys.h).
// The terminal library hands over characters (Unicode code points, control
// codes included) and named keys; these routines turn them into PC keys.
// Pure functions: no terminal here.
//
// Input may arrive in pieces that split an escape sequence anywhere.  The
// decoder (KeyDecoder) holds a sequence begun in one piece until the next
// one finishes it, so that the keys never depend on where the input was
// cut.  Only time tells a lone Esc, or a sequence cut short, from one whose
// rest is still on its way: when no more input comes, the caller finishes
// the held part (FinishTerminalInput).
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/keys.h"

// One piece of terminal input: a character, or a key that the terminal
// library recognised and named ("KEY_F(1)", "KEY_UP", "kUP5", ...).
struct TerminalInput {
  bool isNamedKey = false;
  char32_t character = 0;
  std::string_view keyName;
};

// The parameter characters of a control sequence that are kept; a longer
// sequence is no key.
inline constexpr int SequenceParameterLimit = 16;

// What the decoder holds between two pieces of input.
struct KeyDecoder {
  enum class State : std::uint8_t {
    Ground,           // nothing held
    Escape,           // an Esc
    ControlSequence,  // "Esc [" and its parameters so far
    SingleShift,      // "Esc O" and its parameters so far
    MouseReport,      // "Esc [ M" and mouseBytesLeft bytes still to come
  };
  State state = State::Ground;
  char32_t parameters[SequenceParameterLimit] = {};
  int parameterCount = 0;
  bool tooLong = false;
  int mouseBytesLeft = 0;
};

// The PC key of a named key; false when it has none (the key is ignored).
bool KeyOfNamedKey(std::string_view name, KeyEntry& key);

// The scan code of Alt with this character (a letter, a digit, "-" or "=");
// false for any other character.
bool AltScanCode(char32_t character, std::uint8_t& scan);

// Decode the next piece of input, going on from what the decoder holds.
//   * Esc and a letter or digit is Alt with that key.  "Esc [" starts a
//     control sequence (parameters 0x20 to 0x3F up to a final character
//     0x40 to 0x7E) and "Esc O" a single shift: the usual sequences of
//     cursor, editing and function keys give their keys, any other is
//     dropped whole, and so is an X10 mouse report ("Esc [ M" and three
//     bytes).  Any other character after Esc makes it the Esc key.
//   * A character that cannot continue a sequence (a control code, DEL, a
//     character beyond ASCII; in a mouse report only a control code) ends
//     it unfinished: it is dropped, and the character is decoded on its
//     own.  A named key ends a held sequence as
//     FinishTerminalInput does.
//   * Ctrl-C sets breakSeen and is not a key.  Backspace as DEL or ^H is
//     Backspace.  Characters that code page 437 lacks, and the glyphs of its
//     control bytes, are dropped.
// Returns the number of keys stored: at most count + 1 (a sequence held
// from before may end), and at most capacity (the rest are dropped).
int DecodeTerminalInput(KeyDecoder& decoder, const TerminalInput* input, int count, KeyEntry* keys,
                        int capacity, bool& breakSeen);

// True when the decoder holds an unfinished sequence, and when what it
// holds is an Esc alone.
bool DecoderHoldsInput(const KeyDecoder& decoder);
bool DecoderHoldsLoneEsc(const KeyDecoder& decoder);

// No more input came: what the decoder holds stands as it is.  A lone Esc is
// the Esc key, "Esc O" Alt+O, an unfinished sequence is dropped.  Returns
// the number of keys stored (at most one) and leaves the decoder empty.
int FinishTerminalInput(KeyDecoder& decoder, KeyEntry* keys, int capacity);

// Decode input that arrived together and stands alone: a fresh decoder,
// finished at the end.
int DecodeTerminalInput(const TerminalInput* input, int count, KeyEntry* keys, int capacity, bool& breakSeen);
