// The escaping of messages and the UTF-8 test behind it: what a terminal
// would obey or a UTF-8 reader would choke on is escaped, every other
// character stays whole.
#include "text/escape.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

TEST(Utf8, CharacterLengths) {
  struct Case {
    std::string text;
    std::size_t length;
  };
  const Case cases[] = {
      {"", 0},
      {"A", 1},
      {std::string("\0", 1), 1},
      {"\x7f", 1},
      {"\xc2\x80", 2},          // U+0080, the first two-byte character
      {"\xdf\xbf", 2},          // U+07FF
      {"\xe0\xa0\x80", 3},      // U+0800
      {"\xe2\x80\x99", 3},      // ’
      {"\xed\x9f\xbf", 3},      // U+D7FF, below the surrogates
      {"\xef\xbf\xbf", 3},      // U+FFFF
      {"\xf0\x90\x80\x80", 4},  // U+10000
      {"\xf4\x8f\xbf\xbf", 4},  // U+10FFFF, the last
      {"\xc2\xb0xyz", 2},       // only the first character counts
      // Not well formed.
      {"\x80", 0},  // a continuation byte alone
      {"\xbf", 0},
      {"\xc0\x80", 0},          // overlong NUL
      {"\xc1\xbf", 0},          // overlong U+007F
      {"\xe0\x9f\xbf", 0},      // overlong U+07FF
      {"\xed\xa0\x80", 0},      // U+D800, a surrogate
      {"\xed\xbf\xbf", 0},      // U+DFFF
      {"\xf0\x8f\xbf\xbf", 0},  // overlong U+FFFF
      {"\xf4\x90\x80\x80", 0},  // U+110000, beyond the last
      {"\xf5\x80\x80\x80", 0},
      {"\xff", 0},
      {"\xc2", 0},  // cut at the end
      {"\xe2\x80", 0},
      {"\xf0\x90\x80", 0},
      {"\xc2"
       "A",
       0},  // a second byte that does not continue
      {"\xe2\x80"
       "A",
       0},
      {"\xf0\x90\x80"
       "A",
       0},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (char b : c.text) shown += std::to_string(static_cast<unsigned char>(b)) + " ";
    EXPECT_EQ(Utf8CharacterLength(c.text), c.length) << shown;
  }
}

TEST(EscapeMessage, ControlsAndMalformedBytesAreEscaped) {
  struct Case {
    std::string text, shown;
  };
  const Case cases[] = {
      {"\"FN31p\": a grid square has 4, 6 or 8 characters",
       "\"FN31p\": a grid square has 4, 6 or 8 characters"},
      {"FN\x1b[2J31", "FN\\x1b[2J31"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x01\x1f\x7f ~", "\\x01\\x1f\\x7f ~"},
      {"tab\there\rand\nthere", "tab\\x09here\\x0dand\\x0athere"},
      // UTF-8 stays, a C1 control written in UTF-8 (U+009B, CSI) does not.
      {"42\xC2\xB0"
       "30\xE2\x80\xB2N, F\xC3\xA9",
       "42\xC2\xB0"
       "30\xE2\x80\xB2N, F\xC3\xA9"},
      {"\xC2\x9B"
       "2J\xC2\x80\xC2\xA0",
       "\\xc2\\x9b2J\\xc2\\x80\xC2\xA0"},
      // The 8-bit CSI and OSC alone, as an 8-bit terminal obeys them.
      {"\x9b"
       "2J",
       "\\x9b2J"},
      {"\x9d"
       "0;title\x07",
       "\\x9d0;title\\x07"},
      // Half a character, an overlong form, a surrogate, beyond U+10FFFF.
      {"end\xC2", "end\\xc2"},
      {"42\xE2\x80", "42\\xe2\\x80"},
      {"\xC0\xAF", "\\xc0\\xaf"},
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},
      {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"\xE2\x80"
       "A\xE2\x80\x99",
       "\\xe2\\x80A\xE2\x80\x99"},
      {"\xF0\x9F\x93\xBB radio", "\xF0\x9F\x93\xBB radio"},
      {"back\\slash", "back\\slash"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeMessage(c.text), c.shown) << c.shown;
}

// Undo the escapes of a text that held no backslash.
std::string Unescape(const std::string& shown) {
  std::string out;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == '\\' && i + 3 < shown.size() && shown[i + 1] == 'x') {
      out += static_cast<char>(std::stoi(shown.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += shown[i];
    }
  }
  return out;
}

// On any bytes: the message is well-formed UTF-8 throughout, holds no
// control character, and gives the text back when its escapes are undone.
TEST(EscapeMessage, AnyBytesGiveCleanUtf8ThatGivesThemBack) {
  std::mt19937 random(44);
  // Bytes weighted towards the lead and continuation bytes, so that whole,
  // cut and malformed characters all come up.
  const std::string alphabet =
      "az09 .,'\"\x01\x1b\x7f\x80\x8f\x9b\x9d\xa0\xbf\xc0\xc2\xc3\xdf\xe0\xe2\xed\xef\xf0\xf4\xf5\xff";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), length(0, 12);
  for (int n = 0; n < 100000; ++n) {
    std::string text;
    for (std::size_t k = length(random); k > 0; --k) text += alphabet[pick(random)];
    const std::string shown = EscapeMessage(text);
    std::size_t i = 0;
    while (i < shown.size()) {
      const std::size_t step = Utf8CharacterLength(std::string_view(shown).substr(i));
      ASSERT_GT(step, 0u) << "malformed at " << i << " in the escape of " << EscapeMessage(text);
      const auto c = static_cast<unsigned char>(shown[i]);
      ASSERT_FALSE(c < 0x20 || c == 0x7f || (c == 0xc2 && static_cast<unsigned char>(shown[i + 1]) < 0xa0))
          << "a control character in the escape of " << shown;
      i += step;
    }
    ASSERT_EQ(Unescape(shown), text) << shown;
  }
}

