// The console and text services of tavo.
//
// Three layers:
//   * the model: an emulated 80x25 text screen of cells (a code page 437
//     byte and an attribute byte), the cursor, the attributes and the
//     keyboard's type-ahead queue.  It does no I/O.
//   * the text services: the free functions below (ClearScreen, WriteText,
//     ReadNumber, ...), which change the model and ask the backend to show
//     it after every write.
//   * a backend (ConsoleBackend): shows the model on a device and feeds keys
//     into the queue.  The terminal backend (terminal.h) drives a real
//     terminal through ncursesw; the headless backend (headless.h) serves
//     the tests.
//
// Positions are column, row, both from 1.  Text is single-byte code page 437.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/format.h"
#include "text/io_error.h"

// ---------------------------------------------------------------- the model

inline constexpr int ScreenColumns = 80;
inline constexpr int ScreenRows = 25;

// Rows that several screens share: the entry forms, the grid square prompts,
// the station setup and the bearing and distance report begin on FormRow;
// the entry form's hints stand on the bottom row.
inline constexpr int FormRow = 10;
inline constexpr int HintRow = ScreenRows;

// PC attribute bits: foreground colour in bits 0-2, intensity in bit 3,
// background in bits 4-6, blink in bit 7.
inline constexpr std::uint8_t IntensityBit = 0x08;
inline constexpr std::uint8_t BlinkBit = 0x80;
// The attribute the terminal backends report at start-up: light grey on
// black, which the terminal shows in its own default colours.
inline constexpr std::uint8_t DefaultAttribute = 0x07;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = DefaultAttribute;
};

// One entry of the keyboard's type-ahead queue, as the PC BIOS keeps it: the
// character code, and the scan code that an extended key (character 0)
// delivers as its second code.
struct KeyEntry {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
};

inline constexpr int TypeAheadCapacity = 256;

struct ConsoleModel {
  Cell cells[ScreenRows][ScreenColumns];  // [row - 1][column - 1]
  // Whether each cell holds a character the user typed (the line editor's
  // echo) rather than text the program wrote, for the tests that check what
  // the program itself shows; the backends draw the cells alone.  A mark
  // moves with its cell when the screen scrolls, and writing or clearing the
  // cell replaces it.
  bool typed[ScreenRows][ScreenColumns] = {};
  int cursorColumn = 1;
  int cursorRow = 1;
  std::uint8_t currentAttr = DefaultAttribute;
  std::uint8_t normalAttr = DefaultAttribute;

  // Type-ahead queue: a ring of keys; head == tail when empty.
  KeyEntry typeAhead[TypeAheadCapacity];
  int head = 0;
  int tail = 0;
  std::uint8_t pendingSecondCode = 0;  // 0 when none
};

// The one console of the program.
extern ConsoleModel Console;

// Model operations (no I/O).  Used by the text services and by backends.
// One character, CR, LF, BS or bell handled; typed marks the cell written
// as the user's (ConsoleModel::typed).
void ModelPutChar(ConsoleModel& m, std::uint8_t ch, bool typed = false);
// Blank a row from a column to column 80 in the current attribute.
void ModelBlankRow(ConsoleModel& m, int row, int fromColumn);
void ModelScrollUp(ConsoleModel& m);               // blank row 25 in the current attribute
bool ModelPushKey(ConsoleModel& m, KeyEntry key);  // false when the queue is full
bool ModelKeyQueued(const ConsoleModel& m);
KeyEntry ModelPopKey(ConsoleModel& m);  // only when ModelKeyQueued

// ---------------------------------------------------------------- backends

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // The attribute of the cell under the cursor at start-up.
  virtual std::uint8_t StartupAttribute() { return DefaultAttribute; }
  // Show the model as it is now.  Called at the end of every write.
  virtual void Present(const ConsoleModel& m) = 0;
  // Move the keys the device holds into the model's queue.  With wait set,
  // block (in the operating system, using no CPU) until at least one key
  // is queued or a break is pending.
  virtual void FetchKeys(ConsoleModel& m, bool wait) = 0;
  // Discard keys still held by the device (its input queue).
  virtual void DiscardInput() = 0;
  // Sound the bell (character 7).
  virtual void Bell() = 0;
  // True once a Ctrl-Break (Ctrl-C) has been seen; see BreakPending.
  virtual bool BreakRaised() = 0;
  // Restore the device and end the process with the exit status.  The
  // message, when not empty, is printed on the restored device's standard
  // output.
  [[noreturn]] virtual void Exit(int status, std::string_view message) = 0;
};

// Console start-up: attach the backend, take the normal attribute (bit 7
// cleared), clear the pending key code and route text through the console;
// a long text file read then looks at the keys and signals every 32 KB
// (SetTextFilePoll), so that a break ends the run during the read.
void ConsoleStartUp(ConsoleBackend& backend);

// ---------------------------------------------------------------- text services

void ClearScreen();
void MoveCursor(int column, int row);  // ignored off the screen
void ClearToEndOfLine();
void BrightText();
void DimText();
void NormalText();

bool KeyWaiting();     // never waits
int ReadKeyCode();     // waits; 0 then the scan code for extended keys
void AwaitKey();       // block until KeyWaiting() is true ("poll KeyWaiting until true")
void FlushKeyboard();  // empties the type-ahead queue; a pending second code stays
void WaitForKey();     // the pause at the end of a result screen

void WriteText(std::string_view text);
void WriteLineEnd();

// Console text input, through the line editor.
long double ReadNumber();
std::string ReadText(int maximum);
void SkipLine();

// The line editor: reads one line from the keyboard, with echo.  Returns the
// line without its line end.
std::string LineEditor();

// ---------------------------------------------------------------- errors

// The pending input/output error, its codes and TakeIoError are those of
// the text files (text/io_error.h).

// A checkpoint location, shown as four hexadecimal digits, a colon and four
// more: (segment << 16) | offset.  Each checkpoint passes its own constant.
using CodeLocation = std::uint32_t;

// If an error is pending, RunErrorStop with it.
void CheckIo(CodeLocation where);

// "Runtime error NNN at SSSS:OOOO." on the restored terminal, then exit with
// the code as status.
[[noreturn]] void RunErrorStop(int code, CodeLocation where);

// The message RunErrorStop prints, without its line end.
std::string RunErrorMessage(int code, CodeLocation where);

// End the program with the status (Esc, a declined setup).
[[noreturn]] void EndProgram(int status);
