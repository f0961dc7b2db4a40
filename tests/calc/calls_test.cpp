// tavo-calc --call, --beam-chart and --from as a user runs them, on the
// fixture country file (tests/support/cty_fixture.h): the rows against the
// pairs and the long path for the same points, the country file found and
// refused, calls from standard input, and the chart's pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "calc/beam_chart.h"
#include "calc/calls.h"
#include "tests/support/calc_run.h"
#include "tests/support/cty_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// The tab-separated fields of a line.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, '\t')) fields.push_back(field);
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// TAVO_CTY set (or unset, for nullptr) while the object lives: the
// programs started meanwhile inherit it.
class ScopedCtyVariable {
 public:
  explicit ScopedCtyVariable(const char* value) {
    if (const char* old = std::getenv("TAVO_CTY")) old_ = old, had_ = true;
    if (value != nullptr) {
      setenv("TAVO_CTY", value, 1);
    } else {
      unsetenv("TAVO_CTY");
    }
  }
  ~ScopedCtyVariable() {
    if (had_) {
      setenv("TAVO_CTY", old_.c_str(), 1);
    } else {
      unsetenv("TAVO_CTY");
    }
  }
  ScopedCtyVariable(const ScopedCtyVariable&) = delete;
  ScopedCtyVariable& operator=(const ScopedCtyVariable&) = delete;

 private:
  std::string old_;
  bool had_ = false;
};

class CallCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.Made());
    WriteCtyFixture(dir_);
  }

  // tavo-calc in the test's folder with the fixture as --cty, TAVO_CTY
  // unset; arguments are shell words.
  CalcRun Calc(const std::string& arguments, const std::string& input = "") {
    const ScopedCtyVariable unset(nullptr);
    return RunCalc(dir_, "--cty cty.dat " + arguments, input);
  }

  TempDir temp_{"tavo-calls"};
  const std::filesystem::path& dir_ = temp_.Path();
};

// The rows' numbers are those of tavo-calc for the entity's point: the
// short path of FROM TO (Thomas's, or the geodesic with --exact) and the
// true bearing of --long-path.
TEST_F(CallCommand, RowsAgreeWithThePairAndTheLongPath) {
  for (const std::string exact : {"", "--exact "}) {
    const CalcRun r = Calc(exact + "--call --tsv --from FN31pr W1XYZ KG4AB dl1abc/p KH6/W1AW EA8ABC");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> rows = Lines(r.out);
    ASSERT_EQ(rows.size(), 5u);
    for (const std::string& row : rows) {
      const std::vector<std::string> f = Fields(row);
      ASSERT_EQ(f.size(), 14u) << row;
      const std::string point = f[8] + "," + f[9];
      const std::vector<std::string> pair =
          Fields(Lines(RunCalc(dir_, exact + "--tsv FN31pr " + point).out).at(0));
      ASSERT_EQ(pair.size(), 6u) << point;
      EXPECT_EQ(f[10], pair[2]) << row;  // km
      EXPECT_EQ(f[11], pair[3]) << row;  // mi
      EXPECT_EQ(f[12], pair[4]) << row;  // the short path's bearing
      const std::vector<std::string> longPath =
          Fields(Lines(RunCalc(dir_, "--long-path --tsv FN31pr " + point).out).at(0));
      ASSERT_EQ(longPath.size(), 6u) << point;
      EXPECT_EQ(f[13], longPath[4]) << row;
    }
    EXPECT_EQ(rows[2].substr(0, rows[2].find('\t')), "DL1ABC/P") << "the call in upper case";
  }
}

