// The console on a real terminal, through ncursesw.
//
// The 80x25 model is drawn at the terminal's top left: the bright attribute
// in bold, everything else in the terminal's own default colours.  Only
// cells that differ from what the terminal shows are sent.  A window of
// exactly 24 rows shows 24 of the 25 rows, chosen at every update
// (console/view.h).  Code page 437 goes out as Unicode (or as plain
// stand-ins where the locale cannot show a character) and comes back in as
// code page 437.  Input is read as bytes and decoded into PC key codes by
// console/keymap.h (mouse reports and control strings dropped).  Key waits
// block in poll(), so an idle program uses no CPU.
//
// Ctrl-C (typed, or SIGINT) raises the break; its "^C" and line end go out
// once, after the full-screen mode is left.  SIGTERM and SIGHUP restore
// the terminal and end the process by the signal; so does a terminal that
// has gone away (a write to it fails), as a hang-up.  Every other signal
// whose default action ends the process (SIGQUIT, SIGPIPE, SIGXFSZ, a
// fault, the real-time signals, ...: all of them, found by number, not
// listed) restores the terminal from its handler and then takes its
// default action; one the parent ignored stays ignored.  Only SIGKILL
// leaves the terminal as it was.  A window smaller than 80x24 shows what
// size is needed and how to go on, broken between words, and holds the
// program until it is large enough; keys typed meanwhile are dropped,
// except Ctrl-C.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"

// True when standard input and output are both terminals and TERM names a
// known type that can place the cursor and clear the screen.  Otherwise it
// prints a one-line error on standard error and returns false; the caller
// exits with status 1 without touching the terminal.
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
