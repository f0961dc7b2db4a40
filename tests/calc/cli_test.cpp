// tavo-calc as a user runs it: arguments, standard input and output, the
// exit status, TAVO.DAT in the current directory and ADIF files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <string>

#include "calc/output.h"
#include "calc/point.h"
#include "tests/support/calc_run.h"
#include "tests/support/device_nodes.h"
#include "tests/support/temp_dir.h"
#include "text/escape.h"

namespace {

class CalcCommand : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.Made()); }

  // Runs tavo-calc in the test's directory; arguments are shell words.
  CalcRun Calc(const std::string& arguments, const std::string& input = "") {
    return RunCalc(dir_, arguments, input);
  }

  TempDir temp_{"tavo-calc"};
  const std::filesystem::path& dir_ = temp_.Path();
};

TEST_F(CalcCommand, UsageErrorsAreStatusTwoOnStandardError) {
  const char* cases[] = {
      "", "--frobnicate FN31pr", "-x FN31pr", "FN31pr JO01aa QF56od", "--home", "--home FN31pr JO01aa",
      "- FN31pr", "--replace FN31pr", "--adif a b", "--adif --stats --tsv", "--exact", "--header",
      // The options of a log without --adif, or in the wrong company.
      "--in-place log.adi", "-o out.adi FN31pr", "--stats", "--verbose FN31pr", "--adif --in-place",
      "--adif --in-place -", "--adif --in-place -o x log.adi", "--adif --in-place --tsv log.adi", "--adif -o",
      "--adif -o ''",
      // The long path needs two points, and a log has ANT_PATH.
      "--long-path FN31pr", "--adif --long-path log.adi", "--long-path --map m.png FN31pr",
      // Threads for the lines of standard input only, 1 to 256 of them.
      "--jobs 2 FN31pr JO01aa", "--jobs 2 --adif -", "--jobs 0 -", "--jobs 257 -", "--jobs x -", "--jobs -"};
  for (const char* args : cases) {
    const CalcRun r = Calc(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_NE(r.err.find("usage: tavo-calc"), std::string::npos) << args << ": " << r.err;
    EXPECT_EQ(r.err.rfind("tavo-calc: ", 0), 0u) << args << ": " << r.err;
  }
}

TEST_F(CalcCommand, HelpAndVersion) {
  for (const char* args : {"-h", "--help", "FN31pr --help"}) {
    const CalcRun r = Calc(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("EAST are positive"), std::string::npos);
    EXPECT_NE(r.out.find("where west longitudes are\npositive"), std::string::npos);
    for (const char* option :
         {"--home", "--tsv", "--header", "--exact", "--adif", "--replace", "--version"}) {
      EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }
  }
  const CalcRun v = Calc("--version");
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "tavo-calc " TAVO_VERSION "\n");
}

TEST_F(CalcCommand, SingleRequestsAndTheirStatuses) {
  CalcRun r = Calc("--tsv FN31pr JO01aa");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "FN31pr\tJO01aa\t5458.763\t3391.918\t52.82\t289.12\n");
  // A negative decimal latitude is a point, not an option; options may
  // follow the points.
  r = Calc("-33.87,151.21 --header");
  EXPECT_EQ(r.out, "grid\tlat\tlon\nQF56od\t-33.870000\t151.210000\n");
  r = Calc("-- -33.87,151.21 42.5,-71.25 --tsv");
  EXPECT_EQ(r.status, 2) << "-- ends the options: --tsv is a third point";
  // A blank after the comma, quoted or not, and the typographic marks.
  for (const char* args : {"\"42.5, -71.25\" JO01aa --tsv", "42.5, -71.25 JO01aa --tsv",
                           "\"42\xC2\xB0"
                           "30\xE2\x80\x99N,71\xC2\xB0"
                           "15\xE2\x80\x99W\" JO01aa --tsv"}) {
    r = Calc(args);
    EXPECT_EQ(r.status, 0) << args << ": " << r.err;
    EXPECT_EQ(r.out, Calc("42.5,-71.25 JO01aa --tsv").out) << args;
  }
  r = Calc("FN31pr FN31p");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tavo-calc: \"FN31p\": a grid square has 2, 4, 6 or 8 characters\n");
  // Control characters in a word reach the terminal as escapes, not as
  // the sequences they would start.
  r = Calc("\"$(printf 'FN3\\033]0;x\\007')\" --frob\"$(printf '\\033[2J')\"");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), "tavo-calc: unknown option '--frob\\x1b[2J'\n");
  r = Calc("\"$(printf 'FN3\\033]0;x\\007')\" JO01aa");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tavo-calc: \"FN3\\x1b]0;x\\x07\": a grid square has 2, 4, 6 or 8 characters\n");
}

