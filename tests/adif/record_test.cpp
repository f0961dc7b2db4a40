// A record as tavo-calc judges it: the values kept (the first field of a
// name, trimmed, bounded, only those asked for), the reason a record gets
// no distance in its order for each origin, the words of the reasons, and
// the bands.
#include <gtest/gtest.h>

#include <string>

#include "adif/bands.h"
#include "adif/record.h"

namespace {

TEST(AdifRecord, TheValuesKeptUnitByUnit) {
  const std::string log =
      "<PROGRAMID:4>TEST <CALL:3>HDR <EOH>\n"
      "<CALL:7> G3XY\r\n<call:2>G4<BAND:3>20M<MODE:2>CW<QSO_DATE:8>20261222"
      "<GRIDSQUARE:6>JO01aa<ANT_PATH:1>l<DISTANCE:4>5000<EOR>\n<APP_X>\n"
      "<GRIDSQUARE:70>" +
      std::string(70, 'A') + "<MY_GRIDSQUARE:66>FN31pr" + std::string(60, ' ') +
      "<DISTANCE:3>abc<DISTANCE:0><EOR>\n";
  AdifTextSource source(log);
  AdifReader reader(source);
  AdifRecord record;
  AdifFields fields;
  fields.band = fields.distance = true;  // no MODE, no QSO_DATE

  EXPECT_EQ(ReadAdifRecord(reader, fields, record), AdifToken::Eoh);
  EXPECT_EQ(record.call.text, "HDR");

  ASSERT_EQ(ReadAdifRecord(reader, fields, record), AdifToken::Eor);
  EXPECT_EQ(record.number, 1);
  EXPECT_EQ(record.call.text, "G3XY");  // the first CALL, trimmed at both ends
  EXPECT_EQ(record.band.text, "20M");
  EXPECT_TRUE(record.mode.Empty());
  EXPECT_TRUE(record.date.Empty());
  EXPECT_EQ(record.grid.text, "JO01aa");
  EXPECT_TRUE(record.grid.Locator());
  EXPECT_TRUE(record.myGrid.Empty());
  EXPECT_EQ(record.distanceFields, 1);
  EXPECT_TRUE(record.distanceNumber);
  EXPECT_EQ(log.substr(record.distances[0].start, record.distances[0].end - record.distances[0].start),
            "<DISTANCE:4>5000");
  EXPECT_EQ(log.substr(record.eorStart, 5), "<EOR>");

  // The values of the record before are gone; one past the bound is cut,
  // trailing blanks past it are not.
  ASSERT_EQ(ReadAdifRecord(reader, fields, record), AdifToken::Eor);
  EXPECT_EQ(record.number, 2);
  EXPECT_TRUE(record.call.Empty());
  EXPECT_TRUE(record.band.Empty());
  EXPECT_TRUE(record.antPath.Empty());
  EXPECT_TRUE(record.grid.cut);
  EXPECT_FALSE(record.grid.Empty());
  EXPECT_FALSE(record.grid.Locator());
  EXPECT_FALSE(record.myGrid.cut);
  EXPECT_TRUE(record.myGrid.Locator());
  EXPECT_EQ(record.distanceFields, 2);
  EXPECT_FALSE(record.distanceNumber);

  EXPECT_EQ(ReadAdifRecord(reader, fields, record), AdifToken::End);
  EXPECT_EQ(record.end, log.size());

  // Without AdifFields::distance the DISTANCE fields pass by.
  AdifTextSource again(log);
  AdifReader second(again);
  ReadAdifRecord(second, AdifFields(), record);
  ReadAdifRecord(second, AdifFields(), record);
  EXPECT_EQ(record.distanceFields, 0);
  EXPECT_FALSE(record.distanceNumber);
  EXPECT_TRUE(record.band.Empty());
}

TEST(AdifRecord, TheReasonInItsOrderForEachOrigin) {
  struct Case {
    const char* fields;
    AdifSkip record, home, elsewhere;  // by AdifFrom, a kept DISTANCE not kept
  };
  constexpr AdifSkip None = AdifSkip::None;
  const Case cases[] = {
      {"<MY_GRIDSQUARE:4>FN31<GRIDSQUARE:2>JO", None, None, None},
      {"<MY_GRIDSQUARE:4>FN31", AdifSkip::NoGrid, AdifSkip::NoGrid, AdifSkip::NoGrid},
      {"<MY_GRIDSQUARE:4>SA00<GRIDSQUARE:3>JO1", AdifSkip::BadGrid, AdifSkip::BadGrid, AdifSkip::BadGrid},
      {"<GRIDSQUARE:2>JO<ANT_PATH:1>X", AdifSkip::NoMyGrid, AdifSkip::BadPath, AdifSkip::BadPath},
      {"<MY_GRIDSQUARE:4>SA00<GRIDSQUARE:2>JO", AdifSkip::BadMyGrid, AdifSkip::BadMyGrid, None},
      {"<MY_GRIDSQUARE:2>FN<GRIDSQUARE:2>JO<ANT_PATH:2>LL", AdifSkip::BadPath, AdifSkip::BadPath,
       AdifSkip::BadPath},
  };
  AdifFields fields;
  fields.distance = true;
  for (const Case& c : cases) {
    const std::string log = std::string(c.fields) + "<DISTANCE:1>7<EOR>";
    AdifTextSource source(log);
    AdifReader reader(source);
    AdifRecord record;
    ASSERT_EQ(ReadAdifRecord(reader, fields, record), AdifToken::Eor) << c.fields;
    AdifPath path = AdifPath::Long;
    EXPECT_EQ(JudgeAdifRecord(record, false, AdifFrom::Record, path), c.record) << c.fields;
    EXPECT_EQ(JudgeAdifRecord(record, false, AdifFrom::RecordOrHome, path), c.home) << c.fields;
    EXPECT_EQ(JudgeAdifRecord(record, false, AdifFrom::Elsewhere, path), c.elsewhere) << c.fields;
    // A DISTANCE that holds a number comes first when it is kept.
    EXPECT_EQ(JudgeAdifRecord(record, true, AdifFrom::Elsewhere, path), AdifSkip::KeptDistance) << c.fields;
  }
  // ANT_PATH in either case, and its letter as a listing shows it.
  struct PathCase {
    const char* text;
    AdifPath path;
    const char* letter;
  };
  for (const PathCase& c : {PathCase{"", AdifPath::Short, "S"}, PathCase{"s", AdifPath::Short, "S"},
                            PathCase{"L", AdifPath::Long, "L"}, PathCase{"g", AdifPath::Grayline, "G"},
                            PathCase{"o", AdifPath::Other, "O"}}) {
    AdifPath path = AdifPath::Long;
    ASSERT_TRUE(ReadAdifPath(AdifValue{c.text, false}, path)) << c.text;
    EXPECT_EQ(path, c.path) << c.text;
    EXPECT_STREQ(AdifPathLetter(path), c.letter) << c.text;
  }
  AdifPath path = AdifPath::Short;
  EXPECT_FALSE(ReadAdifPath(AdifValue{"L", true}, path));  // cut: more than L was there
}

TEST(AdifRecord, ReasonsWordedOnceAndCountedInOrder) {
  AdifSkipCounts counts;
  EXPECT_EQ(AdifSkipCountsText(counts), "");
  for (const AdifSkip skip : {AdifSkip::BadPath, AdifSkip::NoGrid, AdifSkip::None, AdifSkip::NoGrid,
                              AdifSkip::BadGrid, AdifSkip::KeptDistance, AdifSkip::BadMyGrid}) {
    CountAdifSkip(counts, skip);
  }
  EXPECT_EQ(AdifSkipped(counts), 6);
  EXPECT_EQ(counts.noGrid, 2);
  EXPECT_EQ(
      AdifSkipCountsText(counts),
      "1 with a DISTANCE already, 2 without GRIDSQUARE, 1 with a GRIDSQUARE that is not a valid locator, "
      "1 with a MY_GRIDSQUARE that is not a valid locator, 1 with an ANT_PATH other than S, L, G or O");
  EXPECT_STREQ(AdifSkipReason(AdifSkip::NoMyGrid), "no MY_GRIDSQUARE");
  EXPECT_STREQ(AdifSkipReason(AdifSkip::None), "");
}

TEST(AdifBands, InTheOrderOfTheSpectrumInAnyCase) {
  EXPECT_EQ(AdifBandIndex("2190M"), 0u);
  EXPECT_EQ(AdifBandIndex("submm"), AdifBands - 1);
  EXPECT_LT(AdifBandIndex("40m"), AdifBandIndex("20m"));
  EXPECT_LT(AdifBandIndex("1.25m"), AdifBandIndex("70CM"));
  EXPECT_EQ(AdifBandName(AdifBandIndex("70CM")), "70cm");
  EXPECT_EQ(AdifBandIndex("20"), AdifOtherBand);
  EXPECT_EQ(AdifBandIndex("20mm"), AdifOtherBand);
  EXPECT_EQ(AdifBandIndex(""), AdifNoBand);
  EXPECT_EQ(AdifBandName(AdifOtherBand), "other");
  EXPECT_EQ(AdifBandName(AdifNoBand), "none");
}

}  // namespace
