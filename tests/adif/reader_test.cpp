// The streaming reader: the tokens of a log, the same whatever the size of
// its buffer (a tag, a field or a text cut anywhere by a block boundary),
// the malformed logs it refuses and where (token by token and by Skim), the length-less tags it lets
// pass between records, and a rewind to a record's start.
#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "adif/reader.h"

namespace {

// Every token of the log as text, the data of every field read whole:
// "F<CALL:4>=Q1QQ", "R<EOR>", "H<EOH>", "O<APP_EOF>", "END", "FAULT r,o:what".
std::vector<std::string> Tokens(const std::string& log, std::size_t bufferBytes) {
  AdifTextSource source(log);
  AdifReader reader(source, bufferBytes);
  std::vector<std::string> tokens;
  for (;;) {
    const AdifToken token = reader.Next();
    switch (token) {
      case AdifToken::Field: {
        std::string value;
        bool truncated = false;
        reader.ReadData(value, 1 << 20, truncated);
        tokens.push_back("F" + std::string(reader.Tag().text) + "=" + value);
        break;
      }
      case AdifToken::Eor:
        tokens.push_back("R" + std::string(reader.Tag().text));
        break;
      case AdifToken::Eoh:
        tokens.push_back("H" + std::string(reader.Tag().text));
        break;
      case AdifToken::Other:
        tokens.push_back("O" + std::string(reader.Tag().text));
        break;
      case AdifToken::End:
        tokens.push_back("END");
        return tokens;
      case AdifToken::Fault: {
        const AdifFault& f = reader.Fault();
        tokens.push_back("FAULT " + std::to_string(f.record) + "," + std::to_string(f.offset) + ":" + f.what);
        return tokens;
      }
    }
  }
}

TEST(AdifReader, TokensOfAWellFormedLog) {
  const std::string log =
      "Exported\r\n<ADIF_VER:5>3.1.4 <EOH>\r\n"
      "<CALL:4>Q1QQ <COMMENT:9:S>a<b>c\r\nd! <EOR>\r\n"
      "<call:2>G3<Distance:0><eor >\n"
      "<APP_LoTW_EOF>\n";
  const std::vector<std::string> expected = {"F<ADIF_VER:5>=3.1.4",
                                             "H<EOH>",
                                             "F<CALL:4>=Q1QQ",
                                             "F<COMMENT:9:S>=a<b>c\r\nd!",
                                             "R<EOR>",
                                             "F<call:2>=G3",
                                             "F<Distance:0>=",
                                             "R<eor >",
                                             "O<APP_LoTW_EOF>",
                                             "END"};
  for (std::size_t buffer : std::initializer_list<std::size_t>{1, 2, 3, 5, 7, 16, 1 << 16}) {
    EXPECT_EQ(Tokens(log, buffer), expected) << "buffer " << buffer;
  }
}

TEST(AdifReader, MalformedLogsAndWhere) {
  struct Case {
    std::string log;
    const char* fault;  // record,offset:what
  };
  const Case cases[] = {
      {"<CALL:4>Q1QQ<EOR><CALL:x>Q1QQ<EOR>", "2,17:a bad length: not a number"},
      {"<CALL:>Q1QQ<EOR>", "1,0:a bad length: no digits"},
      {"<CALL:4>Q1QQ<EOR><CALL:99>Q1QQ<EOR>", "2,17:a field cut off by the end of the file"},
      {"<CALL:4>Q1QQ<EOR><CALL:99999999999999999999999>Q1QQ<EOR>",
       "2,17:a field cut off by the end of the file"},
      // Lengths past 2^64, which would wrap round to 4, 0 and 2 in 64 bits,
      // and the first one beyond the bound the reader takes, 2^62.
      {"<CALL:4>Q1QQ<EOR><CALL:18446744073709551620>Q1QQ<EOR>",
       "2,17:a field cut off by the end of the file"},
      {"<CALL:4>Q1QQ<EOR><CALL:18446744073709551616:S>Q1QQ<EOR>",
       "2,17:a field cut off by the end of the file"},
      {"<CALL:4>Q1QQ<EOR><CALL:36893488147419103234>Q1QQ<EOR>",
       "2,17:a field cut off by the end of the file"},
      {"<CALL:4>Q1QQ<EOR><CALL:4611686018427387905>Q1QQ<EOR>", "2,17:a field cut off by the end of the file"},
      {"<CALL:4>Q1QQ<EOR><CALL:4>W1", "2,17:a field cut off by the end of the file"},
      {"<CALL:4>Q1QQ<EOR><CALL:4>Q1QQ<EOR", "2,29:a tag never closed"},
      {"<CALL:4>Q1QQ<EOR><CALL:4<GRIDSQUARE:4>FN31<EOR>", "2,17:a tag never closed"},
      {"<CALL:4>Q1QQ<EOR><CALL:4>Q1QQ", "2,17:a record without <EOR> at the end of the file"},
      {"<CALL:4>Q1QQ<EOR><EOH>", "2,17:an <EOH> after the first record"},
      // A length-less tag inside a record, after its first field.
      {"<CALL:4>Q1QQ<XYZ><EOR>", "1,12:a tag without a length"},
      {"<:4>Q1QQ<EOR>", "1,0:a tag without a name"},
      {"<CALL:4>Q1QQ<EOR><>", "2,17:a tag without a name"},
      {"header text <ADIF_VER:5>3.1<EOH>", "0,12:a header without <EOH> at the end of the file"},
      {"header text <PROGRAMID:4", "0,12:a tag never closed"},
      {"<CALL:4>Q1QQ<EOR><" + std::string(MaxAdifTagBytes, 'A') + ":1>x<EOR>",
       "2,17:a tag longer than 4096 bytes"},
  };
  // Skim, the check's reading, must stop at the same fault, also where its
  // run of plain records (a field cut off, a tag never closed after them)
  // takes it up to the fault.
  const std::string records =
      "<CALL:4>Q1QQ <GRIDSQUARE:4>FN31 <EOR>\n<call:4>Q2QQ <gridsquare:6>FN31pr <eor>\n";
  const std::string cut = records + "<CALL:4>Q3QQ <COMMENT:99>abc";
  const std::string cutFault =
      "3," + std::to_string(cut.find("<COMMENT")) + ":a field cut off by the end of the file";
  const std::string open = records + records + "<CALL:4>Q3QQ <COMMENT:3 <EOR>";
  const std::string openFault = "5," + std::to_string(open.find("<COMMENT")) + ":a tag never closed";
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back({cut, cutFault.c_str()});
  all.push_back({open, openFault.c_str()});
  for (const Case& c : all) {
    for (std::size_t buffer : std::initializer_list<std::size_t>{1, 3, 1 << 16}) {
      const std::vector<std::string> tokens = Tokens(c.log, buffer);
      EXPECT_EQ(tokens.back(), std::string("FAULT ") + c.fault) << c.log << " buffer " << buffer;
      AdifTextSource source(c.log);
      AdifReader reader(source, buffer);
      EXPECT_EQ(reader.Skim(), AdifToken::Fault) << c.log << " buffer " << buffer;
      const AdifFault& f = reader.Fault();
      EXPECT_EQ(std::to_string(f.record) + "," + std::to_string(f.offset) + ":" + f.what, c.fault)
          << c.log << " buffer " << buffer;
    }
  }
  // The longest tag that is taken, and a length of many digits whose value
  // is small.
  const std::string name(MaxAdifTagBytes - 4, 'A');
  EXPECT_EQ(Tokens("<" + name + ":1>x<EOR>", 7).back(), "END");
  EXPECT_EQ(Tokens("<CALL:" + std::string(40, '0') + "4>Q1QQ<EOR>", 7),
            (std::vector<std::string>{"F<CALL:" + std::string(40, '0') + "4>=Q1QQ", "R<EOR>", "END"}));
}

TEST(AdifReader, LengthlessTagsPassOnlyBetweenRecords) {
  struct Case {
    const char* log;
    bool ok;
  };
  const Case cases[] = {
      {"<EOH>\n<APP_LoTW_EOF>\n", true},
      {"<CALL:2>G3<EOR>\n<APP_LoTW_EOF>\n", true},
      {"<CALL:2>G3<EOR><X><CALL:2>G4<EOR>", true},
      {"text <X> <EOH><CALL:2>G3<EOR>", true},
      {"<CALL:2>G3<X><EOR>", false},
      {"<CALL:2>G3<EOR><CALL:2>G4<APP_LoTW_EOF>", false},
      {"<ADIF_VER:1>3<X><EOH>", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.log, 4).back() == "END", c.ok) << c.log;
}

// A log has an <EOH>, an <EOR> or a field; without any (no bytes, text
// alone, length-less tags alone as in an ADX file's XML) it is no ADIF log,
// a fault of the whole log, by Next and by Skim alike.
TEST(AdifReader, ALogHasAHeaderOrARecord) {
  struct Case {
    std::string log;
    bool ok;
  };
  const Case cases[] = {
      {"", false},
      {"just text, no tags\r\n", false},
      {std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0>\xff\xfe",
                   14),
       false},
      {"<?xml version=\"1.0\"?>\n<ADX><HEADER><ADIF_VER>3.1.4</ADIF_VER></HEADER>"
       "<RECORDS><RECORD><CALL>Q1QQ</CALL></RECORD></RECORDS></ADX>\n",
       false},
      {"<APP_LoTW_EOF>\n", false},
      {"header text <EOH>", true},
      {"<eoh >\n", true},
      {"<EOR>", true},
      {"text <X> <CALL:2>G3<EOR> <Y>", true},
  };
  for (const Case& c : cases) {
    for (std::size_t buffer : std::initializer_list<std::size_t>{1, 3, 1 << 16}) {
      const std::string end = c.ok ? "END" : "FAULT 0,0:no ADIF header or record found";
      EXPECT_EQ(Tokens(c.log, buffer).back(), end) << c.log << " buffer " << buffer;
      AdifTextSource source(c.log);
      AdifReader reader(source, buffer);
      EXPECT_EQ(reader.Skim(), c.ok ? AdifToken::End : AdifToken::Fault) << c.log << " buffer " << buffer;
      if (!c.ok) {
        EXPECT_EQ(AdifFaultText(reader.Fault()), "no ADIF header or record found") << c.log;
      }
    }
  }
}

