// The console in a web page: the backend of tavo's WebAssembly build.
//
// The page (web/page.js) draws the 80x25 model as rows of monospace text,
// each run of cells in its attribute (bright, normal, dim and the PC
// colours), with the cursor on its cell.  Present hands the page a copy of
// the model; the page draws it at its next animation frame, so that the
// many writes of one screen are drawn once.
//
// The page turns the browser's key events that tavo reads into the
// characters a terminal sends for them (web/keys.js; the keys tavo gives
// no meaning to stay the browser's).  Each event is decoded on its own by
// the terminal's key decoder (console/keymap.h), so that the keys follow
// the same rules as on a terminal: Ctrl-C is the break, DEL is Backspace,
// a lone Esc is Esc.  A paste is one event of characters, its line ends
// typed as Enter; it is handed over in pieces, all decoded as one input, so
// that an escape sequence or a control string in it is read the same
// wherever the pieces cut it.
//
// A wait for a key suspends the program (Asyncify) until the page has
// input: the browser goes on, and the program uses no CPU meanwhile.  The
// page ties TAVO.DAT in the program's file system to the browser's local
// storage (web/page.js): the backend has no part in it.  The end of the run
// is shown on the page with a way to start again.
#pragma once

#include <string_view>

#include "console/console.h"
#include "console/keymap.h"

class WebBackend : public ConsoleBackend {
 public:
  void Present(const ConsoleModel& m) override;
  void FetchKeys(ConsoleModel& m, bool wait) override;
  void DiscardInput() override;
  void Bell() override;
  bool BreakRaised() override { return breakRaised_; }
  [[noreturn]] void Exit(int status, std::string_view message) override;

 private:
  // Decode the page's input into the model's queue while it has room.
  void TakePageInput(ConsoleModel& m);

  bool breakRaised_ = false;
  KeyDecoder decoder_;  // what the pieces of an event so far hold
};
