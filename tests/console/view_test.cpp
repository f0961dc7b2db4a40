#include "console/view.h"

#include <gtest/gtest.h>

namespace {

// A model with the given rows holding text and the cursor on a row.
ConsoleModel WithRows(std::initializer_list<int> rows, int cursorRow) {
  ConsoleModel m;
  for (int row : rows) m.cells[row - 1][4].ch = 'A';
  m.cursorRow = cursorRow;
  return m;
}

}  // namespace

TEST(ViewFirstRow, TwentyFourRowsFollowTheScreen) {
  struct Case {
    const char* name;
    ConsoleModel model;
    int first;
  } cases[] = {
      {"blank screen", WithRows({}, 12), 2},
      {"form: hint on row 25, row 1 blank", WithRows({10, 12, 25}, 12), 2},
      {"menu: title on row 1, rows 23-25 blank", WithRows({1, 13, 22}, 23), 1},
      {"both ends blank: row 1 goes", WithRows({10}, 10), 2},
      // The cursor stays in view, also on a blank row.
      {"row 1 blank, cursor on it", WithRows({25}, 1), 1},
      {"blank screen, cursor on row 1", WithRows({}, 1), 1},
      {"row 25 blank, cursor on it", WithRows({1, 24}, 25), 2},
      {"both ends used, cursor below row 1", WithRows({1, 25}, 24), 2},
      {"both ends used, cursor on row 25", WithRows({1, 25}, 25), 2},
      {"both ends used, cursor on row 1", WithRows({1, 25}, 1), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ViewFirstRow(c.model, 24), c.first) << c.name;
  }
}

TEST(ViewFirstRow, OtherHeightsShowFromRowOne) {
  ConsoleModel formWithHint = WithRows({10, 25}, 12);
  for (int rows : {25, 26, 50, 23, 1, 0}) EXPECT_EQ(ViewFirstRow(formWithHint, rows), 1) << rows;
}

TEST(ViewFirstRow, ABlankIsBlankInAnyAttributeAndCharacterZeroToo) {
  ConsoleModel m = WithRows({10}, 10);
  m.cells[0][0] = Cell{' ', static_cast<std::uint8_t>(DefaultAttribute | IntensityBit)};
  m.cells[0][1] = Cell{0, DefaultAttribute};
  EXPECT_EQ(ViewFirstRow(m, 24), 2);
  m.cells[0][79].ch = '.';  // one character in the last column is not blank
  EXPECT_EQ(ViewFirstRow(m, 24), 1);
}

namespace {

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t end = text.find(' ', from);
    if (end == std::string::npos) end = text.size();
    if (end > from) words.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return words;
}

}  // namespace

// The too-small message at every width from 1 to 100: no line is wider
// than the window; each sentence begins a line; its words come out whole
// and in order, but a word longer than a line, cut into pieces that fill
// it; and a line is broken only where its next word would not fit.
TEST(TooSmallMessage, BreaksBetweenWordsAtEveryWidth) {
  for (int width = 1; width <= 100; ++width) {
    SCOPED_TRACE("width " + std::to_string(width));
    const std::string sentences[] = {
        "tavo needs a terminal of at least 80x24; this one is " + std::to_string(width) + "x20.",
        "Enlarge the window, or press Ctrl-C to quit."};
    const std::vector<std::string> lines = TooSmallMessage(width, 20);
    std::size_t line = 0;
    for (const std::string& sentence : sentences) {
      // The tokens of this sentence's lines, in order, with the line each
      // stands on.
      std::vector<std::pair<std::string, std::size_t>> tokens;
      std::size_t letters = 0;
      for (const std::string& word : Words(sentence)) letters += word.size();
      std::size_t taken = 0;
      for (; line < lines.size() && taken < letters; ++line) {
        ASSERT_FALSE(lines[line].empty());
        ASSERT_LE(lines[line].size(), static_cast<std::size_t>(width)) << lines[line];
        for (const std::string& token : Words(lines[line])) {
          tokens.push_back({token, line});
          taken += token.size();
        }
      }
      std::size_t t = 0;
      for (const std::string& word : Words(sentence)) {
        std::string whole;
        while (t < tokens.size() && whole.size() < word.size()) whole += tokens[t++].first;
        EXPECT_EQ(whole, word);
        if (word.size() <= static_cast<std::size_t>(width)) {
          EXPECT_EQ(tokens[t - 1].first, word) << "a short word was cut";
        }
      }
      EXPECT_EQ(t, tokens.size());
      // Where a line ends before a whole word, that word did not fit on it.
      for (std::size_t k = 1; k < tokens.size(); ++k) {
        const auto& [token, on] = tokens[k];
        if (on == tokens[k - 1].second || token.size() > static_cast<std::size_t>(width)) continue;
        EXPECT_GT(lines[on - 1].size() + 1 + token.size(), static_cast<std::size_t>(width))
            << "\"" << token << "\" would have fitted after \"" << lines[on - 1] << "\"";
      }
    }
    EXPECT_EQ(line, lines.size()) << "lines beyond the message";
  }
}
