// tavo's command line: --help and --version print and end, any other
// argument is a usage error, and neither starts the full-screen program,
// on a terminal or with the outputs in files.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/e2e/pty_session.h"
#include "tests/support/calc_run.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr const char* UsageLine = "(usage: tavo [-h | --help | --version])\n";

// Each command line twice: with standard output and error in files, which
// get the text (and only one of them), and on a terminal, which gets the
// same text and nothing drawn (no control sequence, so no screen set up).
TEST(CommandLineE2eTest, HelpAndVersionPrintAndEndAndAnythingElseIsAUsageError) {
  TempDir place("tavo-e2e-options");
  ASSERT_TRUE(place.Made());
  CalcStart files;
  files.program = TavoPath;
  const CalcRun help = CalcProcess(place.Path(), {"--help"}, files).Wait();
  ASSERT_EQ(help.status, 0) << help.err;
  for (const char* shown :
       {"usage: tavo [-h | --help | --version]\n", "Clarke 1866", "TAVO.DAT", "  7  set your", "Esc",
        "positive WEST", "Ctrl-C", "--version", "tavo(1)", "tavo-calc(1)"}) {
    EXPECT_NE(help.out.find(shown), std::string::npos) << shown;
  }
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out, err;
  } cases[] = {
      {{"--help"}, 0, help.out, ""},
      {{"-h"}, 0, help.out, ""},
      {{"--version"}, 0, "tavo " TAVO_VERSION "\n", ""},
      {{"--version", "--help"}, 0, help.out, ""},
      {{"--frobnicate"}, 2, "", std::string("tavo: unknown option '--frobnicate' ") + UsageLine},
      {{"-x"}, 2, "", std::string("tavo: unknown option '-x' ") + UsageLine},
      {{"FN31pr"}, 2, "", std::string("tavo: unexpected argument 'FN31pr' ") + UsageLine},
      {{"-"}, 2, "", std::string("tavo: unexpected argument '-' ") + UsageLine},
      {{"--help", "JO01aa"}, 2, "", std::string("tavo: unexpected argument 'JO01aa' ") + UsageLine},
      // A word's control characters are shown, not obeyed.
      {{"--\x1b[2J"}, 2, "", std::string("tavo: unknown option '--\\x1b[2J' ") + UsageLine},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& a : c.arguments) words += " " + a;
    SCOPED_TRACE("tavo" + words);
    const CalcRun r = CalcProcess(place.Path(), c.arguments, files).Wait();
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);

    PtyOptions options;
    options.workDir = place.Path().string();
    options.arguments = c.arguments;
    PtySession tavo{TavoPath, options};
    const ExitResult end = tavo.WaitExit();
    ASSERT_TRUE(end.ended) << "still running: " << tavo.ScreenText();
    EXPECT_FALSE(end.bySignal);
    EXPECT_EQ(end.status, c.status);
    std::string shown = tavo.Output();
    for (std::size_t at; (at = shown.find("\r\n")) != std::string::npos;) shown.replace(at, 2, "\n");
    EXPECT_EQ(shown, c.out + c.err);
  }
  EXPECT_EQ(Listing(place.Path()), std::set<std::string>{}) << "no TAVO.DAT, no file at all";
}

}  // namespace
