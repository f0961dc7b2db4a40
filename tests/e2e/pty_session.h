// Runs a program in a pseudo-terminal and reads its screen through a real
// terminal emulator (libvterm), for end-to-end tests and benchmarks.
//
// Waits never sleep blindly: they return as soon as the screen (or the
// process) is in the state waited for, or when the timeout runs out.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_dir.h"

struct VTerm;
struct VTermScreen;

// The built tavo, from the build system.
#ifdef TAVO_EXECUTABLE
inline constexpr const char* TavoPath = TAVO_EXECUTABLE;
#endif
#ifdef MINIMAL_MENU_EXECUTABLE
inline constexpr const char* MinimalMenuPath = MINIMAL_MENU_EXECUTABLE;
#endif

inline constexpr std::chrono::milliseconds DefaultTimeout{5000};

struct PtyOptions {
  int columns = 80;
  int rows = 25;
  // Where the program runs; empty: a fresh temporary directory, removed
  // afterwards.
  std::string workDir;
  // When not empty: written to TAVO.DAT in the working directory before the
  // program starts, so that it finds a stored station.
  std::string stationFile;
  // Standard input, or standard output, from/to /dev/null instead of the
  // terminal (standard error stays on the terminal).
  bool stdinFromDevNull = false;
  bool stdoutToDevNull = false;
  std::string locale = "C.UTF-8";
  // The terminal type in TERM; unset when termUnset.
  std::string term = "xterm-256color";
  bool termUnset = false;
  // Standard output to a second pseudo-terminal of the same size instead of
  // the first; HangUpOutput closes it.
  bool stdoutToSecondTerminal = false;
  // The largest file the program may write, in bytes (RLIMIT_FSIZE, as
  // `ulimit -f`); negative: no limit set.
  long long fileSizeLimit = -1;
  // Command-line arguments after the program's name (tavo takes only
  // --help and --version; the test programs have their own).
  std::vector<std::string> arguments;
};

// How the process ended.
struct ExitResult {
  bool ended = false;  // false: still running when the wait timed out
  bool bySignal = false;
  int status = 0;  // the exit status, or the signal number
  rusage usage{};  // CPU time of the process, from wait4
};

class PtySession {
 public:
  PtySession(const std::string& program, const PtyOptions& options = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  const std::string& WorkDir() const { return workDir_; }

  void SendKeys(std::string_view bytes);
  void SendSignal(int sig);
  // The new size goes to the terminal (the program gets SIGWINCH) and to
  // the emulator.
  void Resize(int columns, int rows);

  // Close the second terminal's master (stdoutToSecondTerminal): writes to
  // the program's standard output fail from then on (EIO), while its
  // standard input, on the first terminal, goes on.  Its output is not
  // emulated, only kept (SecondOutput).
  void HangUpOutput();
  // What the program wrote to the second terminal so far.
  const std::string& SecondOutput() const { return secondOutput_; }

  // Write to the emulator's screen directly, behind the program's back.
  void Scribble(std::string_view bytes);

  // Read what the program wrote, waiting up to the timeout for the first
  // bytes.  Returns false once the program has ended and all is read.
  bool Pump(std::chrono::milliseconds timeout);
  // Pump until the condition holds; false on timeout or when the program
  // ended without it holding.
  bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = DefaultTimeout);
  // Row 1..rows contains the text (row 0: any row).
  bool WaitForText(int row, std::string_view text, std::chrono::milliseconds timeout = DefaultTimeout);
  bool WaitForNoText(int row, std::string_view text, std::chrono::milliseconds timeout = DefaultTimeout);
  // Wait for the process to end; all its output is read afterwards.
  ExitResult WaitExit(std::chrono::milliseconds timeout = DefaultTimeout);
  // Wait until the process is stopped (SIGSTOP); false on timeout or when
  // it ended instead.  Its output is read meanwhile.
  bool WaitStopped(std::chrono::milliseconds timeout = DefaultTimeout);

  // Row 1..rows as UTF-8, trailing blanks removed.
  std::string RowText(int row) const;
  // Every row, joined with '\n'.
  std::string ScreenText() const;
  bool Bold(int column, int row) const;
  // Cursor column and row, from 1.
  int CursorColumn() const;
  int CursorRow() const;

  // Everything the program wrote, as raw bytes.
  const std::string& Output() const { return output_; }
  std::size_t BytesReceived() const { return output_.size(); }
  // How often the text occurs in the raw output.
  int CountInOutput(std::string_view text) const;

  // The terminal is back in its normal mode: line editing, echo and signal
  // keys on, the emulator on its main screen with the cursor visible and
  // its cursor keys and keypad in normal (not application) mode.  why says
  // what is not.
  bool TerminalRestored(std::string* why = nullptr);

  // Called by the emulator.
  void OnTermProp(int prop, bool value);

 private:
  void FeedEmulator(const char* bytes, std::size_t n);
  bool Reap(bool wait);

  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;         // kept open, so that output written before an exit stays readable
  int outputMaster_ = -1;  // the second terminal (stdoutToSecondTerminal)
  int outputSlave_ = -1;
  std::string secondOutput_;
  int rows_ = 25;
  int columns_ = 80;
  std::string workDir_;
  std::optional<TempDir> ownWorkDir_;  // the fresh directory made when none was given
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string output_;
  bool altScreen_ = false;
  bool cursorVisible_ = true;
  ExitResult exit_;
};

// ---------------------------------------------------------------- tavo's menu

// Texts of tavo's screens that the tests wait for.
inline constexpr const char* Prompt = "Your choice:";
// The grid square prompt as a row shows it (its two trailing blanks unseen).
inline constexpr const char* GridPrompt = " 4 or 6 digit grid square: [0 to quit]";
inline constexpr const char* Pause = "Press any key to continue";

// The station 42.5 North, 71.25 West, as TAVO.DAT holds it.
inline constexpr const char* StoredStation = "  42.500   71.250";

// The options with a station file written before the program starts, so
// that the menu follows the title at once.
PtyOptions WithStation(PtyOptions options, const char* station = StoredStation);
PtyOptions WithStation(const char* station = StoredStation);

// The main menu is drawn in full: the prompt stands on row 22 and the
// cursor waits at the start of the row below it.
bool WaitForMenu(PtySession& tavo);
// The menu's prompt is somewhere on the screen: after the station setup the
// menu follows the setup's text and stands lower.
bool WaitForMenuPrompt(PtySession& tavo);

// Key 1's form is drawn in full: the cursor waits after its prompt.
bool WaitForGridForm(PtySession& tavo);
// The bytes the terminal gets from the menu's first showing until key 1's
// form stands, when keys come before the "1", in tavo with a stored
// station; -1 when either is never reached.
long BytesUntilTheGridForm(const std::string& keys);