// Bytes that are not UTF-8 reach the terminal as escapes from every channel
// a message quotes: a point, a batch line, a map's name, an ADIF file's
// name and an option's value.  What is written is well-formed UTF-8 with no
// control character but the line ends.
TEST_F(CalcCommand, EveryMessageEscapesWhatIsNotUtf8) {
  struct Case {
    const char *arguments, *input, *shown;
  };
  const Case cases[] = {
      {"\"$(printf '\\233''2J')\"", "", "\"\\x9b2J\""},
      {"\"$(printf 'FN31\\235''0;x')\" JO01aa", "", "\"FN31\\x9d0;x\""},
      {"-", "FN31pr \xff\xfe\n", "\"\\xff\\xfe\""},
      {"-", "42\xE2\x80 JO01aa\n", "\"42\\xe2\\x80\""},
      {"--map \"$(printf 'no\\233dir/m.png')\" FN31pr JO01aa", "", "no\\x9bdir/m.png"},
      {"--adif \"$(printf 'log\\377.adi')\"", "", "log\\xff.adi"},
      {"--size \"$(printf '\\233')\" --map m.png FN31pr", "", "\\x9b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CalcRun r = Calc(c.arguments, c.input);
    EXPECT_NE(r.status, 0);
    const std::string shown = r.err + r.out;
    EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
    for (std::size_t i = 0; i < shown.size();) {
      const std::size_t length = Utf8CharacterLength(std::string_view(shown).substr(i));
      ASSERT_GT(length, 0u) << "a byte that is not UTF-8 at " << i << ": " << shown;
      const auto byte = static_cast<unsigned char>(shown[i]);
      const bool control = (byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7f ||
                           (byte == 0xc2 && static_cast<unsigned char>(shown[i + 1]) < 0xa0);
      ASSERT_FALSE(control) << "a control character at " << i << ": " << shown;
      i += length;
    }
  }
}

// One status for one kind of failure, whatever the mode: 1 for input whose
// content cannot be read as points, lines or a log; 2 for the command line
// and TAVO.DAT; 3 for input that cannot be read and output that cannot be
// written.
TEST_F(CalcCommand, OneStatusForOneKindOfFailureInEveryMode) {
  const std::string log = "<EOH>\n<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>JO01aa<EOR>\n";
  WriteFile(dir_ / "log.adi", log);
  WriteFile(dir_ / "bad.adi", log + "<CALL:5>Q1");
  WriteFile(dir_ / "pairs", "FN31pr JO01aa\n");
  WriteFile(dir_ / "bad", "FN31p\n");
  std::filesystem::create_directory(dir_ / "folder");
  struct Case {
    const char *arguments, *input, *output;  // standard input and output: files in the directory
    int status;
  };
  const Case cases[] = {
      // Reading or writing failed.
      {"FN31pr JO01aa", "pairs", "full", 3},
      {"FN31pr", "pairs", "full", 3},
      {"-", "pairs", "full", 3},
      {"-", "folder", "out", 3},
      {"--adif -", "folder", "out", 3},
      {"--adif folder", "pairs", "out", 3},
      {"--adif missing.adi", "pairs", "out", 3},
      {"--adif log.adi", "pairs", "full", 3},
      {"--map no/such/m.png FN31pr", "pairs", "out", 3},
      // The content could not be read.
      {"FN31p JO01aa", "pairs", "out", 1},
      {"-", "bad", "out", 1},
      {"--adif bad.adi", "pairs", "out", 1},
      {"--adif -", "bad.adi", "out", 1},
      {"--map m.png FN31p", "pairs", "out", 1},
      // The command line, and TAVO.DAT.
      {"--frobnicate", "pairs", "out", 2},
      {"--home FN31pr", "pairs", "out", 2},
      {"--home -", "pairs", "out", 2},
      {"--home --adif log.adi", "pairs", "out", 2},
  };
  // A full device of the test's own, not the machine's.
  if (!MakeDeviceNode(dir_ / "full", DeviceNode::Full)) GTEST_SKIP() << "no full device can be made here";
  for (const Case& c : cases) {
    const std::string output = (dir_ / c.output).string();
    CalcStart start;
    start.inputFile = dir_ / c.input;
    start.outFile = output;
    start.errFile = dir_ / "err";
    const CalcRun r = CalcProcess::Shell(dir_, c.arguments, start).Wait();
    ASSERT_EQ(r.signal, 0) << c.arguments;
    EXPECT_EQ(r.status, c.status) << c.arguments << " <" << c.input << " >" << c.output << ": "
                                  << ReadFile(dir_ / "err");
    // A message says why; a batch line says it in its ERROR row.
    const bool row = c.output != std::string("full") && ReadFile(output).find("ERROR\t") != std::string::npos;
    EXPECT_TRUE(row || ReadFile(dir_ / "err").rfind("tavo-calc: ", 0) == 0) << c.arguments;
  }
}

// Pairs within millimetres of antipodal next to the poles give numbers,
// readable and tab-separated, Thomas's and the exact geodesic's.
TEST_F(CalcCommand, PairsNextToOppositePolesGiveNumbers) {
  const std::regex row(R"([A-Z]{2}[0-9]{2}[a-x]{2}\t[A-Z]{2}[0-9]{2}[a-x]{2}(\t[0-9]+\.[0-9]+){4}\n)");
  for (const char* pair : {"89.99997,0 -89.99997,179.97", "89.999999999,10 -89.9999999999,100",
                           "89:59:59.9999N,10W -89:59:59.9999,160E"}) {
    for (const char* options : {"", "--exact"}) {
      SCOPED_TRACE(std::string(pair) + " " + options);
      CalcRun r = Calc(std::string(options) + " --tsv " + pair);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(std::regex_match(r.out, row)) << r.out;
      r = Calc(std::string(options) + " " + pair);
      EXPECT_EQ(r.status, 0) << r.err;
      std::string lower = r.out;
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_EQ(lower.find("nan"), std::string::npos) << r.out;
      EXPECT_EQ(lower.find("inf"), std::string::npos) << r.out;
    }
  }
}

TEST_F(CalcCommand, HomeReadsTavoDatWestPositive) {
  // 41.729 North, 72.708 West as tavo writes it; the grid as tavo derives it.
  WriteFile(dir_ / "TAVO.DAT", "  41.729   72.708");
  CalcRun r = Calc("--home --tsv JO01aa");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, 14), "FN31pr\tJO01aa\t");
  r = Calc("--home --header -", "JO01aa\n\nQF56od\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
            "from_grid\tto_grid\tdistance_km\tdistance_mi\ttrue_bearing\treverse_bearing");
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4);

  for (const char* bad : {"abc def", "  41.729  x72"}) {
    WriteFile(dir_ / "TAVO.DAT", bad);
    r = Calc("--home JO01aa");
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tavo-calc: TAVO.DAT holds a malformed number (tavo's key 7 sets the station)\n") << bad;
  }
  // Fewer than two numbers: tavo reads what is missing as 0, a station at
  // 0 North 0 East that nobody set; tavo-calc refuses it, in every mode
  // that takes --home.
  struct Short {
    const char *content, *why;
  };
  const Short shorts[] = {
      {"", "TAVO.DAT is empty"},
      {" \r\n\t ", "TAVO.DAT is empty"},
      {"\x1a  41.729   72.708", "TAVO.DAT is empty"},  // character 26 ends the file
      {"  41.729", "TAVO.DAT holds a latitude but no longitude"},
      {"  41.729\r\n", "TAVO.DAT holds a latitude but no longitude"},
      {"  41.729 \x1a 72.708", "TAVO.DAT holds a latitude but no longitude"},
  };
  for (const Short& c : shorts) {
    WriteFile(dir_ / "TAVO.DAT", c.content);
    for (const char* args :
         {"--home JO01aa", "--home --tsv -", "--home --adif log.adi", "--map m.png --home"}) {
      r = Calc(args, "JO01aa\n");
      EXPECT_EQ(r.status, 2) << args << " " << c.why;
      EXPECT_EQ(r.out, "") << args;
      EXPECT_EQ(r.err, std::string("tavo-calc: ") + c.why + " (tavo's key 7 sets the station)\n") << args;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "m.png"));
  WriteFile(dir_ / "TAVO.DAT", "0 0");  // two numbers that happen to be zeros are a station
  r = Calc("--home --tsv JI00aa");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\t'), 5) << r.out;
  std::filesystem::remove(dir_ / "TAVO.DAT");
  r = Calc("--home JO01aa");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "tavo-calc: TAVO.DAT not found (tavo's key 7 sets the station)\n");
  std::filesystem::create_directory(dir_ / "TAVO.DAT");
  r = Calc("--adif --home log.adi");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "tavo-calc: TAVO.DAT is not a regular file (tavo's key 7 sets the station)\n");
  // No option ever writes TAVO.DAT.
  std::filesystem::remove(dir_ / "TAVO.DAT");
  Calc("--home FN31pr");
  Calc("FN31pr JO01aa");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "TAVO.DAT"));
}

