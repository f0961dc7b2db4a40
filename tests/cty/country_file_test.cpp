// The country file read: cty.dat's entities, prefixes, calls and
// overrides, its faults with their lines, cty.csv's DXCC numbers, and the
// files as LoadCountryFile finds them on disk.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cty/call_lookup.h"
#include "cty/country_file.h"
#include "cty/load.h"
#include "tests/support/cty_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

CountryFile Parsed(const std::string& text) {
  CountryFile file;
  CtyFault fault;
  EXPECT_TRUE(ParseCountryFile(text, file, fault)) << "line " << fault.line << ": " << fault.what;
  return file;
}

TEST(CountryFile, EntitiesWithTheirSensesTurned) {
  const CountryFile file = Parsed(CtyFixture);
  ASSERT_EQ(file.entities.size(), 12u);
  const CtyEntity& alpha = file.entities[0];
  EXPECT_EQ(alpha.name, "Alpha States");
  EXPECT_EQ(alpha.prefix, "K");
  EXPECT_EQ(alpha.cqZone, 5);
  EXPECT_EQ(alpha.ituZone, 8);
  EXPECT_EQ(alpha.continent, Continent::NA);
  EXPECT_EQ(alpha.lat, 40);
  // West-positive in the file, east-positive here; and the UTC offset of
  // 5.0 west is UTC-5.
  EXPECT_EQ(alpha.lon, -75);
  EXPECT_EQ(alpha.utcOffset, -5);
  EXPECT_EQ(file.entities[2].lon, 10);  // Gamma: -10.00 in the file
  EXPECT_EQ(file.entities[2].utcOffset, 1);
  // A longitude or offset of 0 is +0: no "-0" anywhere downstream.
  EXPECT_FALSE(std::signbit(file.entities[5].utcOffset));
  EXPECT_EQ(file.entities[6].prefix, "*GM/s");
  EXPECT_TRUE(file.entities[6].awardsOnly);
  EXPECT_FALSE(file.entities[5].awardsOnly);
  EXPECT_EQ(file.prefixes.count, 22u);
  EXPECT_EQ(file.calls.count, 6u);  // GM4DUP and AA2TT once each
  EXPECT_EQ(file.version, "");
  EXPECT_FALSE(file.dxccNumbers);
}

TEST(CountryFile, LayoutOfTheTextIsFree) {
  // Tabs, CR LF, blank lines, an entry list on the entity's own line and
  // lower-case letters in calls all read as the published layout does.
  const CountryFile file = Parsed(
      "\r\n\tOne:\t1:\t2:\tEU:\t1.5:\t-2.25:\t-1.0:\tO1:\r\n  o1 , =o1abc(3) ;\r\n\r\n"
      "Two: 3: 4: SA: -1: 2: 3: T2:  \n T2;");
  ASSERT_EQ(file.entities.size(), 2u);
  EXPECT_EQ(file.entities[0].lon, 2.25L);
  EXPECT_EQ(file.entities[1].lat, -1);
  EXPECT_NE(FindCtyKey(file.prefixes, "O1"), nullptr);
  const CtyTable::Slot* call = FindCtyKey(file.calls, "O1ABC");
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(file.entries[call->entry].cqZone, 3);
}

TEST(CountryFile, EveryOverrideIsKept) {
  const CountryFile file = Parsed(
      "A: 1: 2: EU: 10: 20: 1: A:\n"
      "  A~-5.5~{AF}<-12.5/-100.25>[70](33),=A1B;\n");
  const CtyTable::Slot* slot = FindCtyKey(file.prefixes, "A");
  ASSERT_NE(slot, nullptr);
  const CtyEntry& e = file.entries[slot->entry];
  EXPECT_EQ(e.cqZone, 33);
  EXPECT_EQ(e.ituZone, 70);
  EXPECT_EQ(e.continent, Continent::AF);
  EXPECT_TRUE(e.hasUtcOffset);
  EXPECT_EQ(e.utcOffset, 5.5);
  ASSERT_EQ(e.point, 0);
  EXPECT_EQ(file.points[0].lat, -12.5L);
  EXPECT_EQ(file.points[0].lon, 100.25L);
  const CtyEntry& plain = file.entries[FindCtyKey(file.calls, "A1B")->entry];
  EXPECT_EQ(plain.cqZone, 0);
  EXPECT_EQ(plain.point, -1);
  EXPECT_FALSE(plain.hasUtcOffset);
}