TEST(AdifReader, DataIsBoundedAndTrimmedAtTheFront) {
  struct Case {
    const char* log;
    std::size_t cap;
    const char* value;
    bool truncated;
  };
  const Case cases[] = {
      {"<G:8>  FN31pr<EOR>", 16, "FN31pr", false}, {"<G:8>\tFN31pr <EOR>", 16, "FN31pr ", false},
      {"<G:9>FN31pr   <EOR>", 6, "FN31pr", false}, {"<G:9>FN31pr\r\n <EOR>", 6, "FN31pr", false},
      {"<G:9>FN31pr x <EOR>", 6, "FN31pr", true},  {"<G:0><EOR>", 6, "", false},
  };
  for (const Case& c : cases) {
    const std::string log = c.log;
    AdifTextSource source(log);
    AdifReader reader(source, 2);
    ASSERT_EQ(reader.Next(), AdifToken::Field) << c.log;
    std::string value = "stale";
    bool truncated = !c.truncated;
    ASSERT_TRUE(reader.ReadData(value, c.cap, truncated));
    EXPECT_EQ(value, c.value) << c.log;
    EXPECT_EQ(truncated, c.truncated) << c.log;
    EXPECT_EQ(reader.Next(), AdifToken::Eor) << c.log;
  }
}