TEST_F(CalcCommand, AdifFilesAndStandardInput) {
  const std::string log = "<EOH>\n<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>JO01aa<EOR>\n<CALL:2>G3<EOR>\n";
  WriteFile(dir_ / "log.adi", log);
  const std::string filled =
      "<EOH>\n<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>JO01aa<DISTANCE:8>5458.763 <EOR>\n<CALL:2>G3<EOR>\n";
  // The last two read standard input.
  for (const char* args : {"--adif log.adi", "--adif=log.adi", "log.adi --adif", "--adif -", "--adif"}) {
    const CalcRun r = Calc(args, std::string(args).find(".adi") == std::string::npos ? log : "");
    EXPECT_EQ(r.status, 0) << args << ": " << r.err;
    EXPECT_EQ(r.out, filled) << args;
    EXPECT_EQ(r.err,
              "tavo-calc: 2 records read, 1 distance written, 1 skipped (1 without GRIDSQUARE); best DX (no "
              "CALL) in "
              "JO01aa at 5458.763 km\n");
  }
  WriteFile(dir_ / "bad.adi", log + "<CALL:5>Q1QQ");
  CalcRun r = Calc("--adif bad.adi");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "tavo-calc: bad.adi: malformed ADIF log, record 3, byte offset 71: a field cut off by the end of "
            "the file; nothing written\n");
  r = Calc("--adif missing.adi");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "tavo-calc: missing.adi: No such file or directory\n");
}

