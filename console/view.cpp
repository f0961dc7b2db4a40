/*
 * Chooses which model row heads the window and words the notice for a window too small. The row
 * choice tests the top and bottom rows for blankness, then falls back on the cursor. The notice
 * passes each sentence through a word wrapper that appends to one shared list.
 */
#include "console/view.h"

#include <string_view>

namespace {

bool RowBlank(const ConsoleModel& m, int row) {
  for (const Cell& cell : m.cells[row - 1]) {
    if (cell.ch != ' ' && cell.ch != 0) return false;
  }
  return true;
}

// Break text into lines of at most width characters between words.
void BreakIntoLines(std::string_view text, int width, std::vector<std::string>& lines) {
  // At least 1: with a limit of 0 the cutting loop below would remove nothing and never end.
  const auto limit = static_cast<std::size_t>(width < 1 ? 1 : width);
  std::string line;
  while (!text.empty()) {
    const std::size_t end = text.find(' ');
    std::string_view word = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (word.empty()) continue;
    // The 1 is the joining space: at width 10, "Enlarge" and "the" need 7 + 1 + 3 = 11, so "the"
    // starts a new line.
    if (!line.empty() && line.size() + 1 + word.size() > limit) {
      lines.push_back(line);
      line.clear();
    }
    // A word longer than a whole line fills lines of its own.
    while (word.size() > limit) {
      if (!line.empty()) {
        lines.push_back(line);
        line.clear();
      }
      // At width 5, "terminal" gives "termi" here, and "nal" stays as the start of the next line.
      lines.emplace_back(word.substr(0, limit));
      word.remove_prefix(limit);
    }
    if (word.empty()) continue;
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
}

}  // namespace

int ViewFirstRow(const ConsoleModel& m, int terminalRows) {
  if (terminalRows != MinimumTerminalRows) return 1;
  if (RowBlank(m, 1) && m.cursorRow != 1) return 2;
  if (RowBlank(m, ScreenRows) && m.cursorRow != ScreenRows) return 1;
  // Here each end row has text or the cursor, so one with text may be hidden.
  return m.cursorRow == 1 ? 1 : 2;
}

std::vector<std::string> TooSmallMessage(int windowColumns, int windowRows) {
  std::vector<std::string> lines;
  BreakIntoLines("tavo needs a terminal of at least " + std::to_string(ScreenColumns) + "x" +
                     std::to_string(MinimumTerminalRows) + "; this one is " + std::to_string(windowColumns) +
                     "x" + std::to_string(windowRows) + ".",
                 windowColumns, lines);
  BreakIntoLines("Enlarge the window, or press Ctrl-C to quit.", windowColumns, lines);
  return lines;
}
