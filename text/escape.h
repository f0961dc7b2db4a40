// Text from outside (command lines, batch lines, file names, logs) made
// safe to show: on a terminal, where control characters act and a byte that
// is not UTF-8 breaks the reader, and in a drawing, where the text must be
// UTF-8.  The one test of well-formed UTF-8 serves both.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The length in bytes (1 to 4) of the well-formed UTF-8 character that
// text starts with, or 0 when it starts with none (or is empty).  Well
// formed as RFC 3629 defines it: no overlong forms, no surrogates
// (U+D800 to U+DFFF), nothing beyond U+10FFFF, no byte missing at the end.
std::size_t Utf8CharacterLength(std::string_view text);

// A message as it may be written to a terminal: every byte that is not part
// of a well-formed UTF-8 character becomes a visible escape of it, \x and
// two lower-case hexadecimal digits (a lone 0x9b is \x9b), and so do the
// bytes of the control characters, which terminals obey: U+0000 to U+001F
// and U+007F (\x1b for Esc, \x00 for NUL) and U+0080 to U+009F written in
// UTF-8 (\xc2\x9b for U+009B).  Every other character is kept whole, so a
// message is well-formed UTF-8 and never holds half a character.
std::string EscapeMessage(std::string_view text);

// What the escape of a text keeps of its layout.
enum class EscapeLayout : unsigned char {
  Message,  // one line: tabs and line ends are escaped too
  // Rows of a listing, or the lines of a log: a tab and a line feed stay as
  // they are, and so does a carriage return just before a line feed (a
  // line end); a carriage return alone, which would let the text after it
  // overwrite the line, is escaped.
  Rows,
};

// The same escape as EscapeMessage's, appended to out, keeping the layout
// asked for; for text written in pieces.  With more, text is one piece of
// a longer text and the next may complete its end: a character begun but
// not ended by the piece, and with EscapeLayout::Rows a carriage return
// that ends it, are left for the next piece.  Returns the bytes of text
// used: all of them without more, and never fewer than the piece's length
// less 3.  What is left goes in front of the next piece.
std::size_t AppendEscaped(std::string& out, std::string_view text, EscapeLayout layout, bool more);

// The text with every byte that is not part of a well-formed UTF-8
// character, and every NUL, replaced by replacement: what a drawing
// library takes, which draws nothing of a text that is not UTF-8.
std::string ReplaceMalformedUtf8(std::string_view text, char replacement);
