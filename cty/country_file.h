// The country file of the DX community, cty.dat: its DXCC entities, the
// prefixes and exact calls of each, and the overrides a prefix or a call
// carries; and the ADIF DXCC numbers of cty.csv, the same file's other
// form.  cty.dat is the source of truth for everything but the numbers,
// which it does not hold: cty.csv gives only those here, matched by the
// primary prefix.
//
// The published format, as read here (a fault anywhere refuses the whole
// file, with its line number):
//   * an entity line of eight fields, each ended by ':' on the one line:
//     name, CQ zone (1 to 40), ITU zone (1 to 90), continent (AF AN AS EU
//     NA OC SA), latitude (north-positive), longitude (WEST-positive), UTC
//     offset in hours (WEST-positive too: 5.0 for UTC-5), primary prefix
//     (a leading '*' for an entity that counts only for some awards, WAE or
//     CQ, and is a part of a DXCC entity);
//   * then the entity's prefixes and exact calls ('=' before the call),
//     separated by commas over any number of lines and ended by ';'; each
//     may carry overrides in any order, each at most once: (CQ zone),
//     [ITU zone], <latitude/longitude> (west-positive), {continent},
//     ~UTC offset~ (west-positive).
// Blanks, tabs and line ends (LF or CR LF) may stand between the pieces.
// Letters of prefixes and calls are taken in upper case.
//
// The longitudes and UTC offsets are turned to tavo-calc's senses once,
// here, as the file is read: EAST-positive longitudes (ISO 6709, as
// calc/point.h and the geodesics take them) and offsets east of
// Greenwich (local time = UTC + offset: 9.0 for Japan).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "coords/degrees.h"

// A file larger than this is refused unread (the whole cty.dat is about
// 330 KB).
inline constexpr std::size_t MaxCountryFileBytes = std::size_t{16} << 20;

enum class Continent : std::uint8_t { None, AF, AN, AS, EU, NA, OC, SA };

// "AF" ... "SA"; "" for None.
std::string_view ContinentName(Continent continent);

struct CtyEntity {
  std::string name;
  std::string prefix;       // the primary prefix, with its leading '*' where the file has one
  bool awardsOnly = false;  // '*': a part of a DXCC entity, counted apart for some awards only
  int cqZone = 0;           // 1 to 40
  int ituZone = 0;          // 1 to 90
  Continent continent = Continent::None;
  Degrees lat = 0;       // north-positive
  Degrees lon = 0;       // EAST-positive: the file's west-positive longitude negated
  double utcOffset = 0;  // hours east of Greenwich: the file's value negated
  int dxcc = 0;          // the ADIF DXCC number from cty.csv; 0 when unknown
};

// A point of a <lat/lon> override, turned as the entities' points are.
struct CtyPoint {
  Degrees lat = 0;
  Degrees lon = 0;  // EAST-positive
};

// A prefix or an exact call: its entity and the overrides it carries.
struct CtyEntry {
  std::uint32_t entity = 0;               // index into CountryFile::entities
  std::int32_t point = -1;                // index into CountryFile::points, or -1: the entity's point
  std::uint8_t cqZone = 0;                // 0: the entity's
  std::uint8_t ituZone = 0;               // 0: the entity's
  Continent continent = Continent::None;  // None: the entity's
  bool hasUtcOffset = false;
  double utcOffset = 0;  // hours east of Greenwich, where hasUtcOffset
};

// The keys of one kind (prefixes, or exact calls without their '='), each
// with the entry it stands for: an open-addressing hash table over one
// string of all the keys, so that a file loads without an allocation per
// key and a lookup is a hash and a comparison.
struct CtyTable {
  struct Slot {
    std::uint32_t offset = 0;  // of the key in CtyTable::keys
    std::uint32_t length = 0;  // 0: an empty slot
    std::uint32_t entry = 0;   // index into CountryFile::entries
  };
  std::string keys;
  std::vector<Slot> slots;  // a power of two in size, at most half full
  std::size_t count = 0;
  std::size_t longest = 0;  // the longest key's length
};

struct CountryFile {
  std::vector<CtyEntity> entities;  // in the file's order
  std::vector<CtyEntry> entries;
  std::vector<CtyPoint> points;
  CtyTable prefixes;
  CtyTable calls;
  // The file's edition, from its exact call VER and eight digits
  // ("VER20230502"); empty when it has none.
  std::string version;
  bool dxccNumbers = false;  // cty.csv's numbers were read
};

// Where a file is malformed: the line (from 1) and what is wrong there.
struct CtyFault {
  int line = 0;
  std::string what;
};

// The FNV-1a hash of a key, and its step for one more character, so that
// the hashes of every beginning of a call come in one pass.
inline constexpr std::uint32_t CtyHashStart = 2166136261u;
inline constexpr std::uint32_t CtyHashStep(std::uint32_t hash, char c) {
  return (hash ^ static_cast<unsigned char>(c)) * 16777619u;
}

// The slot of key, whose hash is hash, in table; nullptr when the table
// does not hold it.
const CtyTable::Slot* FindCtyKey(const CtyTable& table, std::string_view key, std::uint32_t hash);
inline const CtyTable::Slot* FindCtyKey(const CtyTable& table, std::string_view key) {
  std::uint32_t hash = CtyHashStart;
  for (const char c : key) hash = CtyHashStep(hash, c);
  return FindCtyKey(table, key, hash);
}

// cty.dat's text read into file (replacing what it held).  A prefix or a
// call listed under two entities belongs to the one marked '*', the part,
// whose point is the nearer (the calls of the Vienna International Centre
// are listed under Austria too); otherwise to the first listed.  False,
// with the line and the reason in fault and file left empty, for a file
// that is not in the format above, and for one that has no entity.
//   * every number within its range; a latitude within +-90, a longitude
//     within +-180, a UTC offset within +-24 hours;
//   * an entity's name of any characters but ':' and the control
//     characters (tabs among them); blanks at either end are dropped;
//   * a prefix or a call of letters, digits and '/', at most 64 of them.
bool ParseCountryFile(std::string_view text, CountryFile& file, CtyFault& fault);

// cty.csv's text: each line "PREFIX,name,DXCC,continent,CQ,ITU,lat,lon,
// UTC,prefixes and calls;" gives the entity of cty.dat with that primary
// prefix its DXCC number (1 to 999); a row for a prefix that file does not
// have is passed over, and an entity with no row keeps 0.  Blank lines
// are passed over.  False, with the line and the reason in fault and file
// unchanged, for a line of other than ten fields or whose number is not
// one.
bool ParseDxccNumbers(std::string_view csv, CountryFile& file, CtyFault& fault);
