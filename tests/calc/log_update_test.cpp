// tavo-calc --adif on ADIF logs: round trips whose only change is
// DISTANCE, records that keep theirs or have no usable grids, and malformed
// logs that give no output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/log_update.h"
#include "calc/point.h"

namespace {

struct Filled {
  bool ok;
  std::string out;
  AdifSummary summary;
  AdifFault fault;
};

// The log filled with the reader's usual buffer, where records are copied
// from the buffer, and with a buffer of 3 bytes, where each is read again;
// both must give the same.
Filled Fill(const std::string& log, AdifSettings settings = {}) {
  Filled f;
  f.out = "stale";
  f.ok = FillDistances(log, settings, f.out, f.summary, f.fault);
  Filled small;
  settings.bufferBytes = 3;
  settings.skipped = nullptr;  // named once, by the first run
  small.ok = FillDistances(log, settings, small.out, small.summary, small.fault);
  EXPECT_EQ(small.ok, f.ok) << log;
  EXPECT_EQ(small.out, f.out) << log;
  EXPECT_EQ(small.summary.written, f.summary.written) << log;
  return f;
}

// A header with free text and fields, and records in both cases, with data
// that holds "<" and ">" and line ends, and a type indicator.
const std::string Header = "Exported by hand\r\n<ADIF_VER:5>3.1.4 <PROGRAMID:4>TEST\r\n<EOH>\r\n";

TEST(CalcAdif, OnlyDistanceChangesByteForByte) {
  const std::string log =
      Header +
      "<CALL:4>Q1QQ <MY_GRIDSQUARE:6>FN31pr <GRIDSQUARE:6>JO01aa <COMMENT:9:S>a<b>c\r\nd! <EOR>\r\n"
      "<call:4>DL1X <my_gridsquare:4>fn31 <gridsquare:8>jo62qm55<eor>\n"
      "<Call:2>G3<Gridsquare:7> QF56od <My_Gridsquare:6>FN31PR<Eor>\n";
  const Filled f = Fill(log);
  ASSERT_TRUE(f.ok) << AdifFaultText(f.fault);
  EXPECT_EQ(f.out,
            Header +
                "<CALL:4>Q1QQ <MY_GRIDSQUARE:6>FN31pr <GRIDSQUARE:6>JO01aa <COMMENT:9:S>a<b>c\r\nd! "
                "<DISTANCE:8>5458.763 <EOR>\r\n"
                "<call:4>DL1X <my_gridsquare:4>fn31 <gridsquare:8>jo62qm55<distance:8>6279.428 <eor>\n"
                "<Call:2>G3<Gridsquare:7> QF56od <My_Gridsquare:6>FN31PR<DISTANCE:9>16101.257 <Eor>\n");
  EXPECT_EQ(f.summary.records, 3);
  EXPECT_EQ(f.summary.written, 3);
  EXPECT_EQ(SummaryText(f.summary),
            "3 records read, 3 distances written, 0 skipped; best DX G3 in QF56od at 16101.257 km");
}

TEST(CalcAdif, ALogWithNothingToDoComesBackUnchanged) {
  const std::string logs[] = {
      "just text, no records <EOH>\n",
      "<EOH>",
      "<CALL:4>Q1QQ<EOR>",
      Header + "<CALL:4>Q1QQ <QSO_DATE:8:D>20261222 <EOR>\n\n<CALL:0><EOR>trailing text\n",
  };
  for (const std::string& log : logs) {
    const Filled f = Fill(log);
    ASSERT_TRUE(f.ok) << log << ": " << AdifFaultText(f.fault);
    EXPECT_EQ(f.out, log);
    EXPECT_EQ(f.summary.written, 0);
  }
}

TEST(CalcAdif, SkippedRecordsAreCountedByReason) {
  const std::string log =
      "<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>JO01aa<DISTANCE:4>5000<EOR>\n"  // has one
      "<MY_GRIDSQUARE:6>FN31pr<EOR>\n"                                      // no GRIDSQUARE
      "<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:0><EOR>\n"                        // an empty one
      "<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>ZZ99zz<EOR>\n"                  // not a locator
      "<GRIDSQUARE:6>JO01aa<EOR>\n"                                         // no MY_GRIDSQUARE
      "<MY_GRIDSQUARE:5>FN31p<GRIDSQUARE:6>JO01aa<EOR>\n"                   // unusable mine
      "<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>JO01aa<EOR>\n";                 // written
  const Filled f = Fill(log);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.summary.records, 7);
  EXPECT_EQ(f.summary.written, 1);
  EXPECT_EQ(f.summary.keptDistance, 1);
  EXPECT_EQ(f.summary.noGrid, 2);
  EXPECT_EQ(f.summary.badGrid, 1);
  EXPECT_EQ(f.summary.noMyGrid, 1);
  EXPECT_EQ(f.summary.badMyGrid, 1);
  EXPECT_EQ(
      SummaryText(f.summary),
      "7 records read, 1 distance written, 6 skipped (1 with a DISTANCE already, 2 without GRIDSQUARE, "
      "1 with a GRIDSQUARE that is not a valid locator, 1 without MY_GRIDSQUARE, "
      "1 with a MY_GRIDSQUARE that is not a valid locator); best DX (no CALL) in JO01aa at 5458.763 km");
  // Only the last record changed.
  const std::string last = "<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>JO01aa<EOR>\n";
  EXPECT_EQ(f.out, log.substr(0, log.size() - last.size()) +
                       "<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>JO01aa<DISTANCE:8>5458.763 <EOR>\n");
}

