/*
 * Splits a run into two stages: the command line is answered first, and a terminal is looked for
 * only when there was nothing to answer. AnswerCommandLine gives a negative number for "carry on"
 * and otherwise an exit status, so its result must be checked before RunTavo is called. Each stage
 * opens the missing standard descriptors itself, since the path without arguments returns before
 * the first stage does so.
 */
#include "app/run.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "app/menu.h"
#include "console/console.h"
#include "console/terminal.h"
#include "text/escape.h"
#include "text/standard_descriptors.h"
#include "text/write_all.h"

#ifndef TAVO_VERSION
#error "TAVO_VERSION must come from the build (the project version)"
#endif

namespace {

constexpr std::string_view Usage = "usage: tavo [-h | --help | --version]";

constexpr std::string_view HelpText =
    "usage: tavo [-h | --help | --version]\n"
    "\n"
    "tavo is a full-screen calculator for radio amateurs on an 80x25 text screen\n"
    "(an 80x24 terminal will do): the distance and the true and reverse bearings\n"
    "between two points on the Clarke 1866 ellipsoid, by Thomas's formulae, and\n"
    "points converted between latitude/longitude and Maidenhead grid squares.\n"
    "Your station (QTH) is kept in TAVO.DAT in the current directory.  Run it with\n"
    "no arguments, and press a key at its menu:\n"
    "  1  from your QTH to another grid square\n"
    "  2  from your QTH to another latitude/longitude\n"
    "  3  between any two grid squares\n"
    "  4  between any two latitude/longitude points\n"
    "  5  latitude/longitude to grid square\n"
    "  6  grid square to latitude/longitude\n"
    "  7  set your stored QTH\n"
    "  Esc  quit the program\n"
    "Commands 1 to 6 ask again until you enter 0 (a grid square beginning with 0,\n"
    "or zeros for a latitude or longitude).  Latitudes are positive north,\n"
    "longitudes positive WEST.  In an answer Backspace erases a character, Esc\n"
    "the line, and Ctrl-C ends the program.\n"
    "\n"
    "  -h, --help  this text\n"
    "  --version   the version\n"
    "\n"
    "See tavo(1) for the whole of it, and tavo-calc(1) for the same numbers as a\n"
    "command, for scripts and ADIF logs.\n";

// The text on standard output: 0, or 1 with the reason on standard error.
int Print(std::string_view text) {
  // A descriptor recorded as closed is reported as EBADF without trying the write; either way
  // failed holds an errno value, 0 for success.
  const int failed = StandardDescriptorWasClosed(STDOUT_FILENO) ? EBADF : WriteAll(STDOUT_FILENO, text);
  if (failed == 0) return 0;
  const std::string why = failed == EBADF ? "standard output is closed" : std::strerror(failed);
  WriteAll(STDERR_FILENO, "tavo: cannot write the text: " + why + "\n");
  return 1;
}

}  // namespace

int AnswerCommandLine(int argc, const char* const* argv) {
  if (argc <= 1) return -1;
  OpenMissingStandardDescriptors();
  bool help = false;
  // Every word is checked before anything is printed: "--help --bogus" gives only the error and 2,
  // and "--version --help" gives the help, as help wins in either order.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      help = true;
    } else if (arg != "--version") {
      // The word is shown with its control characters as escapes, never
      // obeyed by the terminal.
      const std::string what = arg.size() > 1 && arg[0] == '-' ? "unknown option" : "unexpected argument";
      // A lone "-" or an empty word is an unexpected argument, "-x" an unknown option.
      WriteAll(STDERR_FILENO,
               "tavo: " + what + " '" + EscapeMessage(arg) + "' (" + std::string(Usage) + ")\n");
      return 2;
    }
  }
  // TAVO_VERSION has to be a string literal, as it is joined to its neighbours at compile time.
  return Print(help ? HelpText : std::string_view("tavo " TAVO_VERSION "\n"));
}

int RunTavo() {
  OpenMissingStandardDescriptors();
  if (!TerminalAvailable()) return 1;
  // MainMenu never returns, so this local stays alive for as long as the menu runs.
  TerminalBackend terminal;
  ConsoleStartUp(terminal);
  MainMenu();
}
