// The country file's reader (ParseCountryFile, ParseDxccNumbers) and the
// call lookup on arbitrary bytes.  The properties:
//   * a refused file names a line of the text (1 to the line ends + 1) and
//     a reason, and leaves the file empty;
//   * an accepted file has an entity, and every entity, entry and override
//     point holds values within their ranges (zones, continents, finite
//     latitudes within 90, longitudes within 180, UTC offsets within 24
//     hours), every name no control character;
//   * every exact call of an accepted file that is a call finds itself
//     (rule 2), every prefix without a slash finds an entity, and the
//     portable forms made of them find one or none, with values in range;
//   * the same bytes as cty.csv never break the reader, and every number
//     it gives is 1 to 999.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "cty/call_lookup.h"
#include "cty/country_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool ZoneOk(int zone, int limit) { return zone >= 1 && zone <= limit; }
bool ContinentOk(Continent c) { return c != Continent::None && !ContinentName(c).empty(); }
bool PointOk(Degrees lat, Degrees lon) {
  return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90 && std::fabs(lon) <= 180;
}
bool OffsetOk(double hours) { return std::isfinite(hours) && std::fabs(hours) <= 24; }

void CheckFound(const CountryFile& file, const CallEntity& e, const std::string& call) {
  if (e.entity == nullptr || e.entity < file.entities.data() ||
      e.entity >= file.entities.data() + file.entities.size())
    FuzzFailure("a lookup's entity is not one of the file's", call);
  if (!ZoneOk(e.cqZone, 40) || !ZoneOk(e.ituZone, 90) || !ContinentOk(e.continent) ||
      !OffsetOk(e.utcOffset) || !PointOk(e.lat, e.lon))
    FuzzFailure("a lookup gave a value out of its range", call);
  if (e.place >= CtyPlaceCount(file)) FuzzFailure("a lookup's place is past the places", call);
}

// Looks call up; Found is checked, anything else passes.
CallOutcome Look(const CountryFile& file, const std::string& call) {
  CallEntity e;
  const CallOutcome outcome = LookupCall(file, call, e);
  if (outcome == CallOutcome::Found) CheckFound(file, e, call);
  return outcome;
}

bool IsCall(std::string_view key) {
  if (key.empty() || key.size() > MaxCallLength || key.front() == '/' || key.back() == '/') return false;
  return key.find("//") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CountryFile file;
  CtyFault fault;
  if (!ParseCountryFile(text, file, fault)) {
    long lines = 1;
    for (const char c : text) lines += c == '\n';
    if (fault.line < 1 || fault.line > lines) FuzzFailure("a fault names no line of the file", fault.what);
    if (fault.what.empty()) FuzzFailure("a fault without a reason");
    if (!file.entities.empty() || !file.entries.empty()) FuzzFailure("a refused file is not left empty");
    // The bytes as a cty.csv for a file of one entity.
    CountryFile one;
    if (ParseCountryFile("A: 1: 2: EU: 0: 0: 0: A:\n A;\n", one, fault) &&
        ParseDxccNumbers(text, one, fault) && one.entities[0].dxcc != 0 && !ZoneOk(one.entities[0].dxcc, 999))
      FuzzFailure("a DXCC number out of its range");
    return 0;
  }
  if (file.entities.empty()) FuzzFailure("an accepted file without an entity");
  for (const CtyEntity& e : file.entities) {
    if (!ZoneOk(e.cqZone, 40) || !ZoneOk(e.ituZone, 90) || !ContinentOk(e.continent) ||
        !OffsetOk(e.utcOffset) || !PointOk(e.lat, e.lon) || e.name.empty())
      FuzzFailure("an entity with a value out of its range", e.name);
    for (const char c : e.name) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
        FuzzFailure("a control character in a name", e.name);
    }
  }
  for (const CtyEntry& entry : file.entries) {
    if (entry.entity >= file.entities.size() ||
        (entry.point >= 0 && static_cast<std::size_t>(entry.point) >= file.points.size()) ||
        entry.cqZone > 40 || entry.ituZone > 90 || (entry.hasUtcOffset && !OffsetOk(entry.utcOffset)))
      FuzzFailure("an entry with a value out of its range");
  }
  for (const CtyPoint& p : file.points) {
    if (!PointOk(p.lat, p.lon)) FuzzFailure("an override point off the globe");
  }
  // Every key of both tables, and portable forms made of it.
  for (const CtyTable* table : {&file.calls, &file.prefixes}) {
    for (const CtyTable::Slot& slot : table->slots) {
      if (slot.length == 0) continue;
      const std::string key = table->keys.substr(slot.offset, slot.length);
      if (!IsCall(key) || (table == &file.prefixes && key.find('/') != std::string::npos)) continue;
      CallEntity e;
      const CallOutcome outcome = LookupCall(file, key, e);
      if (outcome != CallOutcome::Found) FuzzFailure("a key of the file finds no entity", key);
      CheckFound(file, e, key);
      if (table == &file.calls && e.matched != key) FuzzFailure("an exact call does not find itself", key);
      for (const std::string& form :
           {key + "/P", key + "/7", "W1AW/" + key, key + "/W1AW", key + "/" + key}) {
        Look(file, form);
      }
    }
  }
  // The bytes' own words as calls.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find_first_of(" \t\r\n,;:", start);
    const std::string word(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (!word.empty()) Look(file, word);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  CountryFile numbered = file;
  if (ParseDxccNumbers(text, numbered, fault)) {
    for (const CtyEntity& e : numbered.entities) {
      if (e.dxcc != 0 && !ZoneOk(e.dxcc, 999)) FuzzFailure("a DXCC number out of its range");
    }
  }
  return 0;
}
