// The headless backend: keys come from the test's script, the screen is a
// copy of the model as last presented.
#include "console/headless.h"

#include "console/internal.h"

HeadlessBackend::HeadlessBackend() {
  for (auto& row : shown_.cells) {
    for (auto& cell : row) cell = Cell{};
  }
}

void HeadlessBackend::Type(std::string_view keys) {
  for (char c : keys) typed_.push_back(KeyEntry{static_cast<std::uint8_t>(c), 0});
}

void HeadlessBackend::TypeExtended(std::uint8_t scan) { typed_.push_back(KeyEntry{0, scan}); }

void HeadlessBackend::TypeAhead(std::string_view keys) {
  // These keys bypass typed_, so the program reads them before any scripted key not yet fetched.
  for (char c : keys) ModelPushKey(Console, KeyEntry{static_cast<std::uint8_t>(c), 0});
}

std::string HeadlessBackend::Row(int row) const {
  std::string text(ScreenColumns, ' ');
  // A row off the screen reads as 80 blanks, which RowText then trims to an empty string.
  if (row < 1 || row > ScreenRows) return text;
  for (int column = 0; column < ScreenColumns; ++column)
    text[static_cast<std::size_t>(column)] = static_cast<char>(shown_.cells[row - 1][column].ch);
  return text;
}

std::string HeadlessBackend::RowText(int row) const {
  std::string text = Row(row);
  std::size_t end = text.find_last_not_of(' ');
  // With "AB" and then blanks, end is 1 and two characters are kept.
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

std::string HeadlessBackend::ScreenText() const {
  std::string text;
  for (int row = 1; row <= ScreenRows; ++row) {
    if (row > 1) text += '\n';
    text += RowText(row);
  }
  return text;
}

std::uint8_t HeadlessBackend::Attr(int column, int row) const {
  // No range check here, unlike Row: column must be 1 to 80 and row 1 to 25.
  return shown_.cells[row - 1][column - 1].attr;
}

bool HeadlessBackend::Bright(int column, int row) const { return (Attr(column, row) & IntensityBit) != 0; }

void HeadlessBackend::Present(const ConsoleModel& m) {
  ++presents;
  // A full copy, so later changes to the model stay unseen until the next Present.
  shown_ = m;
}

void HeadlessBackend::FetchKeys(ConsoleModel& m, bool wait) {
  // The user types the next key of the script only when the program looks
  // for one and none is queued.
  if (!ModelKeyQueued(m) && next_ < typed_.size()) {
    ModelPushKey(m, typed_[next_]);
    ++next_;
  }
  // Nothing could ever arrive to end a blocking wait, so the exception unwinds to the test instead
  // of hanging it.
  if (wait && !ModelKeyQueued(m) && !breakRaised_) throw HeadlessStarved{};
}

void HeadlessBackend::DiscardInput() { ++discards; }

void HeadlessBackend::Bell() { ++bells; }

void HeadlessBackend::Exit(int status, std::string_view message) {
  // Throwing keeps the noreturn promise while leaving the test process alive.
  throw HeadlessExit{status, std::string(message)};
}

HeadlessBackend& StartHeadlessConsole() {
  static HeadlessBackend backend;
  // The one static object is reused, so this assignment drops the previous test's script, counters
  // and raised break.
  backend = HeadlessBackend();
  Console = ConsoleModel{};
  IoErrorCode = 0;
  ResetConsoleInput();
  // Comes after the model reset, which would otherwise overwrite the normal attribute taken at
  // start-up.
  ConsoleStartUp(backend);
  return backend;
}
