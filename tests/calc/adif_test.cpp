// ADIF logs: round trips whose only change is DISTANCE, records that keep
// theirs or have no usable grids, and malformed logs that give no output.
#include <gtest/gtest.h>

#include <string>

#include "calc/adif.h"
#include "calc/point.h"

namespace {

struct Filled {
  bool ok;
  std::string out;
  AdifSummary summary;
  AdifFault fault;
};

// Seeds the output with "stale" before calling FillDistances, so a failing call that left its
// output untouched would show up where the malformed logs expect an empty string. The settings are
// copied but their home is a pointer, so the point behind it has to outlive this call.
Filled Fill(const std::string& log, AdifSettings settings = {}) {
  Filled f;
  f.out = "stale";
  f.ok = FillDistances(log, settings, f.out, f.summary, f.fault);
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
  // The COMMENT's 9 bytes are a<b>c, CR, LF, d and !, so <b> must be passed over as data, not read
  // as a tag. The third GRIDSQUARE counts its leading blank in the 7 and still has to work as a
  // locator.
  const Filled f = Fill(log);
  ASSERT_TRUE(f.ok) << AdifFaultText(f.fault);
  // A new field goes directly before the record's <EOR> with one blank after it, and its length is
  // that of the text: 8 for 5458.763, 9 for 16101.257. The name is lower case only in the record
  // whose tags are all lower case; the mixed-case one gets capitals.
  EXPECT_EQ(f.out,
            Header +
                "<CALL:4>Q1QQ <MY_GRIDSQUARE:6>FN31pr <GRIDSQUARE:6>JO01aa <COMMENT:9:S>a<b>c\r\nd! "
                "<DISTANCE:8>5458.763 <EOR>\r\n"
                "<call:4>DL1X <my_gridsquare:4>fn31 <gridsquare:8>jo62qm55<distance:8>6279.428 <eor>\n"
                "<Call:2>G3<Gridsquare:7> QF56od <My_Gridsquare:6>FN31PR<DISTANCE:9>16101.257 <Eor>\n");
  EXPECT_EQ(f.summary.records, 3);
  EXPECT_EQ(f.summary.written, 3);
  EXPECT_EQ(SummaryText(f.summary), "3 records read, 3 distances written, 0 skipped");
}

// Having nothing to compute is success, not a fault: the call returns true and copies the log,
// even when it is empty, has no tags or ends in text after the last <EOR>.
TEST(CalcAdif, ALogWithNothingToDoComesBackUnchanged) {
  const std::string logs[] = {
      "",
      "just text, no records\n",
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
  // The 6 skipped are the 7 records less the 1 written, and equal the sum of the reasons, 1 + 2 +
  // 1 + 1 + 1. A reason that never occurred, such as a bad ANT_PATH, is left out of the text.
  EXPECT_EQ(SummaryText(f.summary),
            "7 records read, 1 distance written, 6 skipped (1 with a DISTANCE already, 2 without GRIDSQUARE, "
            "1 with a GRIDSQUARE that is not a valid locator, 1 without MY_GRIDSQUARE, "
            "1 with a MY_GRIDSQUARE that is not a valid locator)");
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
  // A replaced field keeps its place, the case of its name and what follows the length, be it :N
  // or a bare colon; only the length and value change, and no blank is added. The third record has
  // no DISTANCE, so one is inserted, and its own MY_GRIDSQUARE wins over home: 17003.949, not
  // 5458.763.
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
  // The leading good record is 8 + 4 + 5 = 17 bytes, so a fault in the next record's first tag is
  // at 17 and one in its <EOR at 17 + 12 = 29. Record 0 means the header. The 23-digit length
  // exceeds 64 bits and must count as a field cut off, not wrap round to a small number.
  const Case cases[] = {
      {"<CALL:4>Q1QQ<EOR><CALL:x>Q1QQ<EOR>", 2, 17, "a bad length"},
      {"<CALL:>Q1QQ<EOR>", 1, 0, "a bad length: no digits"},
      {"<CALL:4>Q1QQ<EOR><CALL:99>Q1QQ<EOR>", 2, 17, "a field cut off by the end of the file"},
      {"<CALL:4>Q1QQ<EOR><CALL:99999999999999999999999>Q1QQ<EOR>", 2, 17, "a field cut off"},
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
    // Empty even where a complete record came before the fault, so a caller never gets part of a
    // log.
    EXPECT_EQ(f.out, "") << c.log;
    EXPECT_EQ(f.fault.record, c.record) << c.log;
    EXPECT_EQ(f.fault.offset, c.offset) << c.log;
    // Matched as a substring, so the table can give just the telling part of a message.
    EXPECT_NE(f.fault.what.find(c.what), std::string::npos) << c.log << ": " << f.fault.what;
  }
  AdifFault fault{2, 17, "a bad length: not a number"};
  EXPECT_EQ(AdifFaultText(fault), "record 2, byte offset 17: a bad length: not a number");
  fault.record = 0;
  EXPECT_EQ(AdifFaultText(fault), "in the header, byte offset 17: a bad length: not a number");
}

}  // namespace
