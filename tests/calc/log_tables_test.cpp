// tavo-calc --adif --tsv and --adif --stats: the listing of a log's
// records and its table by band, each record judged as the fill judges it.
#include <gtest/gtest.h>

#include <string>

#include "calc/log_list.h"
#include "calc/log_stats.h"
#include "calc/point.h"

namespace {

class Text : public AdifSink {
 public:
  void Put(std::string_view bytes) override { text += bytes; }
  std::string text;
};

TEST(CalcAdif, ListingAndTableByBand) {
  const std::string log =
      "<EOH><CALL:4>W1AW<QSO_DATE:8>20261222<TIME_ON:4>1200<BAND:3>20m<MODE:3>FT8"
      "<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>JO01aa<DISTANCE:1>1<EOR>\n"
      "<CALL:5>JA1XX<QSO_DATE:8>20261222<TIME_ON:4>1300<BAND:3>20M<MODE:2>CW"
      "<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:4>JO01<ANT_PATH:1>L<EOR>\n"
      "<CALL:7>G3\tX\r\nY<BAND:3>40m<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:6>FN31yy<EOR>\n"
      "<CALL:2>K1<MY_GRIDSQUARE:6>FN31pr<GRIDSQUARE:2>JO<EOR>\n";
  AdifTextSource source(log);
  Text out;
  AdifSummary summary;
  AdifFault fault;
  bool readFailed = false;
  ASSERT_TRUE(ListAdif(source, AdifSettings(), true, out, summary, fault, readFailed));
  CalcPoint from, to, to4, to2;
  std::string why;
  ParsePoint("FN31pr", from, why);
  ParsePoint("JO01aa", to, why);
  ParsePoint("JO01", to4, why);
  ParsePoint("JO", to2, why);
  CalcLine a, b, bShort, c;
  ComputeLine(from, to, false, a);
  ComputeLine(from, to4, false, b, true);
  ComputeLine(from, to4, false, bShort);
  ComputeLine(from, to2, false, c);
  auto numbers = [](const CalcLine& l) {
    return FormatDistance(l.km) + "\t" + FormatDistance(l.miles) + "\t" + FormatBearing(l.forward) + "\t" +
           FormatBearing(l.reverse);
  };
  EXPECT_EQ(out.text, std::string(AdifListHeader) + "\n" +
                          "W1AW\t20261222\t1200\t20m\tFT8\tFN31pr\tJO01aa\tS\t" + numbers(a) + "\t\n" +
                          "JA1XX\t20261222\t1300\t20M\tCW\tFN31pr\tJO01\tL\t" + numbers(b) + "\t\n" +
                          "G3 X  Y\t\t\t40m\t\tFN31pr\tFN31yy\t\t\t\t\t\tGRIDSQUARE not a valid locator\n" +
                          "K1\t\t\t\t\tFN31pr\tJO\tS\t" + numbers(c) + "\t\n");
  EXPECT_EQ(summary.records, 4);

  AdifTextSource again(log);
  Text table;
  ASSERT_TRUE(AdifStats(again, AdifSettings(), true, table, summary, fault, readFailed));
  // 20m: JO01 is one square worked twice; the best DX by the station's
  // distance, the short path also for JA1XX.  A 2-character locator, or one
  // that is not valid, is no square.  The order is the spectrum's.
  const bool first = a.km > bShort.km;
  const std::string best = FormatDistance(first ? a.km : bShort.km) + (first ? "\tW1AW" : "\tJA1XX");
  EXPECT_EQ(table.text, std::string(AdifStatsHeader) + "\n" + "40m\t1\t0\t0\t\t\n" + "20m\t2\t2\t1\t" + best +
                            "\n" + "none\t1\t1\t0\t" + FormatDistance(c.km) + "\tK1\n");
}

}  // namespace