// The entity's columns, every override applied, and the header.
TEST_F(CallCommand, EntityColumnsWithTheirOverrides) {
  CalcRun r = Calc("--call --header K9OVR W1XYZ KG4AB N2ABC/MM VP2EAB GM4DUP");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "call\tprefix\tentity\tdxcc\tcontinent\tcq_zone\titu_zone\tutc_offset\tlat\tlon\n"
            "K9OVR\tK\tAlpha States\t901\tSA\t5\t8\t-3.0\t40.000000\t-75.000000\n"
            "W1XYZ\tK\tAlpha States\t901\tNA\t5\t8\t-5.0\t10.000000\t-20.000000\n"
            "KG4AB\tK\tAlpha States\t901\tNA\t8\t11\t-5.0\t40.000000\t-75.000000\n"
            "N2ABC/MM\tK\tAlpha States\t901\tNA\t7\t8\t-5.0\t40.000000\t-75.000000\n"
            // No DXCC number for an entity without a row in cty.csv.
            "VP2EAB\tVP2E\tVee Two East\t\tNA\t8\t11\t-4.0\t18.200000\t-63.100000\n"
            "GM4DUP\t*GM/s\tEpsilon Part\t906\tEU\t14\t27\t0.0\t60.500000\t-1.500000\n");
  // Without cty.csv no entity has a number.
  std::filesystem::remove(dir_ / "cty.csv");
  r = Calc("--call --tsv K9OVR");
  EXPECT_EQ(r.out, "K9OVR\tK\tAlpha States\t\tSA\t5\t8\t-3.0\t40.000000\t-75.000000\n");
  r = Calc("--call K9OVR");
  EXPECT_NE(r.out.find("DXCC:            unknown (no cty.csv beside the country file)\n"), std::string::npos)
      << r.out;
}

TEST_F(CallCommand, ReportsAndCallsWithNoEntity) {
  const CalcRun r = Calc("--call --from FN31pr KH6/W1AW XX1XX W1AW/MM 'W1#' W1AW/AM K9OVR");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "tavo-calc: no entity for XX1XX\n"
            "tavo-calc: no entity for W1AW/MM (maritime mobile)\n"
            "tavo-calc: \"W1#\": not a call: letters, digits and '/' between them, at most 64\n"
            "tavo-calc: no entity for W1AW/AM (aeronautical mobile)\n");
  const std::string row = Lines(Calc("--call --tsv --from FN31pr KH6/W1AW").out).at(0);
  const std::vector<std::string> f = Fields(row);
  ASSERT_EQ(f.size(), 14u);
  const std::string expected =
      "From FN31pr to KH6/W1AW: Beta Isles (KH6)\n"
      "DXCC:            902\n"
      "Continent:       OC\n"
      "Zones:           CQ 31, ITU 61\n"
      "UTC offset:      -10.0 hours\n"
      "Point:           21.000000, -157.000000\n"
      "Distance:         " +
      f[10] + " km   " + f[11] + " mi\n" + "Short path:         " + f[12] +
      "\xC2\xB0\nLong path:          " + f[13] + "\xC2\xB0\n";
  // The answers in order, a blank line between two reports.
  EXPECT_EQ(r.out.substr(0, expected.size()), expected);
  EXPECT_EQ(r.out.substr(expected.size(), 31), "\nFrom FN31pr to K9OVR: Alpha St") << r.out;
  EXPECT_NE(r.out.find("UTC offset:      -3.0 hours\n"), std::string::npos);
}

