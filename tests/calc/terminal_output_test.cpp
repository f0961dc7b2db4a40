// What tavo-calc --adif writes from a log to a terminal: the log's control
// characters and bytes that are not UTF-8 (a CALL that holds a title
// change, a screen clear or an 8-bit CSI) shown as escapes, never obeyed;
// to a file or a pipe every byte as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/calc_run.h"
#include "tests/support/calc_terminal.h"
#include "tests/support/temp_dir.h"

namespace {

// A CALL as the log holds it, and as a terminal is to show it.
struct Call {
  std::string raw, shown;
};

const Call Calls[] = {
    {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},  // sets the window's title
    {"\x1b[2J", "\\x1b[2J"},                     // clears the screen
    {"\xc2\x9b"
     "2J",
     "\\xc2\\x9b2J"},  // the C1 CSI, in UTF-8
    {"\x9b"
     "2J",
     "\\x9b2J"},                                         // the 8-bit CSI
    {"F\xc3\xa9\xe2\x80\x99", "F\xc3\xa9\xe2\x80\x99"},  // UTF-8, shown as it is
    {"K1\xff\xe9", "K1\\xff\\xe9"},                      // not UTF-8 (ISO-8859-1)
    {std::string("N\0\x7f", 3), "N\\x00\\x7f"},          // NUL and DEL
};
const char* const Bands[] = {"20m", "40m", "80m", "15m", "10m", "6m", "2m"};

std::string Field(const std::string& name, const std::string& value) {
  return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
}

// A log with CRLF line ends: a record for each CALL, each on a band of its
// own (so that --stats names each), and one without GRIDSQUARE, skipped,
// whose CALL --verbose names.
std::string Log() {
  std::string log = "Exported\r\n<EOH>\r\n";
  for (std::size_t i = 0; i < std::size(Calls); ++i) {
    log += Field("CALL", Calls[i].raw) + Field("BAND", Bands[i]) +
           "<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>JO01aa<EOR>\r\n";
  }
  log += Field("CALL", "\x1b[31mRED") + "<EOR>\r\n";
  return log;
}

// text with every CALL's raw bytes replaced by what a terminal shows.
std::string Shown(std::string text) {
  std::vector<Call> calls(std::begin(Calls), std::end(Calls));
  calls.push_back({"\x1b[31mRED", "\\x1b[31mRED"});
  for (const Call& call : calls) {
    for (std::size_t at = text.find(call.raw); at != std::string::npos; at = text.find(call.raw, at)) {
      text.replace(at, call.raw.size(), call.shown);
      at += call.shown.size();
    }
  }
  return text;
}

// Every byte is printable ASCII, a tab or a line feed: nothing a terminal
// obeys, and nothing but UTF-8.
bool OnlyPrintableAscii(const std::string& text, std::string& why) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02x", byte);
      why = std::string("byte ") + hex + " at " + std::to_string(i);
      return false;
    }
  }
  return true;
}

class CalcTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Made());
    WriteFile(dir_ / "log.adi", Log());
  }
  TempDir temp_{"tavo-calc-terminal"};
  const std::filesystem::path& dir_ = temp_.Path();
};

// Each output of --adif on a terminal is the output a file gets, but for
// the CALLs, which show as escapes; the log's CRLF line ends stay.  To a
// file, a pipe, or -o while standard output is a terminal, every byte of
// the log comes as it was.
TEST_F(CalcTerminal, TheLogsControlCharactersAreShownNotObeyed) {
  const char* const modes[] = {"--tsv", "--stats", "--verbose", ""};
  for (const char* mode : modes) {
    SCOPED_TRACE(std::string("mode ") + mode);
    std::vector<std::string> arguments{"--adif", "log.adi"};
    if (*mode != '\0') arguments.push_back(mode);
    const CalcRun file = CalcProcess(dir_, arguments).Wait();
    ASSERT_EQ(file.status, 0) << file.err;
    for (const Call& call : Calls) EXPECT_NE(file.out.find(call.raw), std::string::npos) << call.shown;
    std::string words;
    for (const std::string& a : arguments) words += a + " ";
    const CalcRun pipe = RunCalc(dir_, words + "| cat");
    EXPECT_EQ(pipe.out, file.out);

    const TerminalRun terminal = RunCalcOnTerminal(dir_, arguments, false);
    ASSERT_FALSE(terminal.failed);
    EXPECT_EQ(terminal.status, 0) << terminal.err;
    EXPECT_EQ(terminal.shown, Shown(file.out));
    EXPECT_EQ(terminal.err, file.err);  // messages are escaped already, wherever they go
    for (const Call& call : Calls) {
      if (call.raw != call.shown) {
        EXPECT_EQ(terminal.shown.find(call.raw), std::string::npos) << call.shown;
      }
    }
  }
  // The log itself, filled, comes back byte for byte to a file but for its
  // distances, also with -o while standard output is a terminal.
  const CalcRun file = CalcProcess(dir_, {"--adif", "log.adi"}).Wait();
  std::string log = file.out;
  const std::string distance = "<DISTANCE:8>5458.763 ";
  for (std::size_t at = log.find(distance); at != std::string::npos; at = log.find(distance, at)) {
    log.erase(at, distance.size());
  }
  EXPECT_EQ(log, Log());
  const TerminalRun toFile = RunCalcOnTerminal(dir_, {"--adif", "log.adi", "-o", "out.adi"}, true);
  EXPECT_EQ(toFile.status, 0) << toFile.shown;
  EXPECT_EQ(ReadFile(dir_ / "out.adi"), file.out);
}

