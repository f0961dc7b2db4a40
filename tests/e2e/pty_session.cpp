/*
 * Starts a program on a pseudo-terminal and plays the terminal for it: what the program writes
 * goes through libvterm, and tests then ask what the screen shows. Pump carries the data, from the
 * master end into FeedEmulator, which keeps the raw bytes and updates the emulated screen. The
 * Wait functions call Pump in a loop, while RowText, Bold and the cursor queries just read the
 * state the last Pump left, so a test has to wait before it looks. Reap records the end of the
 * program once in exit_, which the other methods consult.
 */
#include "tests/e2e/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// The user pointer is the session registered in the constructor. The value is a union, so its
// boolean member is read just for these two properties, which are boolean.
int OnSetTermProp(VTermProp prop, VTermValue* value, void* user) {
  if (prop == VTERM_PROP_ALTSCREEN || prop == VTERM_PROP_CURSORVISIBLE) {
    static_cast<PtySession*>(user)->OnTermProp(prop, value->boolean != 0);
  }
  return 1;
}

// The slots go by position: the fourth is settermprop, and libvterm skips the null ones.
const VTermScreenCallbacks ScreenCallbacks = {
    nullptr, nullptr, nullptr, OnSetTermProp, nullptr, nullptr, nullptr, nullptr,
};

// Picks the length by range and puts six bits in each continuation byte: U+00E9 becomes C3 A9,
// U+2500 becomes E2 94 80.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

// Sets up the directory, the emulator and the terminal before the fork, since the child inherits
// them ready-made. An early return leaves the session with no child started.
PtySession::PtySession(const std::string& program, const PtyOptions& options)
    : rows_(options.rows), columns_(options.columns), workDir_(options.workDir) {
  if (workDir_.empty()) {
    ownWorkDir_.emplace("tavo-e2e");
    if (!ownWorkDir_->Made()) return;
    workDir_ = ownWorkDir_->Path().string();
  }
  // Written before the fork, so the file is in place when the program starts.
  if (!options.stationFile.empty()) {
    WriteFile(std::filesystem::path(workDir_) / "TAVO.DAT", options.stationFile);
  }

  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  // libvterm keeps this pointer, so the session must stay at the same address while the emulator
  // lives.
  vterm_screen_set_callbacks(screen_, &ScreenCallbacks, this);
  // Gives the emulator a second buffer; without it a switch to the alternate screen would be
  // refused and altScreen_ would not follow.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
  // The program must not inherit the master, or closing it here would not hang up the terminal.
  // The copies dup2 makes in the child do not carry this flag, so its standard streams survive the
  // exec.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  if (options.stdoutToSecondTerminal) {
    if (openpty(&outputMaster_, &outputSlave_, nullptr, nullptr, &size) != 0) return;
    fcntl(outputMaster_, F_SETFD, FD_CLOEXEC);
    fcntl(outputSlave_, F_SETFD, FD_CLOEXEC);
  }

  std::string termEnv = "TERM=" + options.term;
  std::string langEnv = "LANG=" + options.locale;
  std::string pathEnv = "PATH=/usr/bin:/bin";
  // Built before the fork: the child only calls what is safe after one.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : options.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // A process has to lead its own session before it can take a controlling terminal. With one, a
    // typed Ctrl-C can become SIGINT and a resize brings SIGWINCH.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    int devNull = open("/dev/null", O_RDWR);
    dup2(options.stdinFromDevNull ? devNull : slave_, STDIN_FILENO);
    int output = options.stdoutToSecondTerminal ? outputSlave_ : slave_;
    dup2(options.stdoutToDevNull ? devNull : output, STDOUT_FILENO);
    dup2(slave_, STDERR_FILENO);
    // _exit leaves the stdio buffers and exit handlers copied from the test process alone. Status
    // 126 means the directory could not be entered, 127 that the exec failed.
    if (chdir(workDir_.c_str()) != 0) _exit(126);
    char* envp[] = {termEnv.data(), langEnv.data(), pathEnv.data(), nullptr};
    if (options.termUnset) {
      envp[0] = langEnv.data();
      envp[1] = pathEnv.data();
      envp[2] = nullptr;
    }
    // A fault the program does not catch leaves no core file behind.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // A negative limit means none. Past the limit a write to a file raises SIGXFSZ, which ends the
    // program unless it handles it.
    if (options.fileSizeLimit >= 0) {
      rlimit fileSize{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &fileSize);
    }
    // Reset what the test process, or whatever started it, may have
    // changed: every signal takes its default action.
    for (int sig = 1; sig <= SIGRTMAX; ++sig) signal(sig, SIG_DFL);
    // A blocked signal stays blocked across exec, so an inherited mask could keep a test's SIGTERM
    // from arriving.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(program.c_str(), argv.data(), envp);
    _exit(127);
  }
  // Pump reads until nothing is left, which on a blocking descriptor would hang. The program's own
  // end is a separate open file and stays blocking.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  if (outputMaster_ >= 0) fcntl(outputMaster_, F_SETFL, fcntl(outputMaster_, F_GETFL) | O_NONBLOCK);
}