// --cty, then TAVO_CTY, then the default; a file named and missing is
// refused (status 3, saying how it was named), a malformed one too
// (status 1, with its line), and nothing is written.
TEST_F(CallCommand, TheCountryFileFoundAndRefused) {
  const std::string fixture = (dir_ / "cty.dat").string();
  const std::string missing = (dir_ / "none" / "cty.dat").string();
  {
    const ScopedCtyVariable env(fixture.c_str());
    const CalcRun r = RunCalc(dir_, "--call --tsv KH6ABC");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 22), "KH6ABC\tKH6\tBeta Isles\t");
  }
  {
    const ScopedCtyVariable env(missing.c_str());
    CalcRun r = RunCalc(dir_, "--cty cty.dat --call --tsv KH6ABC");
    EXPECT_EQ(r.status, 0) << "--cty comes first: " << r.err;
    r = RunCalc(dir_, "--call KH6ABC");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tavo-calc: cannot read the country file " + missing +
                         ": No such file or directory (named by TAVO_CTY)\n");
    r = RunCalc(dir_, "--cty nowhere.dat --beam-chart --from FN31pr");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(
        r.err,
        "tavo-calc: cannot read the country file nowhere.dat: No such file or directory (named by --cty)\n");
  }
  {
    // TAVO_CTY empty counts as unset: the default file, which this machine
    // may or may not have.
    const ScopedCtyVariable env("");
    const CalcRun r = RunCalc(dir_, "--call --tsv JA1XYZ");
    if (std::filesystem::exists(RealCountryFile)) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out.substr(0, 16), "JA1XYZ\tJA\tJapan\t");
    } else {
      EXPECT_EQ(r.status, 3);
      EXPECT_NE(r.err.find(std::string("cannot read the country file ") + RealCountryFile),
                std::string::npos);
      EXPECT_NE(r.err.find("hamradio-files"), std::string::npos) << r.err;
    }
  }
  WriteFile(dir_ / "bad.dat", std::string(CtyFixture) + "Broken: 1: 2: XX: 0: 0: 0: BR:\n  BR;\n");
  const CalcRun r = Calc("--cty bad.dat --call --tsv KH6ABC");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "tavo-calc: malformed country file bad.dat line 26: a continent is one of AF, AN, AS, EU, NA, OC "
            "and SA\n");
}

// One call a line from standard input, answered as the batch answers
// points: ERROR rows for what has no entity, the run going on, status 1.
TEST_F(CallCommand, CallsFromStandardInput) {
  const CalcRun r = Calc("--call --from FN31pr --header -",
                         "\xEF\xBB\xBFKH6/W1AW\n\n  w1aw/mm\r\nXX1XX\nW1AW KH6\n'W1#'\nEA8ABC");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 8u) << r.out;
  EXPECT_EQ(lines[0], std::string(CallColumns) + std::string(StationColumns));
  EXPECT_EQ(lines[1] + "\n" + lines[7] + "\n", Calc("--call --tsv --from FN31pr KH6/W1AW EA8ABC").out);
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "ERROR\tno entity for w1aw/mm (maritime mobile)");
  EXPECT_EQ(lines[4], "ERROR\tno entity for XX1XX");
  EXPECT_EQ(lines[5], "ERROR\t\"KH6\": a second word on the line: one call a line");
  EXPECT_EQ(lines[6], "ERROR\t\"'W1#'\": not a call: letters, digits and '/' between them, at most 64");
  // Without a station, the header is the entity's columns, whatever the
  // first line holds.
  EXPECT_EQ(
      Calc("--call --header -", "W1AW\n").out,
      std::string(CallColumns) + "\nW1AW\tK\tAlpha States\t901\tNA\t5\t8\t-5.0\t40.000000\t-75.000000\n");
  EXPECT_EQ(Calc("--call --header -", "").out, std::string(CallColumns) + "\n");
}

// The answers of one place are kept and shared by the threads: --jobs
// gives the same bytes, in order.
TEST_F(CallCommand, ThreadsGiveTheSameAnswers) {
  const char* calls[] = {"W1AW", "KH6/W1AW", "W1XYZ", "EA8/DL1ABC", "UA1ABC/9", "XX1XX", "GM4DUP", "VP2EAB"};
  std::string input;
  for (int i = 0; i < 20000; ++i) input += std::string(calls[(i * 7 + i / 3) % 8]) + "\n";
  const CalcRun one = Calc("--call --from FN31pr --jobs 1 -", input);
  const CalcRun four = Calc("--call --from FN31pr --jobs 4 -", input);
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(four.status, 1);
  EXPECT_EQ(Lines(one.out).size(), 20000u);
  EXPECT_TRUE(one.out == four.out);
}

