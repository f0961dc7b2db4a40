// Screen, keyboard and console output services and the run-time error
// stop.  The line editor and the console's text input are in input.cpp.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/internal.h"
#include "console/keys.h"
#include "text/textfile.h"

namespace {

// Used only until ConsoleStartUp attaches the real backend.
class DetachedBackend : public ConsoleBackend {
 public:
  void Present(const ConsoleModel&) override {}
  void FetchKeys(ConsoleModel&, bool) override {}
  void DiscardInput() override {}
  void Bell() override {}
  bool BreakRaised() override { return false; }
  [[noreturn]] void Exit(int status, std::string_view message) override {
    if (!message.empty()) std::printf("%.*s\r\n", static_cast<int>(message.size()), message.data());
    std::exit(status);
  }
};

DetachedBackend Detached;
ConsoleBackend* Backend = &Detached;

// Write text into the model and show it; typed marks its cells as the
// user's (the line editor's echo).
void PutText(std::string_view text, bool typed) {
  for (char c : text) {
    auto ch = static_cast<std::uint8_t>(c);
    if (ch == Bell) Backend->Bell();
    ModelPutChar(Console, ch, typed);
  }
  Backend->Present(Console);
}

// The poll of a long text file read: the backend acts on a terminating
// signal here; keys typed meanwhile join the type-ahead queue, and a break
// ends the run.
void PollConsole() {
  KeyWaiting();
  ActOnBreak();
}

}  // namespace

void ConsoleStartUp(ConsoleBackend& backend) {
  Backend = &backend;
  Console.normalAttr = static_cast<std::uint8_t>(backend.StartupAttribute() & ~BlinkBit);
  Console.currentAttr = Console.normalAttr;
  Console.pendingSecondCode = 0;
  SetTextFilePoll(PollConsole);
}

void ActOnBreak() {
  if (!Backend->BreakRaised()) return;
  Console.head = Console.tail;
  Console.pendingSecondCode = 0;
  // Straight to the model: this must not come back through the checks of
  // the text services.
  for (char c : std::string_view("^C\r\n")) ModelPutChar(Console, static_cast<std::uint8_t>(c));
  Backend->Present(Console);
  Backend->Exit(255, "");
}

void EchoText(std::string_view text) {
  ActOnBreak();
  PutText(text, true);
}

// ---------------------------------------------------------------- screen

void ClearScreen() {
  for (int row = 1; row <= ScreenRows; ++row) ModelBlankRow(Console, row, 1);
  Console.cursorColumn = 1;
  Console.cursorRow = 1;
  Backend->Present(Console);
}

void MoveCursor(int column, int row) {
  if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
  Console.cursorColumn = column;
  Console.cursorRow = row;
  Backend->Present(Console);
}

void ClearToEndOfLine() {
  ModelBlankRow(Console, Console.cursorRow, Console.cursorColumn);
  Backend->Present(Console);
}

void BrightText() { Console.currentAttr = static_cast<std::uint8_t>(Console.currentAttr | IntensityBit); }
void DimText() { Console.currentAttr = static_cast<std::uint8_t>(Console.currentAttr & ~IntensityBit); }
void NormalText() { Console.currentAttr = Console.normalAttr; }

// ---------------------------------------------------------------- keyboard

bool KeyWaiting() {
  Backend->FetchKeys(Console, false);
  return Console.pendingSecondCode != 0 || ModelKeyQueued(Console);
}

int ReadKeyCode() {
  ActOnBreak();
  if (Console.pendingSecondCode != 0) {
    int code = Console.pendingSecondCode;
    Console.pendingSecondCode = 0;
    return code;
  }
  Backend->FetchKeys(Console, false);
  while (!ModelKeyQueued(Console)) {
    Backend->FetchKeys(Console, true);
    ActOnBreak();
  }
  KeyEntry key = ModelPopKey(Console);
  if (key.ch == 0) Console.pendingSecondCode = key.scan;
  return key.ch;
}

void AwaitKey() {
  // A pending break also ends the wait, so that the key read after it can
  // act on the break.
  while (!KeyWaiting() && !Backend->BreakRaised()) Backend->FetchKeys(Console, true);
}

void FlushKeyboard() {
  Console.head = Console.tail;
  Backend->DiscardInput();
}

void WaitForKey() {
  WriteLineEnd();
  WriteText("Press any key to continue");
  WriteLineEnd();
  AwaitKey();
  ReadKeyCode();
}

// ---------------------------------------------------------------- output

void WriteText(std::string_view text) {
  ActOnBreak();
  if (IoErrorCode != 0) return;
  PutText(text, false);
}

void WriteLineEnd() { WriteText("\r\n"); }

// ---------------------------------------------------------------- errors

void CheckIo(CodeLocation where) {
  if (IoErrorCode != 0) RunErrorStop(IoErrorCode, where);
}

std::string RunErrorMessage(int code, CodeLocation where) {
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.", code,
                static_cast<unsigned>(where >> 16), static_cast<unsigned>(where & 0xFFFF));
  return text;
}

// A backend's Exit does not return; the abort only tells the compiler so.
void RunErrorStop(int code, CodeLocation where) {
  Backend->Exit(code, RunErrorMessage(code, where));
  std::abort();
}

void EndProgram(int status) {
  Backend->Exit(status, "");
  std::abort();
}