// SIGKILL cannot be caught, so the blocking Reap returns soon and leaves no zombie.
PtySession::~PtySession() {
  if (pid_ > 0 && !exit_.ended) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  HangUpOutput();
  if (outputSlave_ >= 0) close(outputSlave_);
  if (vterm_ != nullptr) vterm_free(vterm_);
}

void PtySession::OnTermProp(int prop, bool value) {
  if (prop == VTERM_PROP_ALTSCREEN) altScreen_ = value;
  if (prop == VTERM_PROP_CURSORVISIBLE) cursorVisible_ = value;
}

void PtySession::SendKeys(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      // The terminal's input is full. Reading output meanwhile lets a program that is itself stuck
      // writing go on and take its input; otherwise both sides could wait for each other.
      if (errno == EAGAIN) {
        Pump(std::chrono::milliseconds(10));
        continue;
      }
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Once the child is reaped its pid may belong to another process, hence the check.
void PtySession::SendSignal(int sig) {
  if (pid_ > 0 && !exit_.ended) kill(pid_, sig);
}

// The -1 makes a second call harmless and tells Pump and the destructor to leave the descriptor
// alone.
void PtySession::HangUpOutput() {
  if (outputMaster_ >= 0) close(outputMaster_);
  outputMaster_ = -1;
}

void PtySession::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  // The emulator changes size first, so that the redraw the program sends on SIGWINCH meets a
  // screen of the new size.
  vterm_set_size(vterm_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::FeedEmulator(const char* bytes, std::size_t n) {
  output_.append(bytes, n);
  vterm_input_write(vterm_, bytes, n);
  // Answers to the program's queries go back to it.
  char reply[256];
  // Repeated until empty, as a long answer comes in pieces of up to 256 bytes.
  std::size_t len;
  while ((len = vterm_output_read(vterm_, reply, sizeof reply)) > 0) SendKeys({reply, len});
}

// Draws on the emulated screen behind the program's back: the bytes reach neither the program nor
// output_.
void PtySession::Scribble(std::string_view bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

// A child can be collected just once, so the first result is kept and later calls return true from
// it. The status is a signal number when bySignal is set, such as 15 for SIGTERM, and otherwise
// the exit code.
bool PtySession::Reap(bool wait) {
  if (exit_.ended) return true;
  int status = 0;
  rusage usage{};
  pid_t r = wait4(pid_, &status, wait ? 0 : WNOHANG, &usage);
  if (r != pid_) return false;
  exit_.ended = true;
  exit_.usage = usage;
  if (WIFSIGNALED(status)) {
    exit_.bySignal = true;
    exit_.status = WTERMSIG(status);
  } else {
    exit_.status = WEXITSTATUS(status);
  }
  return true;
}

// Does one round of reading and returns false once the program has ended and nothing more came.
// The end is checked before the read: checked after it, output written between the two could be
// taken for absent and lost.
bool PtySession::Pump(std::chrono::milliseconds timeout) {
  if (master_ < 0) return false;
  bool ended = Reap(false);
  // The second terminal's output is kept aside, so that it never fills up.
  if (outputMaster_ >= 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(outputMaster_, buffer, sizeof buffer)) > 0) {
      secondOutput_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // Once the program has ended, only what is buffered remains: no waiting.
  // While it runs, wake up now and then to notice its end.
  int waitMs = ended ? 0 : static_cast<int>(std::min<long long>(timeout.count(), 10));
  // Waits 10 ms at most, even for a longer timeout, so callers have to loop.
  pollfd fd{master_, POLLIN, 0};
  int ready = poll(&fd, 1, waitMs);
  bool gotAny = false;
  if (ready > 0) {
    char buffer[4096];
    for (;;) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) {
        FeedEmulator(buffer, static_cast<std::size_t>(n));
        gotAny = true;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      break;
    }
  }
  return !ended || gotAny;
}

// The condition is tested before the clock, so even a zero timeout tests it once. When Pump
// reports the end, one last test decides.
bool PtySession::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    if (!Pump(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now))) {
      return condition();
    }
  }
}