// Rows keep their tabs and line ends; whatever else would act on a
// terminal is escaped as in a message.
TEST(AppendEscaped, RowsKeepTabsAndLineEnds) {
  struct Case {
    std::string text, shown;
  };
  const Case cases[] = {
      {"K1ABC\t20240101\tFN31pr\n", "K1ABC\t20240101\tFN31pr\n"},
      {"<CALL:2>G3<EOR>\r\n<CALL:2>K1<EOR>\r\n", "<CALL:2>G3<EOR>\r\n<CALL:2>K1<EOR>\r\n"},
      {"over\rwritten", "over\\x0dwritten"},  // a carriage return alone
      {"end\r", "end\\x0d"},
      {"\r\r\n\n\r", "\\x0d\r\n\n\\x0d"},
      {"\x1b]0;owned\x07\t\x1b[2J\n", "\\x1b]0;owned\\x07\t\\x1b[2J\n"},
      {std::string("\0\v\f\x7f", 4), "\\x00\\x0b\\x0c\\x7f"},
      {"\xc2\x9b"
       "2J\t\x9b"
       "2J\tF\xc3\xa9\t\xe9\n",
       "\\xc2\\x9b2J\t\\x9b2J\tF\xc3\xa9\t\\xe9\n"},
  };
  for (const Case& c : cases) {
    std::string out = "before ";
    EXPECT_EQ(AppendEscaped(out, c.text, EscapeLayout::Rows, false), c.text.size());
    EXPECT_EQ(out, "before " + c.shown) << c.shown;
  }
}

// Text written in pieces, each piece's leftover put before the next: cut
// at any one place, or a byte at a time, it gives the escape of the whole,
// and a piece leaves at most 3 bytes.
TEST(AppendEscaped, PiecesGiveTheEscapeOfTheWhole) {
  std::mt19937 random(45);
  const std::string alphabet = "az09 \t\r\n\x1b\x7f\x80\x9b\x9c\xa0\xbf\xc2\xc3\xe0\xe2\xed\xf0\xf4\xff";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), length(0, 12);
  auto inPieces = [](const std::string& text, const std::vector<std::size_t>& cuts, EscapeLayout layout) {
    std::string out, left;
    std::size_t from = 0;
    for (std::size_t k = 0; k <= cuts.size(); ++k) {
      const std::size_t to = k < cuts.size() ? cuts[k] : text.size();
      const bool more = k < cuts.size();
      const std::string piece = left + text.substr(from, to - from);
      const std::size_t used = AppendEscaped(out, piece, layout, more);
      EXPECT_LE(piece.size() - used, more ? 3u : 0u) << piece;
      left = piece.substr(used);
      from = to;
    }
    return out;
  };
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (std::size_t k = length(random); k > 0; --k) text += alphabet[pick(random)];
    for (const EscapeLayout layout : {EscapeLayout::Message, EscapeLayout::Rows}) {
      std::string whole;
      AppendEscaped(whole, text, layout, false);
      if (layout == EscapeLayout::Message) {
        ASSERT_EQ(whole, EscapeMessage(text));
      }
      std::vector<std::size_t> everywhere;
      for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        ASSERT_EQ(inPieces(text, {cut}, layout), whole) << "cut after " << cut << " of " << whole;
        if (cut > 0 && cut < text.size()) everywhere.push_back(cut);
      }
      ASSERT_EQ(inPieces(text, everywhere, layout), whole) << "a byte at a time: " << whole;
    }
  }
}

TEST(ReplaceMalformedUtf8, ReplacesEachBadByteAndNul) {
  struct Case {
    std::string text, drawn;
  };
  const Case cases[] = {
      {"FN31pr \xE2\x86\x92 JO01aa", "FN31pr \xE2\x86\x92 JO01aa"},
      {"caf\xE9", "caf?"},
      {std::string("a\0b", 3), "a?b"},
      {"\xC2", "?"},
      {"\xE2\x80"
       "x",
       "??x"},
      {"\xED\xA0\x80", "???"},
      {"tab\tstays", "tab\tstays"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceMalformedUtf8(c.text, '?'), c.drawn) << c.drawn;
}

}  // namespace
