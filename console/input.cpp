// Text input: the line editor, the console's current input line, and the
// number and line reads shared by the console and text files.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/internal.h"
#include "console/keys.h"

namespace {

constexpr std::size_t LineLimit = 126;   // characters the line editor stores
constexpr std::size_t NumberLimit = 64;  // characters of one number
constexpr int EndOfFileChar = 26;
constexpr int NoChar = -1;  // end of the file, or a failed read
// File reads between two looks at the keyboard and the signals, so that a
// long file (or an endless one) never holds off a Ctrl-C, SIGTERM or
// SIGHUP: 64 reads of a 512-byte buffer, 32 KB.
constexpr int ReadsPerPoll = 64;

std::string InputLine;  // the current console input line, with its CR LF
std::size_t InputPos = 0;
std::string PreviousLine;  // the last line entered with Enter

// Where a text read takes its characters: the console (file == nullptr) or
// a text file opened for reading.
struct InputSource {
  TextFile* file;
};

bool CanRead(TextFile& file) {
  if (file.fd < 0) {
    IoErrorCode = IoFileNotOpen;
    return false;
  }
  if (file.writing) {
    IoErrorCode = IoFileNotOpenForInput;
    return false;
  }
  return true;
}

// The next character without taking it; the console fetches a line with the
// line editor when its input line is used up.
int Peek(InputSource& src) {
  if (src.file == nullptr) {
    while (InputPos >= InputLine.size()) LineEditor();
    return static_cast<std::uint8_t>(InputLine[InputPos]);
  }
  TextFile& f = *src.file;
  while (f.pos >= f.size) {
    if (f.atEnd) return NoChar;
    if (++f.readsSincePoll >= ReadsPerPoll) {
      // The backend acts on a terminating signal here; keys typed meanwhile
      // join the type-ahead queue, and a break ends the run.
      f.readsSincePoll = 0;
      KeyWaiting();
      ActOnBreak();
    }
    ssize_t n = ::read(f.fd, f.buffer, sizeof f.buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      IoErrorCode = DosErrorCode(errno);
      f.atEnd = true;
      return NoChar;
    }
    if (n == 0) {
      f.atEnd = true;
      return NoChar;
    }
    f.size = static_cast<int>(n);
    f.pos = 0;
  }
  return static_cast<std::uint8_t>(f.buffer[f.pos]);
}

void Advance(InputSource& src) {
  if (src.file == nullptr) {
    ++InputPos;
  } else {
    ++src.file->pos;
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the text of one number and converts it; false when malformed.
bool ParseNumber(const std::string& text, long double& value) {
  std::size_t i = 0, n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < n && IsDigit(text[i])) ++i, ++digits;
  bool point = false;
  if (i < n && text[i] == '.') {
    point = true;
    ++i;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0 && !point) return false;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t expDigits = 0;
    long exponent = 0;
    while (i < n && IsDigit(text[i])) {
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
      ++i, ++expDigits;
    }
    if (expDigits == 0 || exponent >= 4999) return false;
  }
  if (i != n) return false;
  if (digits == 0) {
    value = 0;  // a point with no digits
    return true;
  }
  value = std::strtold(text.c_str(), nullptr);
  return !std::isinf(value);
}

long double ReadNumberFrom(InputSource src) {
  int c;
  for (;;) {
    c = Peek(src);
    if (c == NoChar || c == EndOfFileChar) return 0;
    if (c > 32) break;
    Advance(src);
  }
  std::string text;
  while (c != NoChar && c > 32 && text.size() < NumberLimit) {
    text += static_cast<char>(c);
    Advance(src);
    c = Peek(src);
  }
  if (IoErrorCode != 0) return 0;  // the file failed in the middle
  long double value = 0;
  if (!ParseNumber(text, value)) {
    IoErrorCode = IoInvalidNumber;
    return 0;
  }
  return value;
}

std::string ReadTextFrom(InputSource src, int maximum) {
  std::string text;
  for (;;) {
    int c = Peek(src);
    if (static_cast<int>(text.size()) >= maximum) break;
    if (c == NoChar || c == CarriageReturn || c == LineFeed || c == EndOfFileChar) break;
    text += static_cast<char>(c);
    Advance(src);
  }
  return text;
}

void SkipLineFrom(InputSource src) {
  for (;;) {
    int c = Peek(src);
    if (c == NoChar || c == EndOfFileChar) return;
    Advance(src);
    if (c == LineFeed) return;
    if (c == CarriageReturn) {
      if (Peek(src) == LineFeed) Advance(src);
      return;
    }
  }
}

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
  return ReadNumberFrom(InputSource{nullptr});
}

std::string ReadText(int maximum) {
  if (IoErrorCode != 0) return "";
  return ReadTextFrom(InputSource{nullptr}, maximum);
}

void SkipLine() {
  if (IoErrorCode != 0 || InputPos >= InputLine.size()) return;
  SkipLineFrom(InputSource{nullptr});
}

long double ReadNumber(TextFile& file) {
  if (IoErrorCode != 0 || !CanRead(file)) return 0;
  return ReadNumberFrom(InputSource{&file});
}

std::string ReadText(TextFile& file, int maximum) {
  if (IoErrorCode != 0 || !CanRead(file)) return "";
  return ReadTextFrom(InputSource{&file}, maximum);
}

void SkipLine(TextFile& file) {
  if (IoErrorCode != 0 || !CanRead(file)) return;
  SkipLineFrom(InputSource{&file});
}