TEST(CountryFile, VersionFromItsExactCall) {
  const CountryFile file = Parsed("A: 1: 2: EU: 10: 20: 1: A:\n  A,=VER2023050,=VER20230502,=VER20240101;\n");
  EXPECT_EQ(file.version, "VER20230502");
}

// Each fault refuses the whole file, said at its line.
TEST(CountryFile, FaultsAreRefusedWithTheirLine) {
  const std::string good = "Good: 1: 2: EU: 10: 20: 1: G:\n  G;\n";  // lines 1 and 2
  struct Case {
    std::string text;
    int line;
    const char* what;
  };
  const Case cases[] = {
      {"", 1, "no entity"},
      {"  \n\n", 3, "no entity"},
      {"Seven: 1: 2: EU: 10: 20: 1\n  G;\n", 1, "eight fields"},
      {good + "Bad: 0: 2: EU: 10: 20: 1: B:\n  B;\n", 3, "CQ zone"},
      {good + "Bad: 41: 2: EU: 10: 20: 1: B:\n  B;\n", 3, "CQ zone"},
      {good + "Bad: x: 2: EU: 10: 20: 1: B:\n  B;\n", 3, "CQ zone"},
      {good + "Bad: 1: 91: EU: 10: 20: 1: B:\n  B;\n", 3, "ITU zone"},
      {good + "Bad: 1: 2: XX: 10: 20: 1: B:\n  B;\n", 3, "continent"},
      {good + "Bad: 1: 2: EU: 90.01: 20: 1: B:\n  B;\n", 3, "latitude"},
      {good + "Bad: 1: 2: EU: 10: -180.5: 1: B:\n  B;\n", 3, "longitude"},
      {good + "Bad: 1: 2: EU: 10: 1.2.3: 1: B:\n  B;\n", 3, "longitude"},
      {good + "Bad: 1: 2: EU: 10: 20: 25: B:\n  B;\n", 3, "UTC offset"},
      {good + ": 1: 2: EU: 10: 20: 1: B:\n  B;\n", 3, "no name"},
      {good + "B\x1b[2Jad: 1: 2: EU: 10: 20: 1: B:\n  B;\n", 3, "control character"},
      {good + "Bad: 1: 2: EU: 10: 20: 1: B#:\n  B;\n", 3, "primary prefix"},
      {good + "Bad: 1: 2: EU: 10: 20: 1: *:\n  B;\n", 3, "primary prefix"},
      {good + "Bad: 1: 2: EU: 10: 20: 1: B: extra\n  B;\n", 3, "after the primary prefix"},
      // The list's faults.
      {good + "Open: 1: 2: EU: 10: 20: 1: O:\n  O,\n  P\n", 3, "does not end with ';'"},
      {good + "Empty: 1: 2: EU: 10: 20: 1: E:\n  ;\n", 4, "empty prefix or call"},
      {good + "Empty: 1: 2: EU: 10: 20: 1: E:\n  E,,F;\n", 4, "empty prefix or call"},
      {good + "Empty: 1: 2: EU: 10: 20: 1: E:\n  E,\n  =;\n", 5, "empty call"},
      {good + "Chars: 1: 2: EU: 10: 20: 1: C:\n  C,\n  C-1;\n", 5, "followed by ','"},
      {good + "Gap: 1: 2: EU: 10: 20: 1: C:\n  C D;\n", 4, "followed by ','"},
      // A list whose ';' is missing runs into the next entity: said where
      // the list's last entry is.
      {good + "Run: 1: 2: EU: 10: 20: 1: R:\n  R,\n  S\nNext: 1: 2: EU: 10: 20: 1: N:\n  N;\n", 5,
       "followed by ','"},
      {good + "Over: 1: 2: EU: 10: 20: 1: O:\n  O(5;\n", 4, "not closed by ')'"},
      {good + "Over: 1: 2: EU: 10: 20: 1: O:\n  O<1/2\n  >;\n", 4, "not closed by '>'"},
      {good + "Over: 1: 2: EU: 10: 20: 1: O:\n  O(41);\n", 4, "(CQ zone)"},
      {good + "Over: 1: 2: EU: 10: 20: 1: O:\n  O[0];\n", 4, "[ITU zone]"},
      {good + "Over: 1: 2: EU: 10: 20: 1: O:\n  O<91/0>;\n", 4, "<latitude/longitude>"},
      {good + "Over: 1: 2: EU: 10: 20: 1: O:\n  O<10>;\n", 4, "<latitude/longitude>"},
      {good + "Over: 1: 2: EU: 10: 20: 1: O:\n  O{EA};\n", 4, "{continent}"},
      {good + "Over: 1: 2: EU: 10: 20: 1: O:\n  O~x~;\n", 4, "~UTC offset~"},
      {good + "Over: 1: 2: EU: 10: 20: 1: O:\n  O(5)(6);\n", 4, "given twice"},
      {good + "Long: 1: 2: EU: 10: 20: 1: L:\n  =" + std::string(65, 'L') + ";\n", 4, "longer than 64"},
  };
  for (const Case& c : cases) {
    CountryFile file;
    CtyFault fault;
    EXPECT_FALSE(ParseCountryFile(c.text, file, fault)) << c.text;
    EXPECT_EQ(fault.line, c.line) << c.text << "\n" << fault.what;
    EXPECT_NE(fault.what.find(c.what), std::string::npos) << c.text << "\n" << fault.what;
    EXPECT_TRUE(file.entities.empty()) << c.text;
  }
}