// A file with no <EOH>, no <EOR> and no field is no ADIF log: an empty
// one, text alone, an ADX file (XML, whose tags have no length).  Every mode
// that reads a log refuses it, from a file and from a pipe, and writes
// nothing; a header alone is a log without records.
TEST_F(CalcCommand, AFileWithoutHeaderOrRecordIsNoLog) {
  const std::string adx =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX>\n<HEADER><ADIF_VER>3.1.4</ADIF_VER></HEADER>\n"
      "<RECORDS><RECORD><CALL>Q1QQ</CALL><GRIDSQUARE>JO01aa</GRIDSQUARE></RECORD></RECORDS>\n</ADX>\n";
  const struct {
    const char* name;
    std::string content;
  } files[] = {{"empty.adi", ""}, {"text.adi", "not a log at all\r\n\x01\xfe>\n"}, {"log.adx", adx}};
  for (const auto& file : files) WriteFile(dir_ / file.name, file.content);
  WriteFile(dir_ / "header.adi", "Exported by hand\n<ADIF_VER:5>3.1.4 <EOH>\n");
  for (const auto& file : files) {
    const char* name = file.name;
    for (const char* mode : {"--adif", "--adif --tsv", "--adif --stats", "--map m.png --adif"}) {
      const bool map = std::string(mode).find("--map") != std::string::npos;
      const std::string why = ": malformed ADIF log, no ADIF header or record found; " +
                              std::string(map ? "no map written" : "nothing written") + "\n";
      const std::string args = std::string(mode) + " " + name;
      const CalcRun r = Calc(args);
      EXPECT_EQ(r.status, 1) << args;
      EXPECT_EQ(r.out, "") << args;
      EXPECT_EQ(r.err, "tavo-calc: " + std::string(name) + why) << args;
      CalcStart piped;
      piped.input = file.content;
      piped.inputThroughPipe = true;
      piped.outFile = dir_ / "piped";
      piped.errFile = dir_ / "err";
      EXPECT_EQ(CalcProcess::Shell(dir_, std::string(mode) + " -", piped).Wait().status, 1)
          << args << " from a pipe";
      EXPECT_EQ(ReadFile(dir_ / "piped"), "") << args << " from a pipe";
      EXPECT_EQ(ReadFile(dir_ / "err"), "tavo-calc: standard input" + why) << args << " from a pipe";
    }
    // --in-place leaves the file as it was.
    const CalcRun r = Calc(std::string("--adif --in-place ") + name);
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(ReadFile(dir_ / name), file.content) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "m.png"));
  const struct {
    const char *mode, *out, *err;
  } headerOnly[] = {
      {"--adif", "Exported by hand\n<ADIF_VER:5>3.1.4 <EOH>\n",
       "tavo-calc: 0 records read, 0 distances written, 0 skipped\n"},
      {"--adif --tsv --header", "call\t", "tavo-calc: 0 records read"},
      {"--adif --stats --header", "band\trecords\t", "tavo-calc: 0 records read"},
  };
  for (const auto& c : headerOnly) {
    const CalcRun r = Calc(std::string(c.mode) + " header.adi");
    EXPECT_EQ(r.status, 0) << c.mode << ": " << r.err;
    EXPECT_EQ(r.out.substr(0, std::string(c.out).size()), c.out) << c.mode;
    EXPECT_EQ(r.err.substr(0, std::string(c.err).size()), c.err) << c.mode;
  }
}