// Row 0 searches the whole screen, with rows joined by line ends. Rows lose their trailing blanks,
// so a text ending in a blank is not found at the end of a row.
bool PtySession::WaitForText(int row, std::string_view text, std::chrono::milliseconds timeout) {
  return WaitUntil(
      [&] {
        if (row > 0) return RowText(row).find(text) != std::string::npos;
        return ScreenText().find(text) != std::string::npos;
      },
      timeout);
}

// Succeeds at once if the text has not appeared yet; to see it vanish, wait for it with
// WaitForText first.
bool PtySession::WaitForNoText(int row, std::string_view text, std::chrono::milliseconds timeout) {
  return WaitUntil(
      [&] {
        if (row > 0) return RowText(row).find(text) == std::string::npos;
        return ScreenText().find(text) == std::string::npos;
      },
      timeout);
}

// Pumps while waiting, so the program cannot block on a full terminal before it exits. On a
// timeout the program keeps running and the result has ended false.
ExitResult PtySession::WaitExit(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!Reap(false) && std::chrono::steady_clock::now() < deadline) {
    Pump(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
  }
  // Reads what was still buffered at the exit, so that screen and output are complete.
  while (exit_.ended && Pump(std::chrono::milliseconds(0))) {
  }
  return exit_;
}

bool PtySession::WaitStopped(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // WSTOPPED alone: an exit is left for Reap to collect.
    siginfo_t info{};
    // With WNOHANG, waitid also returns 0 when nothing has stopped; si_pid, zeroed above, then
    // tells the two apart.
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WSTOPPED | WNOHANG) == 0 && info.si_pid == pid_) {
      return true;
    }
    if (Reap(false)) return false;
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    Pump(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
  }
}

// Rows count from 1, and one off the screen gives an empty text. Trailing blanks are cut, so
// written blanks and untouched cells there look the same.
std::string PtySession::RowText(int row) const {
  std::string text;
  if (row < 1 || row > rows_) return text;
  for (int c = 0; c < columns_; ++c) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, c}, &cell);
    if (cell.width == 0) continue;  // the right half of a wide character
    // A cell never written holds 0 and reads as a blank. Combining marks, stored after the first
    // character, are left out.
    std::uint32_t cp = cell.chars[0] == 0 ? ' ' : cell.chars[0];
    AppendUtf8(text, cp);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string PtySession::ScreenText() const {
  std::string text;
  for (int r = 1; r <= rows_; ++r) {
    if (r > 1) text += '\n';
    text += RowText(r);
  }
  return text;
}

// Column and row count from 1 and must lie on the screen: column 20 of row 1 is libvterm's row 0,
// column 19.
bool PtySession::Bold(int column, int row) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell.attrs.bold != 0;
}

int PtySession::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.col + 1;
}