TEST(CountryFile, DxccNumbersFromTheCsv) {
  CountryFile file = Parsed(CtyFixture);
  CtyFault fault;
  // A row for a prefix cty.dat lacks is passed over; CR LF and blank lines
  // are read.
  const std::string csv = std::string(CtyFixtureCsv) + "\r\nZZ,Nowhere,999,EU,1,1,0,0,0,ZZ;\r\n";
  ASSERT_TRUE(ParseDxccNumbers(csv, file, fault)) << fault.what;
  EXPECT_TRUE(file.dxccNumbers);
  EXPECT_EQ(file.entities[0].dxcc, 901);
  // The part carries the number of the entity it is a part of, as cty.csv
  // gives it.
  EXPECT_EQ(file.entities[5].dxcc, 906);
  EXPECT_EQ(file.entities[6].dxcc, 906);
  EXPECT_EQ(file.entities[11].dxcc, 0);  // Vee Two East has no row

  const struct {
    std::string csv;
    int line;
    const char* what;
  } faults[] = {
      {"K,Alpha States,901,NA,5,8,40.00,75.00,5.0\n", 1, "ten fields"},
      {"\nK,Alpha, States,901,NA,5,8,40.00,75.00,5.0,K;\n", 2, "ten fields"},
      {"K,Alpha States,x,NA,5,8,40.00,75.00,5.0,K;\n", 1, "DXCC number"},
      {"K,Alpha States,1000,NA,5,8,40.00,75.00,5.0,K;\n", 1, "DXCC number"},
      {"K,Alpha States,-1,NA,5,8,40.00,75.00,5.0,K;\n", 1, "DXCC number"},
  };
  for (const auto& f : faults) {
    CountryFile numbered = Parsed(CtyFixture);
    EXPECT_FALSE(ParseDxccNumbers(f.csv, numbered, fault)) << f.csv;
    EXPECT_EQ(fault.line, f.line) << f.csv;
    EXPECT_NE(fault.what.find(f.what), std::string::npos) << fault.what;
    EXPECT_EQ(numbered.entities[0].dxcc, 0) << "a refused cty.csv gives no number";
  }
}