TEST(CalcAdif, ReplaceRewritesInPlaceAndHomeStandsIn) {
  CalcPoint home;
  std::string why;
  ASSERT_TRUE(ParsePoint("FN31pr", home, why));
  AdifSettings settings;
  settings.replace = true;
  settings.home = &home;
  const Filled f = Fill(
      "<GRIDSQUARE:6>JO01aa <distance:4:N>5000 <CALL:2>G3<EOR>\n"
      "<GRIDSQUARE:6>JO01aa<DISTANCE:1:>1<EOR>\n"
      "<MY_GRIDSQUARE:6>QF56od<GRIDSQUARE:6>JO01aa<EOR>\n",
      settings);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.out,
            "<GRIDSQUARE:6>JO01aa <distance:8:N>5458.763 <CALL:2>G3<EOR>\n"
            "<GRIDSQUARE:6>JO01aa<DISTANCE:8:>5458.763<EOR>\n"
            "<MY_GRIDSQUARE:6>QF56od<GRIDSQUARE:6>JO01aa<DISTANCE:9>17003.949 <EOR>\n");
  EXPECT_EQ(f.summary.written, 3);
}

TEST(CalcAdif, MalformedLogsGiveNoOutputAndSayWhere) {
  struct Case {
    std::string log;
    long record;
    std::size_t offset;
    const char* what;
  };
  const Case cases[] = {
      {"<CALL:4>Q1QQ<EOR><CALL:x>Q1QQ<EOR>", 2, 17, "a bad length"},
      {"<CALL:>Q1QQ<EOR>", 1, 0, "a bad length: no digits"},
      {"<CALL:4>Q1QQ<EOR><CALL:99>Q1QQ<EOR>", 2, 17, "a field cut off by the end of the file"},
      {"<CALL:4>Q1QQ<EOR><CALL:99999999999999999999999>Q1QQ<EOR>", 2, 17, "a field cut off"},
      {"<CALL:4>Q1QQ<EOR><CALL:18446744073709551620>Q1QQ<EOR>", 2, 17, "a field cut off"},
      {"<CALL:4>Q1QQ<EOR><CALL:18446744073709551618:S>Q1QQ<EOR>", 2, 17, "a field cut off"},
      {"<CALL:4>Q1QQ<EOR><CALL:4>W1", 2, 17, "a field cut off by the end of the file"},
      {"<CALL:4>Q1QQ<EOR><CALL:4>Q1QQ<EOR", 2, 29, "a tag never closed"},
      {"<CALL:4>Q1QQ<EOR><CALL:4<GRIDSQUARE:4>FN31<EOR>", 2, 17, "a tag never closed"},
      {"<CALL:4>Q1QQ<EOR><CALL:4>Q1QQ", 2, 17, "a record without <EOR>"},
      {"<CALL:4>Q1QQ<EOR><EOH>", 2, 17, "an <EOH> after the first record"},
      {"<CALL:4>Q1QQ<XYZ><EOR>", 1, 12, "a tag without a length"},
      {"<:4>Q1QQ<EOR>", 1, 0, "a tag without a name"},
      {"header text <ADIF_VER:5>3.1<EOH>", 0, 12, "a header without <EOH>"},
      {"header text <PROGRAMID:4", 0, 12, "a tag never closed"},
  };
  for (const Case& c : cases) {
    const Filled f = Fill(c.log);
    EXPECT_FALSE(f.ok) << c.log;
    EXPECT_EQ(f.out, "") << c.log;
    EXPECT_EQ(f.fault.record, c.record) << c.log;
    EXPECT_EQ(f.fault.offset, c.offset) << c.log;
    EXPECT_NE(f.fault.what.find(c.what), std::string::npos) << c.log << ": " << f.fault.what;
  }
  AdifFault fault{2, 17, "a bad length: not a number"};
  EXPECT_EQ(AdifFaultText(fault), "record 2, byte offset 17: a bad length: not a number");
  fault.record = 0;
  EXPECT_EQ(AdifFaultText(fault), "in the header, byte offset 17: a bad length: not a number");
}

