#include "console/terminal.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/keymap.h"
#include "console/view.h"
#include "text/replace_file.h"
#include "text/write_all.h"

namespace {

// Milliseconds ncurses waits after an Esc for the rest of a key's sequence.
// A lone Esc acts after this, well within the 50 ms a user would notice.
constexpr int EscDelayMs = 25;
constexpr int InputBatch = 64;

bool Active = false;  // between set-up and restore
wchar_t Glyph[256];   // what each code page 437 byte shows as
// Input comes as bytes: UTF-8 goes to the decoder as it is (it puts the
// characters together, and takes a mouse report's raw bytes as they are);
// in a locale of one byte per character each byte is turned into its
// character here (U+FFFD where the locale has none).
bool Utf8Input = false;
char32_t ByteCharacter[256];
// The cells as last drawn, by terminal row: on a window of 24 rows, row 0
// shows model row 1 or 2 (ViewFirstRow).
Cell Shown[ScreenRows][ScreenColumns];
bool ShownValid = false;  // false: the next draw writes every cell
bool TooSmall = false;
bool UpdatePending = false;  // the screen changed, the terminal not yet told
KeyDecoder Decoder;          // an escape sequence begun in input read so far
// True when an Esc begins some key that ncurses knows: it then waits
// EscDelayMs for the rest after every Esc before it hands the Esc over.
bool NcursesWaitsAfterEsc = false;

int WakePipe[2] = {-1, -1};  // written by the signal handlers to end a poll()
volatile std::sig_atomic_t BreakFlag = 0;
volatile std::sig_atomic_t ResizeFlag = 0;
volatile std::sig_atomic_t TerminateSignal = 0;
volatile std::sig_atomic_t SuspendFlag = 0;

// What a signal that ends the program at once (SIGQUIT, a fault, ...) needs
// to give the terminal back from its handler, where only async-signal-safe
// calls may be made: the modes the terminal had before ncurses started, and
// the bytes that leave the full-screen mode, prepared beforehand.  Two
// copies of the bytes, so that a handler never reads one being rewritten
// (they hold the bottom row, which a resize changes).
constexpr int ExitBytesCapacity = 256;
termios ShellModes;
char ExitBytes[2][ExitBytesCapacity];
volatile std::sig_atomic_t ExitBytesLength[2] = {0, 0};
volatile std::sig_atomic_t ExitBytesCurrent = 0;
volatile std::sig_atomic_t EmergencyArmed = 0;  // true while the terminal is ours

// Signals whose default action ends the process at once, and that a
// handler may catch (EndsProcessByDefault), but SIGINT, SIGTERM and SIGHUP,
// by which the program ends itself at its next step (ServiceSignals).
bool EndsAtOnceByDefault(int sig) {
  return EndsProcessByDefault(sig) && sig != SIGINT && sig != SIGTERM && sig != SIGHUP;
}

// Remove a save's temporary file, restore the terminal, then let the
// signal take its default action, so that the parent sees the usual status
// (131 for SIGQUIT, 139 for SIGSEGV, ...).  The signal is blocked while its handler runs: raised again with
// the default action, it ends the process as the handler returns (a fault
// would also recur at the faulting instruction).
void OnEndingSignal(int sig) {
  int savedErrno = errno;
  // A save under way leaves no temporary file behind (async-signal-safe).
  UnlinkPendingTemporary();
  if (EmergencyArmed != 0) {
    EmergencyArmed = 0;
    int current = ExitBytesCurrent;
    std::atomic_signal_fence(std::memory_order_acquire);
    WriteAll(STDOUT_FILENO, ExitBytes[current], static_cast<std::size_t>(ExitBytesLength[current]));
    tcsetattr(STDOUT_FILENO, TCSANOW, &ShellModes);
  }
  // A save under way leaves no named temporary file behind.
  UnlinkPendingTemporary();
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  raise(sig);
  errno = savedErrno;
}

// A string capability of the terminal type in use; nullptr when it has none.
const char* StringCapability(const char* name) {
  const char* text = tigetstr(name);
  return text == reinterpret_cast<char*>(-1) ? nullptr : text;
}

void AppendBytes(char* out, int& length, const char* text) {
  // A capability the terminal type lacks (vt100 has no rmcup) adds nothing.
  std::size_t n = text != nullptr ? std::strlen(text) : 0;
  if (n == 0 || static_cast<std::size_t>(length) + n > ExitBytesCapacity) return;
  std::memcpy(out + length, text, n);
  length += static_cast<int>(n);
}

// The bytes endwin would send: plain attributes, the cursor visible at the
// start of the bottom row, keypad mode off and the main screen back.
void PrepareExitBytes() {
  int next = 1 - ExitBytesCurrent;
  char* out = ExitBytes[next];
  int length = 0;
  AppendBytes(out, length, StringCapability("sgr0"));
  AppendBytes(out, length, StringCapability("cnorm"));
  const char* address = StringCapability("cup");
  if (address != nullptr) AppendBytes(out, length, tiparm(address, LINES - 1, 0));
  AppendBytes(out, length, StringCapability("rmkx"));
  AppendBytes(out, length, StringCapability("rmcup"));
  ExitBytesLength[next] = length;
  // The bytes are plain stores: they must be in place before a handler can
  // see the new index, which volatile alone does not order.
  std::atomic_signal_fence(std::memory_order_release);
  ExitBytesCurrent = next;
}

void OnSignal(int sig) {
  int savedErrno = errno;
  if (sig == SIGINT) {
    BreakFlag = 1;
  } else if (sig == SIGWINCH) {
    ResizeFlag = 1;
  } else if (sig == SIGTSTP) {
    SuspendFlag = 1;
  } else {
    TerminateSignal = sig;
  }
  char byte = 0;
  if (write(WakePipe[1], &byte, 1) < 0) {
    // The pipe is full: a wake-up is pending already.
  }
  errno = savedErrno;
}

void InstallSignalHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP}) sigaction(sig, &action, nullptr);
  // The others wait while one restores the terminal, so that the first
  // decides the status.
  action.sa_handler = OnEndingSignal;
  sigfillset(&action.sa_mask);
  for (int sig = 1; sig <= SIGRTMAX; ++sig) {
    if (!EndsAtOnceByDefault(sig)) continue;
    // A signal the parent had ignored stays ignored: it cannot end the run.
    struct sigaction inherited;
    if (sigaction(sig, nullptr, &inherited) != 0 || inherited.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
}

void DrainWakePipe() {
  char buffer[64];
  while (read(WakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

// Unicode where the locale can show it, a plain stand-in where not.
void BuildGlyphs() {
  bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  Utf8Input = utf8;
  for (int i = 0; i < 256; ++i) {
    wint_t wide = std::btowc(i);
    ByteCharacter[i] = wide == WEOF ? U'\uFFFD' : static_cast<char32_t>(wide);
  }
  for (int i = 0; i < 256; ++i) {
    auto ch = static_cast<std::uint8_t>(i);
    auto codePoint = static_cast<wchar_t>(Cp437ToUnicode(ch));
    bool showable = utf8;
    if (!utf8 && ch >= 32 && ch != 127) {
      char bytes[MB_LEN_MAX];
      std::mbstate_t state{};
      showable = std::wcrtomb(bytes, codePoint, &state) != static_cast<std::size_t>(-1) &&
                 std::iswprint(static_cast<wint_t>(codePoint));
    }
    if (ch == 0) {
      Glyph[i] = L' ';
    } else if (showable) {
      Glyph[i] = codePoint;
    } else {
      Glyph[i] = static_cast<wchar_t>(Cp437StandIn(ch));
    }
  }
}

void PutCell(int row, int column, Cell cell) {
  wchar_t text[2] = {Glyph[cell.ch], L'\0'};
  cchar_t out;
  setcchar(&out, text, (cell.attr & IntensityBit) ? A_BOLD : A_NORMAL, 0, nullptr);
  // The bottom right cell reports ERR (the cursor cannot move past it) but
  // is written all the same.
  mvwadd_wch(stdscr, row, column, &out);
}

// A terminal that has gone away (closed, hung up, its output closed) fails
// every write, and ncurses does not say so: an empty write asks the kernel.
// The run then ends as a hang-up does.
void CheckTerminalWritable() {
  if (write(STDOUT_FILENO, "", 0) < 0 && errno != EINTR && errno != EAGAIN) {
    TerminateSignal = SIGHUP;
  }
}

void SendPendingUpdate() {
  if (!UpdatePending) return;
  UpdatePending = false;
  wrefresh(stdscr);
  CheckTerminalWritable();
}

// Put the cells that changed since the last draw (all of them when full)
// and the cursor into ncurses' screen.  They reach the terminal in one
// update (SendPendingUpdate) before the program next waits for a key, sounds
// the bell or ends: nothing it writes is ever held back from the user, and a
// burst of writes between two waits, such as the whole menu, costs one
// update instead of one per write.  A screen cleared and drawn again the
// same between two waits (the menu after a key that is no choice) sends the
// terminal nothing: only cells that differ from what it shows go out, so
// nothing flickers.
//
// On a window of 24 rows the view moves between rows 1-24 and 2-25 of the
// model as the screen changes (ViewFirstRow).  When it moves, ncurses
// finds the rows the terminal already shows one row off and scrolls them
// into place (a line feed at the bottom, a reverse index at the top)
// instead of sending them again.
void Draw(const ConsoleModel& m, bool full) {
  if (!ShownValid) full = true;
  int first = ViewFirstRow(m, LINES) - 1;
  int viewRows = LINES < ScreenRows ? LINES : ScreenRows;
  for (int r = 0; r < viewRows; ++r) {
    const Cell* row = m.cells[r + first];
    if (!full && std::memcmp(row, Shown[r], sizeof Shown[r]) == 0) continue;
    for (int c = 0; c < ScreenColumns; ++c) {
      const Cell& cell = row[c];
      Cell& shown = Shown[r][c];
      if (full || cell.ch != shown.ch || cell.attr != shown.attr) {
        PutCell(r, c, cell);
        shown = cell;
      }
    }
  }
  ShownValid = true;
  wmove(stdscr, m.cursorRow - 1 - first, m.cursorColumn - 1);
  UpdatePending = true;
}

bool WindowTooSmall() { return COLS < ScreenColumns || LINES < MinimumTerminalRows; }

void ShowSizeMessage() {
  UpdatePending = false;
  werase(stdscr);
  const std::vector<std::string> message = TooSmallMessage(COLS, LINES);
  for (std::size_t i = 0; i < message.size() && i < static_cast<std::size_t>(LINES); ++i) {
    mvwaddstr(stdscr, static_cast<int>(i), 0, message[i].c_str());
  }
  clearok(curscr, TRUE);
  wrefresh(stdscr);
  CheckTerminalWritable();
  ShownValid = false;
}

void Restore() {
  if (!Active) return;
  SendPendingUpdate();
  Active = false;
  endwin();
  // Disarmed only now: a signal that ends the program in the middle of
  // endwin still gives the terminal back, where one just after it would at
  // worst send the exit bytes once more.
  EmergencyArmed = 0;
}

// A terminating signal restores the terminal and then ends the process by
// the same signal, so that the parent sees the usual status.
void ServiceSignals(const ConsoleModel& m) {
  if (TerminateSignal != 0) {
    int sig = TerminateSignal;
    Restore();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    _exit(128 + sig);
  }
  if (SuspendFlag != 0) {
    // Stopped from outside (Ctrl-Z itself is a key here): give the terminal
    // back while stopped, and draw everything again on return.
    SuspendFlag = 0;
    endwin();
    kill(getpid(), SIGSTOP);
    ResizeFlag = 1;
  }
  if (ResizeFlag != 0) {
    ResizeFlag = 0;
    struct winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      resizeterm(size.ws_row, size.ws_col);
    }
    PrepareExitBytes();
    TooSmall = WindowTooSmall();
    if (TooSmall) {
      ShowSizeMessage();
    } else {
      werase(stdscr);
      clearok(curscr, TRUE);
      Draw(m, true);
    }
  }
}

// Input that stops inside an escape sequence: true when more comes within
// the wait after an Esc.
bool MoreInputSoon() {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  return poll(&fd, 1, EscDelayMs) > 0 && (fd.revents & POLLIN) != 0;
}

void PushKeys(ConsoleModel& m, const KeyEntry* keys, int n) {
  if (TooSmall) return;
  for (int i = 0; i < n; ++i) ModelPushKey(m, keys[i]);
}

// Move what the terminal holds into the queue (or drop it while the window
// is too small to show the screen).  Never blocks, apart from the short
// waits after an Esc.
//
// The decoder keeps an escape sequence across batches and reads, so that
// where the input was cut never changes the keys.  When the input stops
// inside a sequence, the rest gets EscDelayMs to arrive, and then what is
// held stands as it is (a lone Esc is the Esc key).  ncurses has already
// waited that long after an Esc that begins some of its keys, so a lone Esc
// then counts at once.
void ReadKeys(ConsoleModel& m) {
  // A full batch may end inside a sequence whose rest is still on its way:
  // the next pass, which may find nothing yet, waits for it all the same.
  bool afterFullBatch = false;
  for (;;) {
    TerminalInput input[InputBatch];
    int count = 0;
    while (count < InputBatch) {
      // Bytes, not characters: ncurses' own UTF-8 reading would take the
      // raw bytes of a mouse report for the start of a character and
      // swallow the keys after them.
      int ch = wgetch(stdscr);
      if (ch == ERR) break;
      if (ch >= KEY_MIN) {
        const char* name = keyname(ch);
        input[count++] = TerminalInput{true, 0, name != nullptr ? name : ""};
      } else if (Utf8Input) {
        input[count++] = TerminalInput{false, static_cast<char32_t>(ch & 0xFF), {}, true};
      } else {
        input[count++] = TerminalInput{false, ByteCharacter[ch & 0xFF], {}};
      }
    }
    KeyEntry keys[InputBatch + 1];
    bool breakSeen = false;
    int n = DecodeTerminalInput(Decoder, input, count, keys, InputBatch + 1, breakSeen);
    if (breakSeen) BreakFlag = 1;
    PushKeys(m, keys, n);
    if (count == InputBatch) {
      afterFullBatch = true;
      continue;
    }
    if (!DecoderHoldsInput(Decoder)) return;
    bool waited = DecoderHoldsLoneEsc(Decoder) && NcursesWaitsAfterEsc;
    bool mayWait = count > 0 || afterFullBatch;
    afterFullBatch = false;
    if (mayWait && !waited && MoreInputSoon()) continue;
    n = FinishTerminalInput(Decoder, keys, InputBatch + 1);
    PushKeys(m, keys, n);
    return;
  }
}

// Block until the terminal has input or a signal came.  A terminal that has
// gone away counts as a hang-up.
void WaitForEvent() {
  SendPendingUpdate();
  if (TerminateSignal != 0) return;
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {WakePipe[0], POLLIN, 0}};
  int ready = poll(fds, 2, -1);
  if (ready < 0 && errno != EINTR) TerminateSignal = SIGHUP;
  if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    TerminateSignal = SIGHUP;
  }
  DrainWakePipe();
}

// The terminal type for a message: printable ASCII only, and not too long,
// so that a hostile TERM cannot send control codes to the terminal.
void Printable(const char* text, char (&out)[64]) {
  std::size_t n = 0;
  for (; text[n] != '\0' && n + 1 < sizeof out; ++n) {
    auto ch = static_cast<unsigned char>(text[n]);
    out[n] = ch >= 32 && ch < 127 ? static_cast<char>(ch) : '?';
  }
  out[n] = '\0';
}

// The type named by TERM exists and can place the cursor and clear the
// screen; otherwise a one-line message says why not.  Nothing is written to
// the terminal.
bool TerminalTypeUsable() {
  const char* type = std::getenv("TERM");
  if (type == nullptr || type[0] == '\0') {
    std::fputs("tavo: TERM is not set; set it to the type of this terminal\n", stderr);
    return false;
  }
  char name[64];
  Printable(type, name);
  int error = 0;
  if (setupterm(type, STDOUT_FILENO, &error) != OK) {
    std::fprintf(stderr, "tavo: cannot use this terminal: its type \"%s\" is unknown\n", name);
    return false;
  }
  bool usable = StringCapability("cup") != nullptr && StringCapability("clear") != nullptr;
  del_curterm(cur_term);
  if (!usable) {
    // Short enough for one row of an 80-column terminal with a type name of
    // up to 13 characters (dumb, glasstty, tty33 ...).
    std::fprintf(stderr, "tavo: terminal type \"%s\" cannot place the cursor or clear the screen\n", name);
  }
  return usable;
}

}  // namespace

