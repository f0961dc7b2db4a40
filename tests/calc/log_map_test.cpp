// tavo-calc --map --adif: a log's squares on the map (one target each, a
// dot for each band, the legend), the centre's rules, the labels, the
// long path, and the command as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "adif/bands.h"
#include "calc/log_map.h"
#include "tests/support/calc_run.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks how the contacts of an ADIF log become a map. Log text built from Record and Field goes
// through Read, which gathers the contacts by square; BuildLogMapRequest then turns them into
// targets, labels, a legend and a summary, while LogMapCentre chooses the point the map is drawn
// around. The last test runs the command itself on fixture logs and checks exit status, messages
// and the SVG it wrote. Read returns a value, so it can only use a non-fatal EXPECT: after a
// failed read the caller goes on with whatever was gathered.
LogContacts Read(const std::string& log) {
  AdifTextSource source(log);
  LogContacts contacts;
  AdifFault fault;
  bool readFailed = false;
  EXPECT_TRUE(ReadLogContacts(source, SquareCompletion::Centre, contacts, fault, readFailed)) << fault.what;
  return contacts;
}

std::string Record(const std::string& fields) { return fields + "<EOR>\n"; }
// The length is counted from the value, so it cannot disagree with the data: CALL with JA1XX gives
// <CALL:5>JA1XX.
std::string Field(const std::string& name, const std::string& value) {
  return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
}