int PtySession::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.row + 1;
}

// Counts matches that do not overlap in all bytes received, including text since cleared from the
// screen. The text must not be empty, since the search advances by its length.
int PtySession::CountInOutput(std::string_view text) const {
  int count = 0;
  for (std::size_t at = output_.find(text); at != std::string::npos;
       at = output_.find(text, at + text.size())) {
    ++count;
  }
  return count;
}

// Meant for after the exit: slave_ is still open here, so the modes the program left can be read.
// Problems are gathered rather than stopping at the first, and why may be null.
bool PtySession::TerminalRestored(std::string* why) {
  std::string problems;
  termios modes{};
  if (tcgetattr(slave_, &modes) != 0) {
    problems += "cannot read the terminal modes; ";
  } else {
    if ((modes.c_lflag & ICANON) == 0) problems += "line editing (ICANON) is off; ";
    if ((modes.c_lflag & ECHO) == 0) problems += "echo is off; ";
    if ((modes.c_lflag & ISIG) == 0) problems += "signal keys (ISIG) are off; ";
    if ((modes.c_oflag & OPOST) == 0) problems += "output processing is off; ";
  }
  if (altScreen_) problems += "still on the alternate screen; ";
  // What the emulator would send for a cursor key and a keypad key tells
  // their modes; the answers are read here, not sent to the program.
  auto keySends = [&](VTermKey key) {
    char sent[32];
    std::size_t n;
    // Empties old answers first, so that what is read next belongs to this key alone.
    while ((n = vterm_output_read(vterm_, sent, sizeof sent)) > 0) {
    }
    vterm_keyboard_key(vterm_, key, VTERM_MOD_NONE);
    n = vterm_output_read(vterm_, sent, sizeof sent);
    return std::string(sent, n);
  };
  // In application mode Up would send ESC O A instead.
  if (keySends(VTERM_KEY_UP) != "\x1b[A") problems += "cursor keys in application mode; ";
  if (keySends(VTERM_KEY_KP_0) != "0") problems += "keypad in application mode; ";
  if (!cursorVisible_) problems += "cursor hidden; ";
  if (why != nullptr) *why = problems;
  return problems.empty();
}

PtyOptions WithStation(PtyOptions options, const char* station) {
  options.stationFile = station;
  return options;
}

PtyOptions WithStation(const char* station) { return WithStation(PtyOptions{}, station); }

// The cursor below the prompt is part of the test, as the prompt can be on screen before the
// cursor has reached its resting place.
bool WaitForMenu(PtySession& tavo) {
  return tavo.WaitUntil(
      [&] { return tavo.RowText(22) == Prompt && tavo.CursorRow() == 23 && tavo.CursorColumn() == 1; });
}

// Accepts the prompt on whichever row it stands and ignores the cursor.
bool WaitForMenuPrompt(PtySession& tavo) {
  return tavo.WaitUntil([&] { return tavo.ScreenText().find(Prompt) != std::string::npos; });
}

bool WaitForGridForm(PtySession& tavo) {
  // Columns count from 1: after a prompt of 20 characters the blanks take 21 and 22, and the
  // cursor stands at 23.
  const int column = static_cast<int>(std::string_view(GridPrompt).size()) + 3;  // two blanks after it
  return tavo.WaitUntil([&] {
    return tavo.RowText(10) == GridPrompt && tavo.CursorRow() == 10 && tavo.CursorColumn() == column;
  });
}

// Uses a fresh session for each count and starts counting once the menu stands, so its first
// drawing is left out. Keys that cause no output give the same number as no keys; a failed wait
// gives -1.
long BytesUntilTheGridForm(const std::string& keys) {
  PtySession tavo{TavoPath, WithStation()};
  if (!WaitForMenu(tavo)) return -1;
  const std::size_t before = tavo.BytesReceived();
  tavo.SendKeys(keys);
  tavo.SendKeys("1");
  if (!WaitForGridForm(tavo)) return -1;
  return static_cast<long>(tavo.BytesReceived() - before);
}