// The chart's rows: every entity once, with --call's columns but the call,
// in the order asked for.
TEST_F(CallCommand, BeamChartRows) {
  CalcRun r = Calc("--beam-chart --from FN31pr --tsv --header");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], BeamChartHeader());
  std::string prefixes;
  for (std::size_t i = 1; i < lines.size(); ++i) prefixes += Fields(lines[i])[0] + " ";
  EXPECT_EQ(prefixes, "DL EA EA8 GM *GM/s K KH6 UA UA9 V VP2 VP2E ");
  // An entity's row is the row of a call that reaches it with no override.
  const std::string call = Calc("--call --tsv --from FN31pr KH6ABC").out;
  EXPECT_EQ(lines[7] + "\n", call.substr(call.find('\t') + 1));
  for (const auto& [sort, column] : std::map<std::string, int>{{"bearing", 11}, {"distance", 9}}) {
    r = Calc("--beam-chart --from FN31pr --tsv --sort " + sort);
    lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 12u) << sort;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      EXPECT_LE(std::stod(Fields(lines[i - 1])[static_cast<std::size_t>(column)]),
                std::stod(Fields(lines[i])[static_cast<std::size_t>(column)]))
          << sort << ": " << lines[i];
    }
  }
}

// The text pages: at most 61 lines of 76 characters, a form feed before
// each page after the first, a title that numbers them, and two columns
// read down, then across, in the order of the rows.
TEST_F(CallCommand, BeamChartPagesFitTheirPaper) {
  // 250 entities: pages of 116, 116 and 18 (two columns of 9).
  std::string file;
  for (int i = 0; i < 250; ++i) {
    const std::string prefix = "Q" + std::string(1, static_cast<char>('A' + i / 26)) +
                               std::string(1, static_cast<char>('A' + i % 26));
    file += "Entity number " + std::to_string(i) + " with a long name: 5: 8: NA: " + std::to_string(i % 90) +
            ": " + std::to_string(i % 180) + ": 5: " + prefix + ":\n  " + prefix + ";\n";
  }
  WriteFile(dir_ / "many.dat", file);
  const CalcRun r = Calc("--cty many.dat --beam-chart --from FN31pr");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> pages;
  for (std::size_t start = 0;;) {
    const std::size_t feed = r.out.find('\f', start);
    pages.push_back(r.out.substr(start, feed == std::string::npos ? std::string::npos : feed - start));
    if (feed == std::string::npos) break;
    start = feed + 1;
  }
  ASSERT_EQ(pages.size(), 3u);
  std::vector<std::string> order;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const std::vector<std::string> lines = Lines(pages[p]);
    EXPECT_LE(lines.size(), static_cast<std::size_t>(BeamChartPageLines));
    for (const std::string& line : lines)
      EXPECT_LE(line.size(), static_cast<std::size_t>(BeamChartWidth)) << line;
    EXPECT_EQ(lines[0].substr(0, 45), "Beam headings from FN31pr (41.7292, -72.7083)");
    EXPECT_EQ(lines[0].substr(lines[0].size() - 11), "page " + std::to_string(p + 1) + " of 3");
    EXPECT_EQ(lines[2], "Pfx Entity               SP  LP    km  Pfx Entity               SP  LP    km");
    std::vector<std::string> left, right;
    for (std::size_t i = 3; i < lines.size(); ++i) {
      left.push_back(lines[i].substr(0, 3));
      if (lines[i].size() > 39) right.push_back(lines[i].substr(39, 3));
    }
    EXPECT_EQ(left.size(), p < 2 ? static_cast<std::size_t>(BeamChartColumnRows) : 9u);
    EXPECT_EQ(right.size(), left.size());
    order.insert(order.end(), left.begin(), left.end());
    order.insert(order.end(), right.begin(), right.end());
  }
  ASSERT_EQ(order.size(), 250u);
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(order[i], "Q" + std::string(1, static_cast<char>('A' + i / 26)) +
                            std::string(1, static_cast<char>('A' + i % 26)));
  }
  // A long name is cut to the column, its numbers still in place.
  EXPECT_NE(r.out.find("\nQAA Entity number 0 wit "), std::string::npos) << pages[0].substr(0, 400);
}