TEST(LogMap, OneDotPerSquareInTheColourOfEachBand) {
  const std::string log =
      "<EOH>\n" + Record(Field("CALL", "JA1XX") + Field("BAND", "20m") + Field("GRIDSQUARE", "PM95vq")) +
      Record(Field("CALL", "JA1YY") + Field("BAND", "40M") + Field("GRIDSQUARE", "pm95VQ")) +
      Record(Field("CALL", "G3XYZ") + Field("BAND", "2m") + Field("GRIDSQUARE", "IO91wm") +
             Field("ANT_PATH", "L")) +
      Record(Field("CALL", "G3XYZ") + Field("BAND", "10m") + Field("GRIDSQUARE", "IO91")) +
      Record(Field("CALL", "NOGRID") + Field("BAND", "20m")) +
      Record(Field("CALL", "BAD") + Field("GRIDSQUARE", "ZZ99")) +
      Record(Field("CALL", "PATH") + Field("GRIDSQUARE", "JO01") + Field("ANT_PATH", "X"));
  const LogContacts contacts = Read(log);
  // Each record falls under one heading: 4 drawn + 1 without a grid + 1 with a bad grid + 1 with a
  // bad path = 7.
  EXPECT_EQ(contacts.records, 7);
  EXPECT_EQ(contacts.contacts, 4);
  EXPECT_EQ(contacts.noGrid, 1);
  EXPECT_EQ(contacts.badGrid, 1);
  EXPECT_EQ(contacts.badPath, 1);
  EXPECT_EQ(contacts.longPath, 1);
  // PM95vq in either case is one square; IO91 and IO91wm are two.
  ASSERT_EQ(contacts.squares.size(), 3u);
  EXPECT_EQ(contacts.squares[0].contacts, 2);
  // The square's own band is 40m although its 20m contact comes first in the log; 20m is kept as a
  // further colour, checked below.
  EXPECT_EQ(AdifBandName(contacts.squares[0].band), "40m");
  // IO91wm has a single contact, with ANT_PATH L, so the square has a long path and no short one.
  EXPECT_TRUE(contacts.squares[1].longPath);
  EXPECT_FALSE(contacts.squares[1].shortPath);

  CalcPoint from;
  std::string why;
  ASSERT_TRUE(ParsePoint("FN31pr", from, why));
  struct Case {
    int labels;
    bool paths;
    // How many of the three targets should carry a label: a count of 0 gives none, 1 gives the
    // farthest alone, and the default count is enough for all three.
    std::size_t labelled;
  };
  for (const Case c :
       {Case{LogLabelsDefault, false, 3}, Case{0, true, 0}, Case{1, true, 1}, Case{LogLabelsAll, false, 3}}) {
    LogMapOptions options;
    options.labels = c.labels;
    options.paths = c.paths;
    MapRequest request;
    LogMapSummary summary;
    BuildLogMapRequest(contacts, from, options, request, summary);
    ASSERT_EQ(request.targets.size(), 3u);
    EXPECT_EQ(request.lines, c.paths);
    // Farthest first: Tokyo (10,817 km), then the two near London.
    EXPECT_NEAR(request.targets[0].lat, 35.69, 0.05);
    // A target without a label is still drawn and has an empty name. The cast makes the signed
    // result of count_if comparable with the unsigned expectation.
    const std::size_t labelled = static_cast<std::size_t>(std::count_if(
        request.targets.begin(), request.targets.end(), [](const MapTarget& t) { return !t.name.empty(); }));
    EXPECT_EQ(labelled, c.labelled) << c.labels;
    if (c.labelled > 0) {
      // The bytes C2 B0 are the degree sign in UTF-8.
      EXPECT_EQ(request.targets[0].name + "  " + request.targets[0].detail, "PM95vq  10817 km  334\xc2\xb0");
    }
    // The legend: every band present, 20 m too though its one square was
    // also worked on 40 m, in the order of the spectrum, with its contacts.
    ASSERT_EQ(request.legend.size(), 4u);
    EXPECT_EQ(request.legend[0].text, "40m  1");
    EXPECT_EQ(request.legend[1].text, "20m  1");
    EXPECT_EQ(request.legend[2].text, "10m  1");
    EXPECT_EQ(request.legend[3].text, "2m  1");
    for (const MapLegendEntry& entry : request.legend) EXPECT_EQ(entry.count, 1);
    // A band's colour is its own index, whatever else the log holds; the
    // square of two bands shows both.
    EXPECT_EQ(request.legend[1].colour, static_cast<int>(AdifBandIndex("20m")));
    EXPECT_EQ(request.targets[0].colour, static_cast<int>(AdifBandIndex("40m")));
    // The braces make a vector of one element holding the index; parentheses would make that many
    // zeros.
    EXPECT_EQ(request.targets[0].moreColours, std::vector<int>{static_cast<int>(AdifBandIndex("20m"))});
    // The long path drawn only with --paths, the long way round.
    const auto io91wm = std::find_if(request.targets.begin(), request.targets.end(),
                                     [](const MapTarget& t) { return t.longPath || !t.shortPath; });
    // The search accepts either sign of the long-path square, because without --paths its longPath
    // is false and only the absent short path tells it from the others.
    ASSERT_NE(io91wm, request.targets.end());
    EXPECT_EQ(io91wm->longPath, c.paths);
    // Its label gives the path used, the long one.
    if (!io91wm->name.empty()) {
      // The wording follows the contact's path, not the option, so it is expected even when no
      // line is drawn. In the case with one label this square has none, and the check is passed
      // over.
      EXPECT_EQ(io91wm->detail, "34602 km  232\xc2\xb0  long path");
    }
    if (c.paths) {
      // As tavo-calc --long-path FN31pr IO91wm gives it: 34601.549 km, 232.43.
      EXPECT_NEAR(io91wm->longAzimuth, 232.43, 0.005);
      EXPECT_NEAR(io91wm->longKm, 34601.549, 0.001);
    }
    // The text is the same for all four option sets. Best DX goes by the short distance: PM95vq at
    // 10817 km wins although the long path to IO91wm is 34602 km.
    EXPECT_EQ(
        LogMapSummaryText(summary),
        "7 records read, 4 contacts drawn in 3 squares, 3 skipped (1 without GRIDSQUARE, 1 with a GRIDSQUARE "
        "that is not a valid locator, 1 with an ANT_PATH other than S, L, G or O); 1 on the long path; best "
        "DX JA1XX in PM95vq at 10817 km");
  }
}