bool TerminalAvailable() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("tavo: standard input and output must be a terminal\n", stderr);
    return false;
  }
  return TerminalTypeUsable();
}

TerminalBackend::TerminalBackend() {
  // Only the character set comes from the locale: numbers are read and
  // written the same everywhere.
  std::setlocale(LC_CTYPE, "");
  BuildGlyphs();
  // Installed before ncurses starts, so that it leaves these signals alone.
  InstallSignalHandlers();
  if (pipe2(WakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    std::perror("tavo");
    std::exit(1);
  }
  // The size comes from the terminal itself, never from LINES or COLUMNS.
  use_env(FALSE);
  use_tioctl(TRUE);
  bool modesSaved = tcgetattr(STDOUT_FILENO, &ShellModes) == 0;
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    std::fputs("tavo: cannot use this terminal (its type is unknown)\n", stderr);
    std::exit(1);
  }
  Active = true;
  PrepareExitBytes();
  EmergencyArmed = modesSaved ? 1 : 0;
  raw();  // Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-Z arrive as characters
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  set_escdelay(EscDelayMs);
  // Mouse reports come through as characters, for the decoder to drop.
  keyok(KEY_MOUSE, FALSE);
  NcursesWaitsAfterEsc = key_defined("\033") == -1;
  // Every update is sent in full at once, even while keys are waiting.
  typeahead(-1);
  TooSmall = WindowTooSmall();
  if (TooSmall) ShowSizeMessage();
}

