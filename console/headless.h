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

// Thrown when the program waits for a key and the test has typed no more.
struct HeadlessStarved {};

class HeadlessBackend : public ConsoleBackend {
 public:
  HeadlessBackend();

  // Queue typed characters (code page 437 bytes; "\r" is Enter, "\x1b" Esc).
  void Type(std::string_view keys);
  // Queue an extended key: character 0 with this scan code.
  void TypeExtended(std::uint8_t scan);
  // Make the next key read or write see a Ctrl-Break.
  void RaiseBreak() { breakRaised_ = true; }

  // Row r (1..25) as 80 code page 437 bytes.
  std::string Row(int row) const;
  // Row r with trailing blanks removed.
  std::string RowText(int row) const;
  // All 25 rows, trailing blanks removed, joined with '\n'.
  std::string ScreenText() const;
  std::uint8_t Attr(int column, int row) const;
  bool Bright(int column, int row) const;

  int presents = 0;   // how many times Present was called
  int bells = 0;
  int discards = 0;   // how many times DiscardInput was called

  std::uint8_t StartupAttribute() override { return startupAttribute; }
  void Present(const ConsoleModel& m) override;
  void FetchKeys(ConsoleModel& m, bool wait) override;
  void DiscardInput() override;
  void Bell() override;
  bool BreakRaised() override { return breakRaised_; }
  [[noreturn]] void Exit(int status, std::string_view message) override;

  std::uint8_t startupAttribute = DefaultAttribute;

 private:
  std::vector<KeyEntry> typed_;  // keys the test typed, not yet fetched
  std::size_t next_ = 0;
  bool breakRaised_ = false;
};

// Start a fresh console on a new headless backend: every cell blank, the
// cursor at 1,1, no keys, no pending error.  Tests call this first.
HeadlessBackend& StartHeadlessConsole();