// The log's output: never the log itself through the shell, --in-place
// and -o through the one replacement, a pipe read as a file is.
TEST_F(CalcCommand, WhereTheLogGoes) {
  const std::string log =
      "<EOH>\n<CALL:2>G3<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>JO01aa<EOR>\n<CALL:2>K1<EOR>\n";
  const std::string filled =
      "<EOH>\n<CALL:2>G3<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>JO01aa<DISTANCE:8>5458.763 "
      "<EOR>\n<CALL:2>K1<EOR>\n";
  const std::string summary =
      "tavo-calc: 2 records read, 1 distance written, 1 skipped (1 without GRIDSQUARE); best DX G3 in JO01aa "
      "at "
      "5458.763 km\n";
  const std::filesystem::path path = dir_ / "log.adi";
  // The shell empties log.adi before tavo-calc starts: said, status 2.
  WriteFile(path, log);
  CalcStart intoTheLog;
  intoTheLog.outFile = path;
  intoTheLog.errFile = dir_ / "err";
  EXPECT_EQ(CalcProcess(dir_, {"--adif", "log.adi"}, intoTheLog).Wait().status, 2);
  EXPECT_EQ(
      ReadFile(dir_ / "err"),
      "tavo-calc: log.adi: the output is the input file; it was emptied before tavo-calc started (to update "
      "a log in place, give --in-place, or -o FILE for another file)\n");
  // The same through standard input, and for a listing, with ">>": the log
  // is not empty, but would grow while it is read.
  WriteFile(path, log);
  CalcStart ontoTheLog = intoTheLog;
  ontoTheLog.inputFile = path;
  ontoTheLog.appendOut = true;
  EXPECT_EQ(CalcProcess(dir_, {"--adif", "--tsv"}, ontoTheLog).Wait().status, 2);
  EXPECT_EQ(ReadFile(path), log);
  EXPECT_EQ(
      ReadFile(dir_ / "err"),
      "tavo-calc: standard input: the output is the input file; writing it would change the log while it "
      "is read (to update a log in place, give --in-place, or -o FILE for another file)\n");

  // --in-place: the log rewritten, its mode kept, nothing on standard output.
  WriteFile(path, log);
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
  CalcRun r = Calc("--adif --in-place log.adi");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, summary);
  EXPECT_EQ(ReadFile(path), filled);
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  // -o: another file, the log left alone; a listing too.
  WriteFile(path, log);
  r = Calc("--adif -o out.adi log.adi");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir_ / "out.adi"), filled);
  EXPECT_EQ(ReadFile(path), log);
  r = Calc("--adif --tsv --output=list.tsv log.adi");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir_ / "list.tsv").substr(0, 5), "G3\t\t\t");
  // A malformed log: neither the log nor the output touched, no file left.
  WriteFile(path, log + "<CALL:9>x");
  WriteFile(dir_ / "out.adi", "old");
  for (const char* args : {"--adif --in-place log.adi", "--adif -o out.adi log.adi"}) {
    r = Calc(args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(ReadFile(path), log + "<CALL:9>x") << args;
    EXPECT_EQ(ReadFile(dir_ / "out.adi"), "old") << args;
  }
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    if (entry.is_regular_file()) ++files;
  EXPECT_EQ(files, 4u) << "log.adi, out.adi, list.tsv, err";
  // An output that cannot be made: status 3, said.
  WriteFile(path, log);
  r = Calc("--adif -o no/such/dir/out.adi log.adi");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err.rfind("tavo-calc: cannot write no/such/dir/out.adi: ", 0), 0u) << r.err;

  // A log on a pipe is spooled and read twice as a file is; --verbose
  // names the record skipped.
  CalcStart piped;
  piped.input = ReadFile(path);
  piped.inputThroughPipe = true;
  piped.outFile = dir_ / "piped";
  piped.errFile = dir_ / "err";
  EXPECT_EQ(CalcProcess(dir_, {"--adif", "--verbose"}, piped).Wait().status, 0);
  EXPECT_EQ(ReadFile(dir_ / "piped"), filled);
  EXPECT_EQ(ReadFile(dir_ / "err"),
            "tavo-calc: record 2 (CALL K1, QSO_DATE , TIME_ON ): no GRIDSQUARE\n" + summary);
}

// --long-path: the report, a row and a batch line give the long path.
TEST_F(CalcCommand, TheLongPath) {
  CalcPoint from, to;
  std::string why;
  ASSERT_TRUE(ParsePoint("FN31pr", from, why));
  ASSERT_TRUE(ParsePoint("JO01aa", to, why));
  CalcLine line;
  ComputeLine(from, to, false, line, true);
  std::string row;
  AppendPairRow(row, from, to, line);
  EXPECT_EQ(Calc("--tsv --long-path FN31pr JO01aa").out, row);
  EXPECT_EQ(Calc("--long-path -", "FN31pr JO01aa\nFN31pr\n").out, row + "FN31pr\t41.729167\t-72.708333\n");
  const CalcRun r = Calc("--long-path FN31pr JO01aa");
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "From FN31pr to JO01aa, the long path");
}

}  // namespace