// Standard error on the terminal as well, as a user runs it: --verbose
// names the skipped record's CALL there, and the summary the best DX's.
TEST_F(CalcTerminal, VerboseMessagesOnTheTerminalAreEscaped) {
  const TerminalRun run = RunCalcOnTerminal(dir_, {"--adif", "log.adi", "--verbose", "--tsv"}, true);
  ASSERT_FALSE(run.failed);
  EXPECT_EQ(run.status, 0) << run.shown;
  EXPECT_NE(run.shown.find("tavo-calc: record 8 (CALL \\x1b[31mRED, QSO_DATE , TIME_ON ): no GRIDSQUARE\n"),
            std::string::npos)
      << run.shown;
  EXPECT_NE(run.shown.find("best DX \\x1b]0;owned\\x07 in JO01aa"), std::string::npos) << run.shown;
  std::string line;
  for (const char c : run.shown) {
    if (c == '\n') {
      // Beyond ASCII only the UTF-8 CALL, whole.
      std::string rest = line;
      for (std::size_t at = rest.find(Calls[4].raw); at != std::string::npos; at = rest.find(Calls[4].raw)) {
        rest.erase(at, Calls[4].raw.size());
      }
      std::string why;
      EXPECT_TRUE(OnlyPrintableAscii(rest, why)) << why << " in " << line;
      line.clear();
    } else {
      line += c;
    }
  }
}

// Every byte value in a CALL, in each of --tsv, --stats and --verbose
// (the log on standard output, its messages on standard error, both on
// the terminal): what arrives is printable ASCII, tabs and the line ends
// of the rows, the CALL shown with its byte or that byte's escape.
TEST_F(CalcTerminal, EveryByteInACallReachesTheTerminalAsPrintableText) {
  for (int value = 0; value <= 0xff; ++value) {
    const char byte = static_cast<char>(value);
    const std::string call = std::string("A") + byte + "B";
    WriteFile(dir_ / "byte.adi", "<EOH>\n" + Field("CALL", call) +
                                     "<BAND:3>20m<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>JO01aa<EOR>\n" +
                                     Field("CALL", call) + "<EOR>\n");
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", value);
    const bool printable = value >= 0x20 && value < 0x7f;
    const bool blank = byte == '\t' || byte == '\r' || byte == '\n';  // a listing's blank
    const std::string escaped = printable ? std::string(1, byte) : hex;
    struct Mode {
      const char* option;
      std::string call;         // the CALL as it shows
      std::string messageCall;  // in the messages, or empty
      int lineEnds;             // of the rows or lines, and the messages
    };
    // The rows of the two records or of the two bands (20m, none), and the
    // summary.
    const Mode modes[] = {
        {"--tsv", blank ? "A B" : "A" + escaped + "B", "", 3},
        {"--stats", blank ? "A B" : "A" + escaped + "B", "", 3},
        // The log as it is but for the CALL's byte, which shows raw when it
        // is a tab or a line feed: 3 lines (and the line feed of each of the
        // two CALLs); the skipped record, the summary.
        {"--verbose", byte == '\t' || byte == '\n' ? call : "A" + escaped + "B", "A" + escaped + "B",
         3 + (byte == '\n' ? 2 : 0) + 2},
    };
    for (const Mode& mode : modes) {
      SCOPED_TRACE(std::string(mode.option) + ", byte " + hex);
      const TerminalRun run = RunCalcOnTerminal(dir_, {"--adif", "byte.adi", mode.option}, true);
      ASSERT_FALSE(run.failed);
      EXPECT_EQ(run.status, 0) << run.shown;
      std::string why;
      EXPECT_TRUE(OnlyPrintableAscii(run.shown, why)) << why << " in " << run.shown;
      EXPECT_NE(run.shown.find(mode.call), std::string::npos) << run.shown;
      if (!mode.messageCall.empty()) {
        EXPECT_NE(run.shown.find("(CALL " + mode.messageCall + ","), std::string::npos) << run.shown;
      }
      EXPECT_EQ(std::count(run.shown.begin(), run.shown.end(), '\n'), mode.lineEnds) << run.shown;
    }
  }
}

}  // namespace
