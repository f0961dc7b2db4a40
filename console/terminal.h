// The console on a real terminal, through ncursesw.
//
// The 80x25 model is drawn at the terminal's top left: the bright attribute
// in bold, everything else in the terminal's own default colours.  Code page
// 437 goes out as Unicode (or as plain stand-ins where the locale cannot
// show a character) and comes back in as code page 437.  Keys become PC key
// codes.  Key waits block in poll(), so an idle program uses no CPU.
//
// Ctrl-C (typed, or SIGINT) raises the break.  SIGTERM and SIGHUP restore
// the terminal and end the process by the signal.  A window smaller than
// 80x25 shows what size is needed and holds the program until it is large
// enough; keys typed meanwhile are dropped, except Ctrl-C.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"

// True when standard input and output are both terminals.  Otherwise it
// prints a one-line error on standard error and returns false; the caller
// exits with a non-zero status without touching the terminal.
bool TerminalAvailable();

// Owns the terminal: the constructor sets it up for full-screen use, the
// destructor and every Exit restore it.  One per process.
class TerminalBackend : public ConsoleBackend {
 public:
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  void Present(const ConsoleModel& m) override;
  void FetchKeys(ConsoleModel& m, bool wait) override;
  void DiscardInput() override;
  void Bell() override;
  bool BreakRaised() override;
  [[noreturn]] void Exit(int status, std::string_view message) override;
};