// Everything that passes by reaches the echo sink, tags as the caller puts
// them: the log comes back whole.
class Collect : public AdifSink {
 public:
  void Put(std::string_view bytes) override { text += bytes; }
  std::string text;
};

TEST(AdifReader, EchoAndRewindGiveTheLogBack) {
  const std::string log = "head <EOH>\n<CALL:4>Q1QQ <RST:2>59<EOR>\n<CALL:2>G3 <EOR>\n<APP_X>\ntail\n";
  for (std::size_t buffer : std::initializer_list<std::size_t>{1, 4, 1 << 16}) {
    AdifTextSource source(log);
    AdifReader reader(source, buffer);
    Collect out;
    reader.SetEcho(&out);
    // Each unit read once for nothing, then rewound and echoed.
    for (;;) {
      const AdifReader::Mark mark = reader.Here();
      reader.SetEcho(nullptr);
      AdifToken token;
      do token = reader.Next();
      while (token == AdifToken::Field || token == AdifToken::Other);
      ASSERT_NE(token, AdifToken::Fault);
      const long recordAfter = reader.Record();
      reader.Rewind(mark);
      reader.SetEcho(&out);
      AdifToken again;
      do {
        again = reader.Next();
        if (again != AdifToken::End) out.Put(reader.Tag().text);
      } while (again == AdifToken::Field || again == AdifToken::Other);
      EXPECT_EQ(again, token);
      EXPECT_EQ(reader.Record(), recordAfter);
      if (token == AdifToken::End) break;
    }
    EXPECT_EQ(out.text, log) << "buffer " << buffer;
  }
}

}  // namespace