TerminalBackend::~TerminalBackend() { Restore(); }

void TerminalBackend::Present(const ConsoleModel& m) {
  if (!Active) return;
  ServiceSignals(m);
  // Hold the program while the screen cannot be shown.  A break lets it go
  // on, so that it can end.
  while (TooSmall && BreakFlag == 0) {
    WaitForEvent();
    ServiceSignals(m);
    if (TooSmall) {
      ConsoleModel dropped;
      ReadKeys(dropped);
    }
  }
  if (TooSmall) return;
  Draw(m, false);
}

void TerminalBackend::FetchKeys(ConsoleModel& m, bool wait) {
  if (!Active) return;
  ServiceSignals(m);
  ReadKeys(m);
  while (wait && BreakFlag == 0 && (TooSmall || !ModelKeyQueued(m))) {
    WaitForEvent();
    ServiceSignals(m);
    ReadKeys(m);
  }
}

void TerminalBackend::DiscardInput() {
  if (!Active) return;
  flushinp();
  Decoder = KeyDecoder{};
}

void TerminalBackend::Bell() {
  if (!Active) return;
  SendPendingUpdate();
  beep();
  CheckTerminalWritable();
}

bool TerminalBackend::BreakRaised() { return BreakFlag != 0; }

void TerminalBackend::Exit(int status, std::string_view message) {
  const bool afterBreak = message.empty() && BreakFlag != 0 && status == 255;
  // The "^C" and line end that the break wrote on the screen go out once,
  // after the full-screen mode is left, where the user's shell goes on:
  // inside it they would vanish with the alternate screen, and a terminal
  // without one (vt100, linux, GNU screen by default) would show both.
  if (afterBreak) UpdatePending = false;
  Restore();
  if (!message.empty()) {
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fputc('\n', stdout);
  } else if (afterBreak) {
    std::fputs("^C\n", stdout);
  }
  std::fflush(stdout);
  std::exit(status);
}