TEST(CountryFile, LoadedFromDiskWithTheCsvBeside) {
  TempDir dir("tavo-cty");
  ASSERT_TRUE(dir.Made());
  EXPECT_EQ(DxccFileBeside("/usr/share/hamradio-files/cty.dat"), "/usr/share/hamradio-files/cty.csv");
  EXPECT_EQ(DxccFileBeside("/tmp/my-cty.txt"), "");

  const std::string path = WriteCtyFixture(dir.Path());
  CountryFile file;
  std::string message;
  ASSERT_EQ(LoadCountryFile(path, file, message), CtyLoad::Loaded) << message;
  EXPECT_EQ(file.entities[1].dxcc, 902);

  // Without cty.csv: no numbers, and no fault.
  std::filesystem::remove(dir.Path() / "cty.csv");
  ASSERT_EQ(LoadCountryFile(path, file, message), CtyLoad::Loaded) << message;
  EXPECT_EQ(file.entities[1].dxcc, 0);
  EXPECT_FALSE(file.dxccNumbers);

  // A malformed cty.csv refuses the whole: its line is said.
  WriteFile(dir.Path() / "cty.csv", std::string(CtyFixtureCsv) + "oops\n");
  EXPECT_EQ(LoadCountryFile(path, file, message), CtyLoad::Malformed);
  EXPECT_EQ(message, (dir.Path() / "cty.csv").string() +
                         " line 12: a line of cty.csv has ten fields "
                         "separated by commas, not 1");
  EXPECT_TRUE(file.entities.empty());

  EXPECT_EQ(LoadCountryFile((dir.Path() / "none.dat").string(), file, message), CtyLoad::Unreadable);
  EXPECT_EQ(message, (dir.Path() / "none.dat").string() + ": No such file or directory");
  EXPECT_EQ(LoadCountryFile(dir.Path().string(), file, message), CtyLoad::Unreadable);
  EXPECT_NE(message.find("Is a directory"), std::string::npos) << message;

  WriteFile(dir.Path() / "bad.dat", "Good: 1: 2: EU: 10: 20: 1: G:\n  G\n");
  EXPECT_EQ(LoadCountryFile((dir.Path() / "bad.dat").string(), file, message), CtyLoad::Malformed);
  EXPECT_EQ(message, (dir.Path() / "bad.dat").string() +
                         " line 1: the list of prefixes and calls of Good "
                         "does not end with ';'");

  // A file over the limit is refused before it is parsed.
  WriteFile(dir.Path() / "big.dat", std::string(MaxCountryFileBytes + 1, ' '));
  EXPECT_EQ(LoadCountryFile((dir.Path() / "big.dat").string(), file, message), CtyLoad::Malformed);
  EXPECT_NE(message.find("larger than 16 MiB"), std::string::npos) << message;
}

// Needs Debian's hamradio-files: the whole published file reads, with a
// DXCC number for every entity from its cty.csv.
TEST(CountryFile, TheRealFileReadsWhole) {
  if (!std::filesystem::exists(RealCountryFile)) {
    GTEST_SKIP() << "needs " << RealCountryFile << " (Debian's package hamradio-files)";
  }
  CountryFile file;
  std::string message;
  ASSERT_EQ(LoadCountryFile(RealCountryFile, file, message), CtyLoad::Loaded) << message;
  EXPECT_GT(file.entities.size(), 300u);
  EXPECT_GT(file.prefixes.count, 5000u);
  EXPECT_GT(file.calls.count, 10000u);
  EXPECT_EQ(file.version.substr(0, 3), "VER");
  if (std::filesystem::exists(DxccFileBeside(RealCountryFile))) {
    for (const CtyEntity& e : file.entities) EXPECT_GT(e.dxcc, 0) << e.name;
  }
}

}  // namespace