TEST(LogMap, TheCentre) {
  struct Case {
    const char* name;
    // An empty string stands for a record without MY_GRIDSQUARE; such a record does not stop the
    // others from agreeing.
    std::vector<const char*> myGrids;  // one record each
    bool from;
    const char* centre;  // empty: an error
    const char* error;
  };
  const Case cases[] = {
      {"FROM wins", {"FN31pr", "JO01aa"}, true, "KP20le", ""},
      {"all agree", {"FN31pr", "fn31PR", ""}, false, "FN31pr", ""},
      {"none",
       {"", ""},
       false,
       "",
       "the log gives no MY_GRIDSQUARE: name FROM, the map's centre, or use --home"},
      {"two",
       {"FN31pr", "JO01aa", "FN31pr"},
       false,
       "",
       "the log's records give 2 different MY_GRIDSQUAREs (FN31pr, JO01aa): name FROM, the map's centre, or "
       "use --home"},
      {"ten",
       {"AA00", "BB11", "CC22", "DD33", "EE44", "FF55", "GG66", "HH77", "II88", "JJ99"},
       false,
       "",
       "the log's records give 10 different MY_GRIDSQUAREs (AA00, BB11, CC22, DD33, EE44, FF55, GG66, HH77 "
       "and 2 "
       "more): name FROM, the map's centre, or use --home"},
  };
  for (const Case& c : cases) {
    std::string log = "<EOH>";
    for (const char* g : c.myGrids)
      log += Record(Field("GRIDSQUARE", "JO01aa") + (*g ? Field("MY_GRIDSQUARE", g) : ""));
    const LogContacts contacts = Read(log);
    CalcPoint from, centre;
    std::string why;
    ASSERT_TRUE(ParsePoint("KP20le", from, why));
    std::string error;
    // A null pointer means that no FROM was given, so the centre has to come from the log.
    const bool ok = LogMapCentre(contacts, c.from ? &from : nullptr, centre, error);
    EXPECT_EQ(ok, *c.centre != 0) << c.name;
    if (ok) {
      EXPECT_EQ(centre.grid, c.centre) << c.name;
    } else {
      // The message names each square once, in log order, and at most eight of them: ten different
      // ones give eight names and "2 more".
      EXPECT_EQ(error, c.error) << c.name;
    }
  }
}

class LogMapCommand : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no command runs without its
  // directory.
  void SetUp() override { ASSERT_TRUE(dir_.Made()); }
  CalcRun Calc(const std::string& arguments) { return RunCalc(dir_.Path(), arguments); }
  TempDir dir_{"tavo-log-map"};
};

TEST_F(LogMapCommand, EachFixtureLogIsDrawnWithItsSummary) {
  const std::string logs = TAVO_TEST_LOGS;
  struct Case {
    const char* args;
    // 0 when the map is drawn, 2 for arguments that do not go together or cannot be read, 3 for a
    // log that cannot be opened.
    int status;
    const char* err;  // the start of standard error
  };
  const Case cases[] = {
      {"--map d.svg --adif LOGS/desktop.adi", 0,
       "tavo-calc: 6 records read, 5 contacts drawn in 5 squares, 1 skipped"},
      {"--map d.pdf --paths --labels 2 --adif LOGS/digital.adi FN31pr", 0,
       "tavo-calc: 6 records read, 4 contacts"},
      {"--map l.png --adif LOGS/lotw.adi --paths", 0,
       "tavo-calc: 3 records read, 3 contacts drawn in 3 squares"},
      {"--map x.png --adif LOGS/lotw.adi FN31pr JO01aa", 2,
       "tavo-calc: --map --adif takes the log and at most FROM"},
      {"--map x.png --labels some --adif LOGS/lotw.adi", 2,
       "tavo-calc: --labels takes all, none or a count, not 'some'"},
      {"--map x.png --paths FN31pr JO01aa", 2, "tavo-calc: --paths and --labels go with --map --adif"},
      {"--paths FN31pr JO01aa", 2, "tavo-calc: --paths and --labels go with --map --adif"},
      {"--map x.png --adif LOGS/none.adi", 3, "tavo-calc: LOGS/none.adi: No such file or directory"},
  };
  for (const Case& c : cases) {
    std::string args = c.args, expected = c.err;
    // Both strings need the real path, since the message for an absent log repeats the path given
    // on the command line.
    for (std::string* s : {&args, &expected}) {
      for (std::size_t at = s->find("LOGS"); at != std::string::npos; at = s->find("LOGS"))
        s->replace(at, 4, logs);
    }
    const CalcRun r = Calc(args);
    EXPECT_EQ(r.status, c.status) << args << ": " << r.err;
    // If standard error is shorter than expected, substr returns what there is and the comparison
    // fails without throwing.
    EXPECT_EQ(r.err.substr(0, expected.size()), expected) << args;
  }
  // The SVG's labels: the farthest square first, the legend's bands.
  const std::string svg = ReadFile(dir_.Path() / "d.svg");
  // d.svg comes from the first case, so this must follow the loop. The leading > ties the match to
  // the start of an element's text.
  EXPECT_NE(svg.find(">OF78  18683 km"), std::string::npos);
  EXPECT_NE(svg.find("<g class=\"footer\">"), std::string::npos);
  EXPECT_NE(svg.find(">20m  "), std::string::npos);
  EXPECT_NE(svg.find(">40m  "), std::string::npos);
}

}  // namespace