// --from POINT is the station wherever --home may stand.
TEST_F(CallCommand, FromIsTheStation) {
  EXPECT_EQ(Calc("--call --from FN31pr KH6ABC").out.substr(0, 15), "From FN31pr to ");
  const CalcRun pair = RunCalc(dir_, "FN31pr JO01aa");
  EXPECT_EQ(RunCalc(dir_, "--from FN31pr JO01aa").out, pair.out);
  EXPECT_EQ(RunCalc(dir_, "--from 41.729167,-72.708333 -", "JO01aa\n").out.substr(0, 7), "FN31pr\t");
  // A log whose records have no MY_GRIDSQUARE takes the station from --from.
  WriteFile(dir_ / "log.adi", "<CALL:4>G3XX <GRIDSQUARE:6>JO01aa <EOR>\n");
  CalcRun r = RunCalc(dir_, "--adif --from FN31pr log.adi");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "<CALL:4>G3XX <GRIDSQUARE:6>JO01aa <DISTANCE:8>5458.763 <EOR>\n");
  r = RunCalc(dir_, "--from FN3 JO01aa");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("tavo-calc: --from \"FN3\": ", 0), 0u) << r.err;
}

TEST_F(CallCommand, HelpNamesTheOptions) {
  const CalcRun r = RunCalc(dir_, "--help");
  for (const char* option : {"--call", "--beam-chart", "--sort", "--cty FILE", "--from POINT", "TAVO_CTY"}) {
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
}

// The prefix map: every entity's primary prefix (without its '*') as a
// label at the entity's point, on the map centred on the station, and no
// line to any; what finds no room is counted under the map.
TEST_F(CallCommand, ThePrefixMapNamesEveryEntity) {
  const CalcRun r = Calc("--map m.svg --beam-chart --from FN31pr");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "tavo-calc: 12 entities of the country file on the map\n");
  const std::string svg = ReadFile(dir_ / "m.svg");
  ASSERT_NE(svg.find("</svg>"), std::string::npos);
  EXPECT_NE(svg.find("DXCC prefixes from FN31pr"), std::string::npos);
  for (const char* prefix : {">DL<", ">EA8<", ">GM/s<", ">KH6<", ">UA9<", ">VP2E<"}) {
    EXPECT_NE(svg.find(prefix), std::string::npos) << prefix;
  }
  EXPECT_EQ(svg.find(">*GM/s<"), std::string::npos);
}

