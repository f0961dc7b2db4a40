// A call's entity by the rules of cty/call_lookup.h: one table of calls
// against the fixture country file, a row or more for each rule, then the
// overrides' values, and a few calls on the real file.
#include <gtest/gtest.h>

#include <string>

#include "cty/call_lookup.h"
#include "cty/country_file.h"
#include "cty/load.h"
#include "tests/support/cty_fixture.h"

namespace {

const CountryFile& Fixture() {
  static const CountryFile file = [] {
    CountryFile f;
    CtyFault fault;
    EXPECT_TRUE(ParseCountryFile(CtyFixture, f, fault)) << fault.what;
    return f;
  }();
  return file;
}

struct Case {
  const char* call;
  CallOutcome outcome;
  const char* prefix;   // the entity's primary prefix, when found
  const char* matched;  // the prefix or exact call that decided
};

constexpr CallOutcome Found = CallOutcome::Found;

// One row per case; the comment before a group says the rule.
const Case Cases[] = {
    // Rule 5: the longest prefix that begins the call.
    {"W1AW", Found, "K", "W"},
    {"EA1ABC", Found, "EA", "EA"},
    {"EA8ABC", Found, "EA8", "EA8"},
    {"VP2EAB", Found, "VP2E", "VP2E"},
    {"VP2MAB", Found, "VP2", "VP2"},
    {"V31AB", Found, "V", "V"},
    {"KG4AB", Found, "K", "KG4"},
    {"w1aw", Found, "K", "W"},  // any case
    // Rule 2: an exact call first, before any prefix it begins with.
    {"AA2TT", Found, "KH6", "AA2TT"},
    {"AA2TX", Found, "K", "AA"},
    {"N2ABC/MM", Found, "K", "N2ABC/MM"},  // before rule 4
    // A call listed under an entity and then under its part ('*'): the
    // part's (under two entities, neither a part, the first's: AA2TT above
    // is listed under Gamma too).
    {"GM4DUP", Found, "*GM/s", "GM4DUP"},
    {"GM3SHE", Found, "*GM/s", "GM3SHE"},
    {"GM3ABC", Found, "GM", "GM"},
    // Rule 3: ignored suffixes, then the exact call of what is left.
    {"DL1ABC/P", Found, "DL", "DL"},
    {"W1AW/QRP", Found, "K", "W"},
    {"W1AW/P/QRPP", Found, "K", "W"},
    {"DL1ABC/LH", Found, "DL", "DL"},
    {"DL1ABC/A", Found, "DL", "DL"},
    {"DL1ABC/B", Found, "DL", "DL"},
    {"DL1ABC/J", Found, "DL", "DL"},
    {"DL1ABC/AG", Found, "DL", "DL"},
    {"W1AW/R", Found, "K", "W"},      // R is a prefix too, of Delta West
    {"UA1ABC/M", Found, "UA", "UA"},  // and MM is Epsilon's, M none
    {"AA2TT/P", Found, "KH6", "AA2TT"},
    {"N2ABC/MM/P", Found, "K", "N2ABC/MM"},
    // Rule 4: maritime and aeronautical mobile have no entity.
    {"W1AW/MM", CallOutcome::MaritimeMobile, "", ""},
    {"W1AW/AM", CallOutcome::AeronauticalMobile, "", ""},
    {"KH6/W1AW/MM", CallOutcome::MaritimeMobile, "", ""},
    {"W1AW/MM/P", CallOutcome::MaritimeMobile, "", ""},
    {"MM0ABC", Found, "GM", "MM"},  // MM at the start is a prefix
    {"MM/W1AW", Found, "GM", "MM"},
    // Rule 6: CALL/DIGIT, the call area replaced.
    {"W1AW/4", Found, "K", "W"},
    {"UA1ABC/9", Found, "UA9", "UA9"},
    {"UA9ABC/1", Found, "UA", "UA"},
    {"UA9ABC/0", Found, "UA9", "UA0"},
    // Rule 7: the part in the shape of a prefix decides.
    {"KH6/W1AW", Found, "KH6", "KH6"},
    {"W1AW/KH6", Found, "KH6", "KH6"},
    {"EA8/DL1ABC", Found, "EA8", "EA8"},
    {"DL1ABC/EA8", Found, "EA8", "EA8"},
    {"W1AW/DL3", Found, "DL", "DL"},  // a prefix and digits
    {"VP2E/W1AW", Found, "VP2E", "VP2E"},
    {"AA2TT/KH7", Found, "KH6", "KH7"},
    // both in that shape: the shorter, the first when as long
    {"KH6/DL", Found, "DL", "DL"},
    {"KH6/EA8", Found, "KH6", "KH6"},
    // neither: the longer part is the call, the first when as long, with
    // its exact call
    {"W1AW/YOTA", Found, "K", "W"},
    {"YOTA/DL1ABC", Found, "DL", "DL"},
    {"AA2TT/YOTA", Found, "KH6", "AA2TT"},
    // Rule 8: more parts, the first two.
    {"KH6/W1AW/X1", Found, "KH6", "KH6"},
    // No prefix begins the call that decides.
    {"XX1XX", CallOutcome::NoPrefix, "", ""},
    {"W1AW/XYZZY1", CallOutcome::NoPrefix, "", ""},
    // Rule 1: not a call.
    {"", CallOutcome::NotACall, "", ""},
    {"W1AW-5", CallOutcome::NotACall, "", ""},
    {"W1AW//P", CallOutcome::NotACall, "", ""},
    {"/W1AW", CallOutcome::NotACall, "", ""},
    {"W1AW/", CallOutcome::NotACall, "", ""},
    {"W1 AW", CallOutcome::NotACall, "", ""},
};

TEST(CallLookup, EachRuleOnTheFixture) {
  for (const Case& c : Cases) {
    CallEntity entity;
    const CallOutcome outcome = LookupCall(Fixture(), c.call, entity);
    EXPECT_EQ(outcome, c.outcome) << c.call;
    if (outcome != Found || c.outcome != Found) continue;
    EXPECT_EQ(entity.entity->prefix, c.prefix) << c.call;
    EXPECT_EQ(entity.matched, c.matched) << c.call;
  }
  // At the limit of length, and past it.
  CallEntity entity;
  EXPECT_EQ(LookupCall(Fixture(), "W" + std::string(MaxCallLength - 1, '1'), entity), Found);
  EXPECT_EQ(LookupCall(Fixture(), "W" + std::string(MaxCallLength, '1'), entity), CallOutcome::NotACall);
}

TEST(CallLookup, OverridesReplaceTheEntitysValues) {
  const CountryFile& file = Fixture();
  CallEntity e;
  // The entity's own values.
  ASSERT_EQ(LookupCall(file, "K1ABC", e), Found);
  EXPECT_EQ(e.cqZone, 5);
  EXPECT_EQ(e.ituZone, 8);
  EXPECT_EQ(e.continent, Continent::NA);
  EXPECT_EQ(e.utcOffset, -5);
  EXPECT_EQ(e.lat, 40);
  EXPECT_EQ(e.lon, -75);
  EXPECT_EQ(e.place, 0u);
  // (CQ)[ITU] on a prefix.
  ASSERT_EQ(LookupCall(file, "KG4XYZ", e), Found);
  EXPECT_EQ(e.cqZone, 8);
  EXPECT_EQ(e.ituZone, 11);
  EXPECT_EQ(e.place, 0u);
  EXPECT_FALSE(e.exactCall);
  // <lat/lon> on an exact call: its own point, west-positive in the file,
  // and its own place; the zones stay the entity's.
  ASSERT_EQ(LookupCall(file, "W1XYZ", e), Found);
  EXPECT_EQ(e.lat, 10);
  EXPECT_EQ(e.lon, -20);
  EXPECT_EQ(e.place, file.entities.size());
  EXPECT_EQ(e.cqZone, 5);
  EXPECT_TRUE(e.exactCall);
  EXPECT_EQ(CtyPlaceCount(file), file.entities.size() + 1);
  // {continent} and ~UTC offset~.
  ASSERT_EQ(LookupCall(file, "K9OVR", e), Found);
  EXPECT_EQ(e.continent, Continent::SA);
  EXPECT_EQ(e.utcOffset, -3);
  EXPECT_EQ(e.lon, -75);
  // (CQ) on an exact call with /MM, and zones on a prefix reached by a
  // moved call area.
  ASSERT_EQ(LookupCall(file, "N2ABC/MM", e), Found);
  EXPECT_EQ(e.cqZone, 7);
  EXPECT_EQ(e.ituZone, 8);
  ASSERT_EQ(LookupCall(file, "UA9ABC/0", e), Found);
  EXPECT_EQ(e.cqZone, 19);
  EXPECT_EQ(e.ituZone, 33);
  EXPECT_EQ(e.entity->name, "Delta East");
}

// Needs Debian's hamradio-files: calls whose entities stay the same from
// edition to edition.
TEST(CallLookup, CallsOnTheRealFile) {
  if (!std::filesystem::exists(RealCountryFile)) {
    GTEST_SKIP() << "needs " << RealCountryFile << " (Debian's package hamradio-files)";
  }
  CountryFile file;
  std::string message;
  ASSERT_EQ(LoadCountryFile(RealCountryFile, file, message), CtyLoad::Loaded) << message;
  const bool numbers = file.dxccNumbers;
  const struct {
    const char* call;
    const char* name;
    const char* prefix;
    int dxcc;
    Continent continent;
    bool east;  // the entity's point east of Greenwich
  } calls[] = {
      {"JA1XYZ", "Japan", "JA", 339, Continent::AS, true},
      {"VK2XYZ", "Australia", "VK", 150, Continent::OC, true},
      {"KH6/W1AW", "Hawaii", "KH6", 110, Continent::OC, false},
      {"W1AW/KH6", "Hawaii", "KH6", 110, Continent::OC, false},
      {"W1AW", "United States of America", "K", 291, Continent::NA, false},
      {"G4ABC/P", "England", "G", 223, Continent::EU, false},
  };
  for (const auto& c : calls) {
    CallEntity e;
    ASSERT_EQ(LookupCall(file, c.call, e), Found) << c.call;
    EXPECT_EQ(e.entity->name, c.name) << c.call;
    EXPECT_EQ(e.entity->prefix, c.prefix) << c.call;
    if (numbers) {
      EXPECT_EQ(e.entity->dxcc, c.dxcc) << c.call;
    }
    EXPECT_EQ(e.continent, c.continent) << c.call;
    EXPECT_EQ(e.lon > 0, c.east) << c.call << " " << static_cast<double>(e.lon);
  }
  CallEntity e;
  EXPECT_EQ(LookupCall(file, "W1AW/MM", e), CallOutcome::MaritimeMobile);
  EXPECT_EQ(LookupCall(file, "W1AW/AM", e), CallOutcome::AeronauticalMobile);
}

}  // namespace
