// A console backend with no device, for tests: keys are typed into it by the
// test, and the 80x25 cells are read back as text and attributes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

// Thrown by the headless backend when the program ends (Esc, a declined
// setup, Ctrl-Break, a run-time error stop).  Only tests see it.
struct HeadlessExit {
  int status;
  std::string message;  // what RunErrorStop printed, or empty
};

// Thrown when the program waits for a key and the test has typed no more
// (not while a Ctrl-Break is pending: the key read then acts on the break).
struct HeadlessStarved {};

class HeadlessBackend : public ConsoleBackend {
 public:
  HeadlessBackend();

  // Keys typed by the test form a script that the user types one key at a
  // time: FetchKeys moves the next scripted key into the model's queue only
  // when the queue is empty (whether or not it waits).  So the program never
  // holds more than one scripted key in its type-ahead queue, and
  // FlushKeyboard, which empties that queue, cannot throw away the rest of
  // the script.  Keys that the user typed ahead, already waiting in the
  // type-ahead queue, are put there with TypeAhead; FlushKeyboard discards
  // those.  DiscardInput only counts its calls: the script is the user's
  // future typing, not keys held by the device.

  // Queue typed characters (code page 437 bytes; "\r" is Enter, "\x1b" Esc).
  void Type(std::string_view keys);
  // Queue an extended key: character 0 with this scan code.
  void TypeExtended(std::uint8_t scan);
  // Put characters straight into the console's type-ahead queue, as keys
  // pressed before the program looks for them.
  void TypeAhead(std::string_view keys);
  // Make the next key read or write see a Ctrl-Break.
  void RaiseBreak() { breakRaised_ = true; }

  // The readers below show the screen as last presented (Present), so output
  // that was never presented does not show.
  // Row r (1..25) as 80 code page 437 bytes.
  std::string Row(int row) const;
  // Row r with trailing blanks removed.
  std::string RowText(int row) const;
  // All 25 rows, trailing blanks removed, joined with '\n'.
  std::string ScreenText() const;
  std::uint8_t Attr(int column, int row) const;
  bool Bright(int column, int row) const;

  int presents = 0;  // how many times Present was called
  int bells = 0;
  int discards = 0;  // how many times DiscardInput was called

  std::uint8_t StartupAttribute() override { return startupAttribute; }
  void Present(const ConsoleModel& m) override;
  void FetchKeys(ConsoleModel& m, bool wait) override;
  void DiscardInput() override;
  void Bell() override;
  bool BreakRaised() override { return breakRaised_; }
  [[noreturn]] void Exit(int status, std::string_view message) override;

  std::uint8_t startupAttribute = DefaultAttribute;

 private:
  ConsoleModel shown_;           // the model as last presented
  std::vector<KeyEntry> typed_;  // keys the test typed, not yet fetched
  std::size_t next_ = 0;
  bool breakRaised_ = false;
};

// Start a fresh console on a new headless backend: every cell blank, the
// cursor at 1,1, no keys, no pending error.  Tests call this first.
HeadlessBackend& StartHeadlessConsole();