// --adif --by-call: a record without a valid GRIDSQUARE but with a CALL
// gets the distance to the call's entity, as --call gives it; one with a
// valid GRIDSQUARE keeps using it, a call of no entity is still skipped,
// and nothing of this happens without the option.  The summary counts
// them, --verbose names them, the listing marks them.
TEST_F(CallCommand, ByCallGivesRecordsWithoutASquareTheirEntitysDistance) {
  WriteFile(dir_ / "log.adi",
            "<EOH>\n"
            "<CALL:6>KH6ABC<MY_GRIDSQUARE:6>FN31pr<EOR>\n"                     // no square: Beta Isles
            "<CALL:5>DL1AB<GRIDSQUARE:2>ZZ<MY_GRIDSQUARE:6>FN31pr<EOR>\n"      // not a locator: Gamma
            "<CALL:5>DL1AB<GRIDSQUARE:6>JO01aa<MY_GRIDSQUARE:6>FN31pr<EOR>\n"  // its square
            "<CALL:7>W1AW/MM<MY_GRIDSQUARE:6>FN31pr<EOR>\n"                    // no entity
            "<CALL:5>QQ1QQ<MY_GRIDSQUARE:6>FN31pr<EOR>\n");                    // no prefix
  const std::string kh6 = Fields(Lines(Calc("--call --tsv --from FN31pr KH6ABC").out)[0])[10];
  const std::string dl = Fields(Lines(Calc("--call --tsv --from FN31pr DL1AB").out)[0])[10];
  const std::string square = Fields(Lines(RunCalc(dir_, "--tsv FN31pr JO01aa").out)[0])[2];

  const CalcRun plain = RunCalc(dir_, "--adif log.adi");
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out.find("<DISTANCE:" + std::to_string(kh6.size()) + ">" + kh6), std::string::npos);
  const CalcRun r = Calc("--adif --by-call --verbose log.adi");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> records = Lines(r.out);
  ASSERT_EQ(records.size(), 6u);
  EXPECT_NE(records[1].find("<DISTANCE:" + std::to_string(kh6.size()) + ">" + kh6 + " <EOR>"),
            std::string::npos);
  EXPECT_NE(records[2].find("<DISTANCE:" + std::to_string(dl.size()) + ">" + dl + " <EOR>"),
            std::string::npos);
  EXPECT_NE(records[3].find("<DISTANCE:" + std::to_string(square.size()) + ">" + square + " <EOR>"),
            std::string::npos);
  EXPECT_EQ(records[4].find("<DISTANCE"), std::string::npos);
  EXPECT_EQ(records[5].find("<DISTANCE"), std::string::npos);
  EXPECT_NE(r.err.find("record 1 (CALL KH6ABC, QSO_DATE , TIME_ON ): from the country file, KH6\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("5 records read, 3 distances written, 2 skipped (2 without GRIDSQUARE); 2 from the "
                       "country file;"),
            std::string::npos)
      << r.err;
  const std::vector<std::string> rows = Lines(Calc("--adif --by-call --tsv log.adi").out);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(Fields(rows[0]).back(), "from the country file: KH6");
  EXPECT_EQ(Fields(rows[1]).back(), "from the country file: DL");
  EXPECT_EQ(Fields(rows[2]).back(), "");
  EXPECT_EQ(Fields(rows[3]).back(), "no GRIDSQUARE");
}

TEST_F(CallCommand, UsageErrors) {
  const char* cases[] = {
      // --call's own faults.
      "--call", "--call W1AW -", "--jobs 2 --call W1AW", "--call --beam-chart --from FN31pr",
      // Options of other modes.
      "--call --adif W1AW", "--call --long-path W1AW", "--call --map m.png W1AW", "--call --rotate W1AW",
      "--call --miles W1AW", "--map m.png --beam-chart", "--map m.png --beam-chart --from FN31pr W1AW",
      "--map m.png --beam-chart --from FN31pr --tsv", "--map m.png --beam-chart --from FN31pr --sort bearing",
      "--map m --beam-chart --from FN31pr", "--map m.svg --beam-chart --from FN31pr --size 500",
      "--by-call FN31pr JO01aa", "--map m.png --adif log.adi --by-call FN31pr", "--call --by-call W1AW",
      "--beam-chart --from FN31pr --size 500", "--call --wait W1AW", "--call --timeout 5 W1AW",
      // --beam-chart's, --sort's and --cty's.
      "--beam-chart", "--beam-chart --from FN31pr W1AW", "--beam-chart --from FN31pr --jobs 2",
      "--sort bearing --call W1AW", "--beam-chart --from FN31pr --sort north", "--cty x.dat FN31pr JO01aa",
      "--cty '' --call W1AW",
      // --from's.
      "--from", "--home --from FN31pr JO01aa", "--from '' JO01aa"};
  for (const char* args : cases) {
    const CalcRun r = RunCalc(dir_, args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_NE(r.err.find("usage: tavo-calc"), std::string::npos) << args << ": " << r.err;
  }
}

}  // namespace
