// The number reader and the line reads shared by the console's input line
// and text files: they take their characters from a TextSource.
#pragma once

#include <string>

// What a TextSource's Peek gives at the end of its text, or after a failed
// read.
inline constexpr int NoChar = -1;

// A source of characters: Peek gives the next one (0 to 255, or NoChar)
// without taking it, Advance takes it.  A source may wait inside Peek for
// more text (the console's line editor does).
class TextSource {
 public:
  virtual int Peek() = 0;
  virtual void Advance() = 0;

 protected:
  ~TextSource() = default;
};

// One number: characters up to 32 (blank) are skipped; character 26 or the
// end gives 0.  Then a word of the characters above 32, at most 64 of
// them, is read and must be a number: an optional sign, digits with at
// most one point (a point alone is 0), an optional exponent (E or e, an
// optional sign, digits) below 4999, and finite.  A malformed word gives 0
// and sets IoInvalidNumber; an error that the source set while the word
// was read gives 0 and stays.  The word is converted to the nearest long
// double.
long double ReadNumberFrom(TextSource& source);

// Skip what ReadNumberFrom skips before a number; true when a word follows
// (a number or a malformed one), false at character 26 or the end, where
// ReadNumberFrom gives 0.
bool NumberAheadFrom(TextSource& source);

// The characters up to the line end (CR or LF), character 26 or the end,
// at most maximum of them; the line end is not taken.
std::string ReadTextFrom(TextSource& source, int maximum);

// Take the rest of the line and its line end (CR, LF or CR LF); stops
// before character 26 or at the end.
void SkipLineFrom(TextSource& source);
