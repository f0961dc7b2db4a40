// Text input: the line editor, the console's current input line, and the
// number and line reads on it (text/number_reader.h).
#include <string>

#include "console/console.h"
#include "console/internal.h"
#include "console/keys.h"
#include "text/number_reader.h"

namespace {

constexpr std::size_t LineLimit = 126;  // characters the line editor stores

std::string InputLine;  // the current console input line, with its CR LF
std::size_t InputPos = 0;
std::string PreviousLine;  // the last line entered with Enter

// The characters of the console's input line; a new line is fetched with
// the line editor when it is used up.
class ConsoleSource final : public TextSource {
 public:
  int Peek() override {
    while (InputPos >= InputLine.size()) LineEditor();
    return static_cast<std::uint8_t>(InputLine[InputPos]);
  }
  void Advance() override { ++InputPos; }
};

void EraseLast(std::string& line) {
  line.pop_back();
  EchoText("\b \b");
}

void AddChar(std::string& line, char c) {
  if (line.size() >= LineLimit) return;
  line += c;
  EchoText(std::string_view(&c, 1));
}

}  // namespace

void ResetConsoleInput() {
  InputLine.clear();
  InputPos = 0;
  PreviousLine.clear();
}

std::string LineEditor() {
  std::string line;
  for (;;) {
    Console.pendingSecondCode = 0;
    int code = ReadKeyCode();
    if (code >= 32) {
      AddChar(line, static_cast<char>(code));
    } else if (code == Backspace || code == CtrlS) {
      if (!line.empty()) EraseLast(line);
    } else if (code == Esc || code == CtrlA) {
      while (!line.empty()) EraseLast(line);
    } else if (code == CtrlD) {
      if (line.size() < PreviousLine.size()) AddChar(line, PreviousLine[line.size()]);
    } else if (code == CtrlF) {
      while (line.size() < PreviousLine.size() && line.size() < LineLimit)
        AddChar(line, PreviousLine[line.size()]);
    } else if (code == CarriageReturn) {
      EchoText("\r\n");
      PreviousLine = line;
      InputLine = line + "\r\n";
      InputPos = 0;
      return line;
    }
  }
}

long double ReadNumber() {
  if (IoErrorCode != 0) return 0;
  ConsoleSource source;
  return ReadNumberFrom(source);
}

std::string ReadText(int maximum) {
  if (IoErrorCode != 0) return "";
  ConsoleSource source;
  return ReadTextFrom(source, maximum);
}

void SkipLine() {
  if (IoErrorCode != 0 || InputPos >= InputLine.size()) return;
  ConsoleSource source;
  SkipLineFrom(source);
}