// No <EOH>, no <EOR>, no field: no ADIF log, and no place in it to name.
TEST(CalcAdif, NoHeaderOrRecordIsNoLog) {
  for (const std::string log : {"", "just text, no records\n", "<?xml version=\"1.0\"?>\n<ADX><HEADER>\n"}) {
    const Filled f = Fill(log);
    EXPECT_FALSE(f.ok) << log;
    EXPECT_EQ(f.out, "") << log;
    EXPECT_EQ(AdifFaultText(f.fault), "no ADIF header or record found") << log;
  }
}

}  // namespace

namespace {

// The distance tavo-calc writes between two squares, on the short or the
// long path.
std::string Km(const char* from, const char* to, bool longPath = false) {
  CalcPoint a, b;
  std::string why;
  EXPECT_TRUE(ParsePoint(from, a, why));
  EXPECT_TRUE(ParsePoint(to, b, why));
  CalcLine line;
  ComputeLine(a, b, false, line, longPath);
  return FormatDistance(line.km);
}

std::string Field(const char* name, const std::string& data) {
  return "<" + std::string(name) + ":" + std::to_string(data.size()) + ">" + data;
}

TEST(CalcAdif, DistanceFieldsFilledReplacedAndKept) {
  const std::string pair = "<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>JO01aa";
  const std::string km = Km("FN31pr", "JO01aa");
  struct Case {
    std::string record;
    bool replace;
    std::string expected;
  };
  const Case cases[] = {
      // Empty (or blank) DISTANCE: filled where it is, without --replace.
      {pair + "<DISTANCE:0><EOR>\n", false, pair + Field("DISTANCE", km) + "<EOR>\n"},
      {pair + "<distance:2:N>  <EOR>\n", false, pair + "<distance:8:N>" + km + "<EOR>\n"},
      // One that holds a number is kept, unless --replace.
      {pair + "<DISTANCE:4>5000<EOR>\n", false, pair + "<DISTANCE:4>5000<EOR>\n"},
      // With --replace every DISTANCE field of the record.
      {pair + "<DISTANCE:4>5000 <CALL:2>G3<Distance:1>1<EOR>\n", true,
       pair + Field("DISTANCE", km) + " <CALL:2>G3" + Field("Distance", km) + "<EOR>\n"},
      // One empty and one with a number: the number stands.
      {pair + "<DISTANCE:0><DISTANCE:1>7<EOR>\n", false, pair + "<DISTANCE:0><DISTANCE:1>7<EOR>\n"},
      // A number is digits with at most one decimal point, blanks and line
      // ends around it; its length is not bounded as the values read are.
      {pair + "<DISTANCE:2>.5<EOR>\n", false, pair + "<DISTANCE:2>.5<EOR>\n"},
      {pair + "<DISTANCE:5:N>5000.<EOR>\n", false, pair + "<DISTANCE:5:N>5000.<EOR>\n"},
      {pair + "<DISTANCE:12>\t 5458.763\r\n<EOR>\n", false, pair + "<DISTANCE:12>\t 5458.763\r\n<EOR>\n"},
      {pair + Field("DISTANCE", std::string(99, '0') + "7") + "<EOR>", false,
       pair + Field("DISTANCE", std::string(99, '0') + "7") + "<EOR>"},
      // Anything else is filled in place as an empty one is: no digits, a
      // sign, an exponent, a blank or a second point inside, text after the
      // bound on values.
      {pair + "<DISTANCE:3>abc<EOR>\n", false, pair + Field("DISTANCE", km) + "<EOR>\n"},
      {pair + "<distance:2:N>-5<EOR>\n", false, pair + "<distance:8:N>" + km + "<EOR>\n"},
      {pair + "<DISTANCE:2>+5<EOR>\n", false, pair + Field("DISTANCE", km) + "<EOR>\n"},
      {pair + "<DISTANCE:3>1e3<EOR>\n", false, pair + Field("DISTANCE", km) + "<EOR>\n"},
      {pair + "<DISTANCE:5>5 000<EOR>\n", false, pair + Field("DISTANCE", km) + "<EOR>\n"},
      {pair + "<DISTANCE:1>.<EOR>\n", false, pair + Field("DISTANCE", km) + "<EOR>\n"},
      {pair + "<DISTANCE:5>1.2.3<EOR>\n", false, pair + Field("DISTANCE", km) + "<EOR>\n"},
      {pair + "<DISTANCE:5>5000\x01<EOR>\n", false, pair + Field("DISTANCE", km) + "<EOR>\n"},
      {pair + Field("DISTANCE", std::string(99, '0') + "x") + "<EOR>", false,
       pair + Field("DISTANCE", km) + "<EOR>"},
      // One with something else beside a number: the number stands; beside
      // an empty one: both are filled.
      {pair + "<DISTANCE:3>abc<DISTANCE:1>7<EOR>\n", false, pair + "<DISTANCE:3>abc<DISTANCE:1>7<EOR>\n"},
      {pair + "<DISTANCE:3>abc <DISTANCE:0><EOR>\n", false,
       pair + Field("DISTANCE", km) + " " + Field("DISTANCE", km) + "<EOR>\n"},
      // <EOR > with a blank, and a length-less tag between records and at
      // the end.
      {pair + "<EOR >\n<APP_X>\n" + pair + "<eor>\n<APP_LoTW_EOF>\n", false,
       pair + Field("DISTANCE", km) + " <EOR >\n<APP_X>\n" + pair + Field("distance", km) +
           " <eor>\n<APP_LoTW_EOF>\n"},
  };
  for (const Case& c : cases) {
    AdifSettings settings;
    settings.replace = c.replace;
    const Filled f = Fill(c.record, settings);
    ASSERT_TRUE(f.ok) << c.record << ": " << AdifFaultText(f.fault);
    EXPECT_EQ(f.out, c.expected);
  }
}

// A DISTANCE that holds no number counts as a distance written; only the
// one that holds a number is kept, and named with --verbose.
TEST(CalcAdif, ADistanceThatHoldsNoNumberIsWrittenAndCounted) {
  const std::string pair = "<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>JO01aa";
  const std::string log = "<CALL:2>G3" + pair + "<DISTANCE:3>abc<EOR>\n<CALL:2>G4" + pair +
                          "<DISTANCE:2>-5<EOR>\n<CALL:2>G5" + pair + "<DISTANCE:4>5000<EOR>\n";
  std::vector<std::string> skipped;
  AdifSettings settings;
  settings.skipped = [&](const std::string& line) { skipped.push_back(line); };
  const Filled f = Fill(log, settings);
  ASSERT_TRUE(f.ok) << AdifFaultText(f.fault);
  EXPECT_EQ(
      SummaryText(f.summary),
      "3 records read, 2 distances written, 1 skipped (1 with a DISTANCE already); best DX G3 in JO01aa "
      "at " +
          Km("FN31pr", "JO01aa") + " km");
  EXPECT_EQ(skipped, std::vector<std::string>{"record 3 (CALL G5, QSO_DATE , TIME_ON ): a DISTANCE already"});
}

TEST(CalcAdif, WhichSquaresCountAndTheWayTheSignalWent) {
  struct Case {
    std::string fields;
    std::string km;  // empty: skipped
    const char* reason;
  };
  const Case cases[] = {
      {"<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:2>JO", Km("FN31pr", "JO"), ""},
      {"<MY_GRIDSQUARE:2>fn<GRIDSQUARE:8>JO01aa55", Km("FN", "JO01aa55"), ""},
      {"<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>ZZ99zz", "", "GRIDSQUARE not a valid locator"},
      {"<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>SS00aa", "", "GRIDSQUARE not a valid locator"},
      {"<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>FN31yy", "", "GRIDSQUARE not a valid locator"},
      {"<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:7>FN31pr4", "", "GRIDSQUARE not a valid locator"},
      {"<MY_GRIDSQUARE:4>SA00<GRIDSQUARE:6>JO01aa", "", "MY_GRIDSQUARE not a valid locator"},
      {"<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>JO01aa<ANT_PATH:1>L", Km("FN31pr", "JO01aa", true), ""},
      {"<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>JO01aa<ant_path:1>l", Km("FN31pr", "JO01aa", true), ""},
      {"<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>JO01aa<ANT_PATH:1>G", Km("FN31pr", "JO01aa"), ""},
      {"<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>JO01aa<ANT_PATH:1>O", Km("FN31pr", "JO01aa"), ""},
      {"<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>JO01aa<ANT_PATH:1>S", Km("FN31pr", "JO01aa"), ""},
      {"<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>JO01aa<ANT_PATH:1>X", "", "ANT_PATH not S, L, G or O"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> skipped;
    AdifSettings settings;
    settings.skipped = [&](const std::string& line) { skipped.push_back(line); };
    const std::string record = "<CALL:2>G3<QSO_DATE:8>20261222<TIME_ON:4>1200" + c.fields + "<EOR>";
    const Filled f = Fill(record, settings);
    ASSERT_TRUE(f.ok) << c.fields;
    if (c.km.empty()) {
      EXPECT_EQ(f.out, record) << c.fields;
      ASSERT_EQ(skipped.size(), 1u) << c.fields;
      EXPECT_EQ(skipped[0], std::string("record 1 (CALL G3, QSO_DATE 20261222, TIME_ON 1200): ") + c.reason);
    } else {
      EXPECT_EQ(f.out, record.substr(0, record.size() - 5) + Field("DISTANCE", c.km) + " <EOR>") << c.fields;
      EXPECT_TRUE(skipped.empty()) << c.fields;
    }
  }
}

TEST(CalcAdif, TheSummaryCountsPathsAndNamesTheBestDx) {
  const std::string log =
      "<CALL:4>W1AW<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>FN42aa<EOR>"
      "<CALL:5>JA1XX<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:4>PM95<ANT_PATH:1>L<EOR>"
      "<CALL:5>VK2XX<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>QF56od<ANT_PATH:1>G<EOR>"
      "<CALL:4>G4XX<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>IO91wm<ANT_PATH:1>O<EOR>";
  const Filled f = Fill(log);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.summary.longPath, 1);
  EXPECT_EQ(f.summary.grayline, 1);
  EXPECT_EQ(f.summary.otherPath, 1);
  // The farthest station is VK2XX by the short path, though JA1XX's long
  // path is longer.
  EXPECT_EQ(
      SummaryText(f.summary),
      "4 records read, 4 distances written, 0 skipped; 1 on the long path; 1 grayline and 1 other path, "
      "given the short path; best DX VK2XX in QF56od at " +
          Km("FN31pr", "QF56od") + " km");
}

}  // namespace
