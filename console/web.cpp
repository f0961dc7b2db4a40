// The browser backend: the model goes to the page, keys come from it.  The
// page's side is web/page.js, reached as Module.tavoPage.
#include "console/web.h"

#include <emscripten.h>

#include <cstdint>

#include "console/cp437.h"
#include "console/keymap.h"

namespace {

// The screen as last presented: each cell's code page 437 byte and
// attribute, row by row, for the page to read at its next frame.
std::uint8_t Shown[ScreenRows * ScreenColumns * 2];

// One piece of the page's input: at most this many characters (a longer
// paste comes in several pieces).
constexpr int PieceLimit = 64;
// What PageNextInput returns when the page holds no input.
constexpr int NoInput = -1;

// A piece, and the end of its event after it, decode into at most one key
// per character and one more (for what the piece before it in the same
// event held); the queue takes a piece only while it has room for that.
constexpr int PieceKeys = PieceLimit + 1;

int FreeQueueSlots(const ConsoleModel& m) {
  const int used = (m.tail - m.head + TypeAheadCapacity) % TypeAheadCapacity;
  return TypeAheadCapacity - 1 - used;
}

}  // namespace

// ---------------------------------------------------------------- the page's side

// clang-format off
EM_JS(void, PagePresent, (const std::uint8_t* cells, int column, int row), {
  Module.tavoPage.present(cells, column, row);
});

// The next piece of input: the number of characters stored in points, or
// NoInput.  more is set to 1 when the event's characters go on in the next
// piece (a long paste), to 0 when the piece ends the event.
EM_JS(int, PageNextInput, (int* points, int capacity, int* more), {
  return Module.tavoPage.nextInput(points, capacity, more);
});

EM_JS(void, PageDiscardInput, (), { Module.tavoPage.discardInput(); });

EM_JS(void, PageBell, (), { Module.tavoPage.bell(); });

EM_JS(void, PageEnd, (int status, const char* message, int length), {
  Module.tavoPage.end(status, UTF8ToString(message, length));
});

// Suspends the program until the page has input.
EM_ASYNC_JS(void, PageAwaitInput, (), { await Module.tavoPage.awaitInput(); });
// clang-format on

// The page draws the cells with the program's own table of code page 437.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned tavo_cp437(int ch) {
  return static_cast<unsigned>(Cp437ToUnicode(static_cast<std::uint8_t>(ch)));
}

// ---------------------------------------------------------------- the backend

void WebBackend::Present(const ConsoleModel& m) {
  std::uint8_t* out = Shown;
  for (const auto& row : m.cells) {
    for (const Cell& cell : row) {
      *out++ = cell.ch;
      *out++ = cell.attr;
    }
  }
  PagePresent(Shown, m.cursorColumn, m.cursorRow);
}

void WebBackend::TakePageInput(ConsoleModel& m) {
  while (FreeQueueSlots(m) >= PieceKeys) {
    int points[PieceLimit];
    int more = 0;
    const int n = PageNextInput(points, PieceLimit, &more);
    if (n == NoInput) return;
    TerminalInput input[PieceLimit];
    int count = 0;
    for (; count < n && count < PieceLimit; ++count)
      input[count].character = static_cast<char32_t>(points[count]);
    // One decoder for the pieces of one event, so that a sequence or a
    // control string cut between two of them is put together (or dropped
    // whole); at the event's end what it holds stands as it is: a lone
    // Esc is the Esc key.
    KeyEntry keys[PieceKeys];
    bool breakSeen = false;
    int stored = DecodeTerminalInput(decoder_, input, count, keys, PieceKeys, breakSeen);
    if (more == 0) stored += FinishTerminalInput(decoder_, keys + stored, PieceKeys - stored);
    if (breakSeen) breakRaised_ = true;
    for (int i = 0; i < stored; ++i) ModelPushKey(m, keys[i]);
  }
}

void WebBackend::FetchKeys(ConsoleModel& m, bool wait) {
  TakePageInput(m);
  while (wait && !ModelKeyQueued(m) && !breakRaised_) {
    PageAwaitInput();
    TakePageInput(m);
  }
}

void WebBackend::DiscardInput() {
  PageDiscardInput();
  decoder_ = KeyDecoder{};
}

void WebBackend::Bell() { PageBell(); }

void WebBackend::Exit(int status, std::string_view message) {
  PageEnd(status, message.data(), static_cast<int>(message.size()));
  emscripten_force_exit(status);
}
