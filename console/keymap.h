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
// library recognised and named ("KEY_F(1)", "KEY_UP", "kUP5", ...).  With
// isByte, character is one byte (0 to 255) of UTF-8 input as the terminal
// sent it: the decoder puts the characters together itself, since a mouse
// report carries raw bytes that are no UTF-8 (a column beyond 95).
struct TerminalInput {
  bool isNamedKey = false;
  char32_t character = 0;
  std::string_view keyName;
  bool isByte = false;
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
    ControlString,    // a string begun by "Esc ]" (OSC), "Esc P" (DCS), ...
  };
  State state = State::Ground;
  char32_t parameters[SequenceParameterLimit] = {};
  int parameterCount = 0;
  bool tooLong = false;
  int mouseBytesLeft = 0;
  // ControlString: the character after Esc that began it (0 for a C1
  // introducer), whether any of its text has come, and whether an Esc came
  // last (the first half of ST, "Esc \").  Its text is skipped, never
  // kept: a string of any length takes no more room than this.
  char32_t stringIntroducer = 0;
  bool stringText = false;
  bool stringEscape = false;
  // A UTF-8 character begun in byte input: what its bytes give so far, how
  // many are still to come, and the range the next one must lie in.
  char32_t utf8Character = 0;
  int utf8BytesLeft = 0;
  std::uint8_t utf8Lowest = 0x80;
  std::uint8_t utf8Highest = 0xBF;
};

// The PC key of a named key; false when it has none (the key is ignored).
bool KeyOfNamedKey(std::string_view name, KeyEntry& key);

// The scan code of Alt with this character: a letter, or a character of
// the digit row or of the punctuation keys of a US PC keyboard, shifted or
// not (Shift does not change an Alt key's code); false for any other
// character.  Alt with the space bar is no extended key on a PC: it types
// a blank, and has no scan code here.
bool AltScanCode(char32_t character, std::uint8_t& scan);

// Decode the next piece of input, going on from what the decoder holds.
//   * Esc and a letter, a digit or punctuation is Alt with that key (Esc
//     and a blank is a blank, as Alt with the space bar types on a PC).
//     "Esc [" starts a control sequence (parameters 0x20 to 0x3F up to a
//     final character 0x40 to 0x7E) and "Esc O" a single shift: the usual
//     sequences of cursor, editing and function keys give their keys, any
//     other is dropped whole, and so is an X10 mouse report ("Esc [ M" and
//     three bytes, each 0x20 to 0xFF; 0x7F may come as the named key
//     Backspace).  Any other character after Esc makes it the Esc key.
//   * "Esc ]" (OSC), "Esc P" (DCS), "Esc X" (SOS), "Esc ^" (PM), "Esc _"
//     (APC), and their C1 forms, begin a control string: it is dropped
//     whole up to ST ("Esc \" or C1 0x9C) or BEL, however long it is (a
//     clipboard's content in answer to OSC 52 runs to many kilobytes).  An
//     Esc inside it that is not ST ends it and begins a new sequence.  CAN
//     and SUB cancel it.
//   * A character that cannot continue a sequence or string (a control
//     code, DEL, a character beyond ASCII in a sequence; in a mouse report
//     only a control code) ends it unfinished: it is dropped, and the
//     character is decoded on its own.  A named key ends a held sequence as
//     FinishTerminalInput does.
//   * Byte input (isByte) is UTF-8: a byte that cannot go on with the
//     character begun drops that character and is decoded afresh, so a
//     stray byte never swallows the keys after it.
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
// the Esc key; "Esc O", "Esc [" and the introducer of a control string with
// nothing after it are Alt with that character (Alt+O, Alt+[, Alt+] ...);
// an unfinished sequence or string, or half a UTF-8 character, is dropped.
// Returns the number of keys stored (at most one) and leaves the decoder
// empty.
int FinishTerminalInput(KeyDecoder& decoder, KeyEntry* keys, int capacity);

// Decode input that arrived together and stands alone: a fresh decoder,
// finished at the end.
int DecodeTerminalInput(const TerminalInput* input, int count, KeyEntry* keys, int capacity, bool& breakSeen);
