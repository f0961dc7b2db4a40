// The codes of a PC keyboard and of the screen's control characters, named
// once for every part of the console and the program.
//
// A key arrives as a character code, or as character 0 followed by the scan
// code of an extended key (function, cursor and editing keys, Alt with a
// character).  The scan code of an extended key depends on the key and on
// the modifier held with it: ScanCode composes the two.
#pragma once

#include <cstdint>

// ------------------------------------------------ control characters

// As keys (what the control keys type) and as screen output alike.
inline constexpr std::uint8_t CtrlA = 1;  // the line editor erases the line
inline constexpr std::uint8_t CtrlC = 3;  // the break, never a key
inline constexpr std::uint8_t CtrlD = 4;  // the line editor recalls a character
inline constexpr std::uint8_t CtrlF = 6;  // the line editor recalls the rest
inline constexpr std::uint8_t Bell = 7;   // sounds the bell, moves nothing
inline constexpr std::uint8_t Backspace = 8;
inline constexpr std::uint8_t Tab = 9;
inline constexpr std::uint8_t LineFeed = 10;
inline constexpr std::uint8_t CarriageReturn = 13;  // the Enter key
inline constexpr std::uint8_t CtrlS = 19;           // the line editor erases a character
inline constexpr std::uint8_t Esc = 27;
// DEL, which many terminals send for Backspace; read as Backspace.
inline constexpr std::uint8_t Del = 127;

// ------------------------------------------------ extended keys

enum class PcKey : std::uint8_t {
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Home,
  Up,
  PageUp,
  Left,
  Centre,
  Right,
  End,
  Down,
  PageDown,
  Insert,
  Delete,
};

// At most one modifier is told apart.
enum class Modifier : std::uint8_t { None, Shift, Ctrl, Alt };

inline constexpr int ModifierCount = 4;

namespace keys_detail {

// The first scan code of F1 to F10 and of F11 to F12, by modifier.
inline constexpr std::uint8_t FunctionFirst[ModifierCount] = {59, 84, 94, 104};
inline constexpr std::uint8_t FunctionElevenFirst[ModifierCount] = {133, 135, 137, 139};

// The cursor and editing keys from Home to Delete, by modifier; 0 where the
// keyboard has no code of its own (Shift moves the cursor keys as they are;
// only Ctrl and Alt change the code).
inline constexpr std::uint8_t EditingScan[][ModifierCount] = {
    {71, 0, 119, 151},  // Home
    {72, 0, 141, 152},  // Up
    {73, 0, 132, 153},  // PageUp
    {75, 0, 115, 155},  // Left
    {76, 0, 0, 0},      // Centre (keypad 5)
    {77, 0, 116, 157},  // Right
    {79, 0, 117, 159},  // End
    {80, 0, 145, 160},  // Down
    {81, 0, 118, 161},  // PageDown
    {82, 0, 146, 162},  // Insert
    {83, 0, 147, 163},  // Delete
};

}  // namespace keys_detail

// The scan code of the key with the modifier; 0 when the keyboard has none.
constexpr std::uint8_t ScanCode(PcKey key, Modifier modifier = Modifier::None) {
  const auto k = static_cast<int>(key);
  const auto m = static_cast<int>(modifier);
  if (key <= PcKey::F10) return static_cast<std::uint8_t>(keys_detail::FunctionFirst[m] + k);
  if (key <= PcKey::F12) {
    return static_cast<std::uint8_t>(keys_detail::FunctionElevenFirst[m] +
                                     (k - static_cast<int>(PcKey::F11)));
  }
  return keys_detail::EditingScan[k - static_cast<int>(PcKey::Home)][m];
}

// Extended keys outside the table.
inline constexpr std::uint8_t CtrlAtScan = 3;  // Ctrl-@, character 0 as a key
inline constexpr std::uint8_t ShiftTabScan = 15;

// Alt with a letter gives the scan code of the letter's key, A to Z.
inline constexpr std::uint8_t AltLetterScan[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A to M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N to Z
};
// Alt with the digit row, 1 to 9, 0, "-" and "=", gives these codes in turn.
inline constexpr std::uint8_t AltDigitRowFirstScan = 120;

// Alt with a punctuation key of a US PC keyboard gives the scan code of
// that key, as the enhanced keyboard's BIOS does; Shift does not change it.
struct AltPunctuation {
  char32_t plain;
  char32_t shifted;
  std::uint8_t scan;
};
inline constexpr AltPunctuation AltPunctuationKeys[] = {
    {U'`', U'~', 41},  {U'[', U'{', 26}, {U']', U'}', 27}, {U'\\', U'|', 43}, {U';', U':', 39},
    {U'\'', U'"', 40}, {U',', U'<', 51}, {U'.', U'>', 52}, {U'/', U'?', 53},
};
