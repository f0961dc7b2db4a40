/*
 * Turns the text of a country file into entities, entries, override points and two hash tables,
 * one of prefixes and one of exact calls, and afterwards gives the entities their DXCC numbers
 * from a CSV text. One cursor runs once over the text, alternating between an entity line and its
 * list of entries, while the keys are set aside. Once the text has been read, the tables are sized
 * from the counted keys and filled in file order. Filling and searching share one hash and one
 * probe sequence, so they must change together. The DXCC numbers are matched by primary prefix and
 * so need the entities read first. On a fault the country file is left empty, while the DXCC step
 * leaves it as it was.
 */
#include "cty/country_file.h"

namespace {

constexpr int MaxCqZone = 40;
constexpr int MaxItuZone = 90;
constexpr int MaxDxccNumber = 999;
constexpr Degrees MaxLatitude = 90;
constexpr Degrees MaxLongitude = 180;
constexpr long double MaxUtcOffset = 24;
// Equal to MaxCallLength of cty/call_lookup.h: LookupCall refuses longer calls, so a longer key
// could not be matched.
constexpr std::size_t MaxKeyLength = 64;
// The digits a number of the file may have: enough for any coordinate or
// offset, few enough that its digits make an exact integer and a power of
// ten that divides it exactly.
constexpr int MaxNumberDigits = 18;

// '\n' is left out on purpose of the line count, which SkipSpace keeps; '\r' is in, so lines ended
// by "\r\n" read like those ended by "\n".
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
// Lower case is accepted here; ReadEntry stores its keys in upper case, the form LookupCall
// searches with.
bool IsKeyCharacter(char c) {
  c = Upper(c);
  return (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '/';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A decimal number: an optional sign, digits with at most one point among
// or after them, nothing else.  The value is the digits' integer over a
// power of ten, both exact, divided once: the nearest long double.
bool ParseNumber(std::string_view text, long double& value) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  unsigned long long digits = 0;
  int count = 0, decimals = 0;
  bool point = false;
  for (const char c : text) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    // A second point also ends here, since it is not a digit. Leading zeros count towards the 18
    // digits, and 18 digits stay below 10^18, so the 64-bit integer cannot overflow.
    if (!IsDigit(c) || ++count > MaxNumberDigits) return false;
    digits = digits * 10 + static_cast<unsigned>(c - '0');
    if (point) ++decimals;
  }
  // A lone sign or point, or an empty text, has no digit and is refused before value is touched.
  if (count == 0) return false;
  long double scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // "-42.50" gives digits 4250 and decimals 2, so 4250 / 100 = 42.5, negated last.
  value = static_cast<long double>(digits) / scale;
  if (negative) value = -value;
  return true;
}

// A zone (or a DXCC number): one to three digits, 1 to limit.
bool ParseZone(std::string_view text, int limit, int& zone) {
  // Three characters at most keep the sum within 999, so it cannot overflow; "05" reads as 5.
  if (text.empty() || text.size() > 3) return false;
  int value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  // Refusing 0 keeps it free as a mark: a zone of 0 in an entry means no override, and a DXCC
  // number of 0 means none given yet.
  if (value < 1 || value > limit) return false;
  zone = value;
  return true;
}

bool ParseContinent(std::string_view text, Continent& continent) {
  // Relies on the continents being numbered without a gap from 1 to SA. The comparison is exact,
  // so "eu" or a name with blanks around it is refused.
  for (int i = 1; i <= static_cast<int>(Continent::SA); ++i) {
    const Continent c = static_cast<Continent>(i);
    if (text == ContinentName(c)) {
      continent = c;
      return true;
    }
  }
  return false;
}

// The file's latitude and WEST-positive longitude, within range, as a
// point of EAST-positive longitude.
bool ParseLatitude(std::string_view text, Degrees& lat) {
  // lat is written before the range is checked, so after a false return it may hold a value out of
  // range and must not be used.
  return ParseNumber(text, lat) && lat >= -MaxLatitude && lat <= MaxLatitude;
}
bool ParseWestLongitude(std::string_view text, Degrees& lon) {
  Degrees west = 0;
  if (!ParseNumber(text, west) || west < -MaxLongitude || west > MaxLongitude) return false;
  lon = 0 - west;  // 0 - west: a longitude of 0 is +0, not -0
  return true;
}
// The file's WEST-positive UTC offset as hours east of Greenwich.
bool ParseWestUtcOffset(std::string_view text, double& offset) {
  long double west = 0;
  if (!ParseNumber(text, west) || west < -MaxUtcOffset || west > MaxUtcOffset) return false;
  // An offset of 5 in the file becomes -5 hours, and -5.5 becomes 5.5; subtracting from 0 keeps an
  // offset of 0 from becoming -0.
  offset = static_cast<double>(0 - west);
  return true;
}

// The same chain of steps as LongestPrefix in cty/call_lookup.cpp takes over a call's beginnings.
// Its hash after two characters must equal this one for the same two, or stored prefixes would not
// be found.
std::uint32_t HashOf(std::string_view key) {
  std::uint32_t hash = CtyHashStart;
  for (const char c : key) hash = CtyHashStep(hash, c);
  return hash;
}

// The tables are built after the entries are read, with room for them all
// at most half full.
void SizeTable(CtyTable& table, std::size_t keys) {
  // The size is a power of two because the probes wrap with size - 1 as a mask. For 100 keys it
  // doubles from 16 to 256, the first size not below 200. Being at most half full, the table keeps
  // empty slots, and these are what end a search for an absent key.
  std::size_t size = 16;
  while (size < 2 * keys) size *= 2;
  table.slots.assign(size, CtyTable::Slot{});
  table.keys.clear();
  table.count = 0;
  table.longest = 0;
}

// The slot of key in table: the one that holds it, or the empty one where
// it goes, filled with it and entry.  added says which.
CtyTable::Slot& PlaceKey(CtyTable& table, std::string_view key, std::uint32_t entry, bool& added) {
  // Linear probing: start at the hash's slot and step on, wrapping at the end, until the key or an
  // empty slot turns up. Length 0 marks an empty slot, so key must not be empty, and SizeTable
  // must have run first.
  const std::size_t mask = table.slots.size() - 1;
  for (std::size_t i = HashOf(key) & mask;; i = (i + 1) & mask) {
    CtyTable::Slot& slot = table.slots[i];
    if (slot.length == 0) {
      // The characters go to the end of one shared string and the slot keeps an offset, which
      // stays right when that string grows and moves.
      slot.offset = static_cast<std::uint32_t>(table.keys.size());
      slot.length = static_cast<std::uint32_t>(key.size());
      slot.entry = entry;
      table.keys.append(key);
      ++table.count;
      // LongestPrefix starts at this length, so it must cover the longest key in the table.
      if (key.size() > table.longest) table.longest = key.size();
      added = true;
      return slot;
    }
    if (std::string_view(table.keys).substr(slot.offset, slot.length) == key) {
      added = false;
      return slot;
    }
  }
}

// Adds key for entry; a key already there keeps its entry unless the new
// one's entity is a part ('*') and the old one's is not.
void AddKey(CtyTable& table, std::string_view key, std::uint32_t entry, const CountryFile& file) {
  bool added = false;
  CtyTable::Slot& slot = PlaceKey(table, key, entry, added);
  if (added) return;
  // The slot holds an index into the entries, and the entry leads to its entity, so both must
  // already be in file. When both entities are parts, or neither is, the first key read stays.
  const bool oldPart = file.entities[file.entries[slot.entry].entity].awardsOnly;
  const bool newPart = file.entities[file.entries[entry].entity].awardsOnly;
  if (newPart && !oldPart) slot.entry = entry;
}

// The reading of cty.dat: a cursor over the text that counts lines.
class Reader {
 public:
  Reader(std::string_view text, CountryFile& file, CtyFault& fault)
      : text_(text), file_(file), fault_(fault) {}

  // Returns at the first fault with file_ partly filled; ParseCountryFile then clears it.
  bool Read() {
    // The keys as read, in upper case, each with its entry; the tables
    // are made from them at the end, sized once.
    for (;;) {
      SkipSpace();
      if (pos_ == text_.size()) break;
      if (!ReadEntityLine() || !ReadEntries()) return false;
    }
    if (file_.entities.empty()) return Fail("no entity: not a country file (cty.dat)");
    // The counts include repeated keys, so they are upper bounds and the tables may end up emptier
    // than half full.
    SizeTable(file_.prefixes, prefixCount_);
    SizeTable(file_.calls, callCount_);
    for (const PendingKey& k : pending_) {
      const std::string_view key = std::string_view(upper_).substr(k.offset, k.length);
      AddKey(k.exact ? file_.calls : file_.prefixes, key, k.entry, file_);
    }
    return true;
  }

 private:
  // A key's place in upper_ rather than a view of it, because upper_ may move its characters as
  // later keys are appended.
  struct PendingKey {
    std::uint32_t offset, length, entry;
    bool exact;
  };

  // Returns false so that a caller can report and leave in one statement. The line reported is the
  // cursor's, so a caller that means another line sets line_ first.
  bool Fail(std::string what) {
    fault_.line = line_;
    fault_.what = std::move(what);
    return false;
  }

  // Blanks and line ends.
  void SkipSpace() {
    // The one place where line_ advances. The other scans stop at '\n' without stepping over it,
    // and must go on doing so for faults to name the right line.
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\n') {
        ++line_;
      } else if (!IsBlank(c)) {
        return;
      }
      ++pos_;
    }
  }

  // The eight fields of an entity line, each ended by ':'.
  bool ReadEntityLine() {
    std::string_view fields[8];
    for (std::string_view& field : fields) {
      const std::size_t start = pos_;
      while (pos_ < text_.size() && text_[pos_] != ':' && text_[pos_] != '\n') ++pos_;
      // A field may not run over a line end, so a line with too few fields is reported on that
      // line instead of borrowing from the next.
      if (pos_ == text_.size() || text_[pos_] != ':') {
        return Fail(
            "an entity line has eight fields, each ended by ':' (name, CQ zone, ITU zone, "
            "continent, latitude, longitude, UTC offset, primary prefix)");
      }
      field = Trim(text_.substr(start, pos_ - start));
      ++pos_;
    }
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    // The end of the text passes here; ReadEntries then reports the missing list.
    if (pos_ < text_.size() && text_[pos_] != '\n') {
      return Fail("something after the primary prefix's ':' of an entity line");
    }
    CtyEntity entity;
    if (fields[0].empty()) return Fail("an entity with no name");
    for (const char c : fields[0]) {
      // Compared as unsigned: where char is signed, a byte such as 0xE9 would be negative and
      // would pass for a control character.
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
        return Fail("a control character in an entity's name");
      }
    }
    entity.name = std::string(fields[0]);
    if (!ParseZone(fields[1], MaxCqZone, entity.cqZone)) return Fail("a CQ zone is a number from 1 to 40");
    if (!ParseZone(fields[2], MaxItuZone, entity.ituZone))
      return Fail("an ITU zone is a number from 1 to 90");
    if (!ParseContinent(fields[3], entity.continent)) {
      return Fail("a continent is one of AF, AN, AS, EU, NA, OC and SA");
    }
    if (!ParseLatitude(fields[4], entity.lat)) return Fail("a latitude is a decimal from -90 to 90");
    if (!ParseWestLongitude(fields[5], entity.lon)) return Fail("a longitude is a decimal from -180 to 180");
    if (!ParseWestUtcOffset(fields[6], entity.utcOffset)) {
      return Fail("a UTC offset is a decimal number of hours from -24 to 24");
    }
    std::string_view prefix = fields[7];
    // Kept as written, with its '*' and its case, because ParseDxccNumbers compares this text
    // exactly with the CSV's first field.
    entity.prefix = std::string(prefix);
    if (!prefix.empty() && prefix[0] == '*') {
      entity.awardsOnly = true;
      prefix.remove_prefix(1);
    }
    // Checked after the '*' is removed, so a '*' alone is refused and the 64 characters do not
    // include it.
    if (prefix.empty() || prefix.size() > MaxKeyLength) {
      return Fail("a primary prefix is 1 to 64 letters, digits and '/'");
    }
    for (const char c : prefix) {
      if (!IsKeyCharacter(c)) return Fail("a primary prefix is 1 to 64 letters, digits and '/'");
    }
    // The new entity is now the last one, which is how ReadEntry knows whose entries it reads. Its
    // primary prefix is not entered in a table here: the keys come from the list alone.
    file_.entities.push_back(std::move(entity));
    return true;
  }

  // The text of an override up to its closing character, on one line.
  bool OverrideText(char close, std::string_view& value) {
    // Steps over the opening character first; for '~', which opens and closes alike, the scan
    // would otherwise stop at once. Stopping at ',' and ';' keeps an unclosed override from
    // swallowing the entries after it.
    const std::size_t start = ++pos_;
    while (pos_ < text_.size() && text_[pos_] != close && text_[pos_] != '\n' && text_[pos_] != ',' &&
           text_[pos_] != ';') {
      ++pos_;
    }
    if (pos_ == text_.size() || text_[pos_] != close) {
      return Fail(std::string("an override that is not closed by '") + close + "'");
    }
    value = text_.substr(start, pos_ - start);
    ++pos_;
    return true;
  }

  // One prefix or exact call with its overrides.
  bool ReadEntry() {
    const std::string_view entityName = file_.entities.back().name;
    bool exact = false;
    if (pos_ < text_.size() && text_[pos_] == '=') {
      exact = true;
      ++pos_;
    }
    const std::size_t start = pos_;
    while (pos_ < text_.size() && IsKeyCharacter(text_[pos_])) ++pos_;
    const std::size_t length = pos_ - start;
    // Also reached when ';' directly follows the entity line or a ',', so an empty list and a
    // trailing comma are faults.
    if (length == 0) {
      return Fail(std::string(exact ? "an empty call"
                                    : "an empty prefix or call, or a character that is "
                                      "not a letter, a digit or '/',") +
                  " in the list of " + std::string(entityName));
    }
    if (length > MaxKeyLength) return Fail("a prefix or a call longer than 64 characters");
    CtyEntry entry;
    entry.entity = static_cast<std::uint32_t>(file_.entities.size() - 1);
    bool cq = false, itu = false, point = false, continent = false, utc = false;
    // Overrides come in any order, each kind at most once. "K1(5)[8]<42.5/71.25>" gives CQ zone 5,
    // ITU zone 8 and a point at latitude 42.5, longitude -71.25.
    for (;;) {
      if (pos_ == text_.size()) break;
      const char c = text_[pos_];
      std::string_view value;
      int zone = 0;
      if (c == '(') {
        if (cq) return Fail("a (CQ zone) override given twice");
        if (!OverrideText(')', value)) return false;
        if (!ParseZone(value, MaxCqZone, zone)) return Fail("a (CQ zone) override is a number from 1 to 40");
        entry.cqZone = static_cast<std::uint8_t>(zone);
        cq = true;
      } else if (c == '[') {
        if (itu) return Fail("an [ITU zone] override given twice");
        if (!OverrideText(']', value)) return false;
        if (!ParseZone(value, MaxItuZone, zone)) {
          return Fail("an [ITU zone] override is a number from 1 to 90");
        }
        entry.ituZone = static_cast<std::uint8_t>(zone);
        itu = true;
      } else if (c == '<') {
        if (point) return Fail("a <latitude/longitude> override given twice");
        if (!OverrideText('>', value)) return false;
        const std::size_t slash = value.find('/');
        CtyPoint p;
        if (slash == std::string_view::npos || !ParseLatitude(Trim(value.substr(0, slash)), p.lat) ||
            !ParseWestLongitude(Trim(value.substr(slash + 1)), p.lon)) {
          return Fail("a <latitude/longitude> override is two decimals, within 90 and 180, joined by '/'");
        }
        // The index is taken before the push, so it is that of the new point. LookupCall adds it
        // to the number of entities to number the place.
        entry.point = static_cast<std::int32_t>(file_.points.size());
        file_.points.push_back(p);
        point = true;
      } else if (c == '{') {
        if (continent) return Fail("a {continent} override given twice");
        if (!OverrideText('}', value)) return false;
        if (!ParseContinent(value, entry.continent)) {
          return Fail("a {continent} override is one of AF, AN, AS, EU, NA, OC and SA");
        }
        continent = true;
      } else if (c == '~') {
        if (utc) return Fail("a ~UTC offset~ override given twice");
        if (!OverrideText('~', value)) return false;
        if (!ParseWestUtcOffset(value, entry.utcOffset)) {
          return Fail("a ~UTC offset~ override is a decimal number of hours from -24 to 24");
        }
        entry.hasUtcOffset = true;
        utc = true;
      } else {
        // A blank ends the entry too: an override after a blank is not read, and ReadEntries
        // reports its bracket as a missing ',' or ';'.
        break;
      }
    }
    const std::uint32_t index = static_cast<std::uint32_t>(file_.entries.size());
    file_.entries.push_back(entry);
    const std::uint32_t offset = static_cast<std::uint32_t>(upper_.size());
    // The key is copied from where it started, since pos_ now stands after the overrides.
    for (std::size_t i = start; i < start + length; ++i) upper_ += Upper(text_[i]);
    pending_.push_back({offset, static_cast<std::uint32_t>(length), index, exact});
    if (exact) {
      ++callCount_;
      const std::string_view key = std::string_view(upper_).substr(offset);
      // The first exact call made of VER and eight digits gives the file's version; it also stays
      // among the calls as an ordinary key.
      if (file_.version.empty() && key.size() == 11 && key.substr(0, 3) == "VER" &&
          key.find_first_not_of("0123456789", 3) == std::string_view::npos) {
        file_.version = std::string(key);
      }
    } else {
      ++prefixCount_;
    }
    return true;
  }

  // The entries after an entity line, up to its ';'.
  bool ReadEntries() {
    // Still the entity's own line, as ReadEntityLine stops before the line end. A list that never
    // ends is noticed only at the end of the text, far from its cause, so the fault is put here.
    const int entityLine = line_;
    for (;;) {
      SkipSpace();
      if (pos_ == text_.size()) {
        line_ = entityLine;
        return Fail("the list of prefixes and calls of " + file_.entities.back().name +
                    " does not end with ';'");
      }
      if (!ReadEntry()) return false;
      // A missing ';' is found on the next entity's line: the fault is
      // said where the entry ended.
      const int entryLine = line_;
      SkipSpace();
      if (pos_ == text_.size()) {
        line_ = entityLine;
        return Fail("the list of prefixes and calls of " + file_.entities.back().name +
                    " does not end with ';'");
      }
      const char c = text_[pos_++];
      if (c == ';') return true;
      if (c != ',') {
        line_ = entryLine;
        return Fail("a prefix or a call is followed by ',' or ';' (or an override in (), [], <>, {} or ~~)");
      }
    }
  }

  std::string_view text_;
  CountryFile& file_;
  CtyFault& fault_;
  std::size_t pos_ = 0;
  int line_ = 1;
  // The keys in upper case, end to end, until Read copies them into the tables.
  std::string upper_;
  std::vector<PendingKey> pending_;
  std::size_t prefixCount_ = 0, callCount_ = 0;
};

}  // namespace

std::string_view ContinentName(Continent continent) {
  switch (continent) {
    case Continent::AF:
      return "AF";
    case Continent::AN:
      return "AN";
    case Continent::AS:
      return "AS";
    case Continent::EU:
      return "EU";
    case Continent::NA:
      return "NA";
    case Continent::OC:
      return "OC";
    case Continent::SA:
      return "SA";
    case Continent::None:
      break;
  }
  return "";
}

const CtyTable::Slot* FindCtyKey(const CtyTable& table, std::string_view key, std::uint32_t hash) {
  // A table that was not sized has no slots, and the mask below would then index outside it.
  if (table.slots.empty()) return nullptr;
  const std::size_t mask = table.slots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const CtyTable::Slot& slot = table.slots[i];
    // No key is ever removed from a table, so the first empty slot on the probe path proves that
    // the key is absent. The hash passed in must be that of key, or the search starts on the wrong
    // path.
    if (slot.length == 0) return nullptr;
    if (slot.length == key.size() && table.keys.compare(slot.offset, slot.length, key) == 0) return &slot;
  }
}

bool ParseCountryFile(std::string_view text, CountryFile& file, CtyFault& fault) {
  // Cleared first, so that nothing from an earlier reading mixes with the new indices.
  file = CountryFile();
  Reader reader(text, file, fault);
  if (reader.Read()) return true;
  file = CountryFile();
  return false;
}

bool ParseDxccNumbers(std::string_view csv, CountryFile& file, CtyFault& fault) {
  // The numbers are gathered first and given only when every line reads.
  std::vector<int> numbers(file.entities.size(), 0);
  // In this table a slot's entry is an index into the entities, not the entries. That is why it is
  // filled with PlaceKey: AddKey would follow the number into the wrong list. When two entities
  // share a primary prefix, the first holds the key.
  CtyTable primary;
  SizeTable(primary, file.entities.size());
  for (std::uint32_t i = 0; i < file.entities.size(); ++i) {
    bool added = false;
    PlaceKey(primary, file.entities[i].prefix, i, added);
  }
  int line = 0;
  while (!csv.empty()) {
    ++line;
    const std::size_t end = csv.find('\n');
    std::string_view row = csv.substr(0, end);
    // A last line without a line end takes all that is left, which ends the loop.
    csv.remove_prefix(end == std::string_view::npos ? csv.size() : end + 1);
    if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
    if (Trim(row).empty()) continue;
    std::string_view fields[10];
    int count = 0;
    for (std::size_t start = 0;;) {
      const std::size_t comma = row.find(',', start);
      // Counting goes on past ten without storing, so the array is not overrun and the fault can
      // give the real number. Quotes have no meaning here: a comma inside them still separates.
      if (count < 10)
        fields[count] = row.substr(start, comma == std::string_view::npos ? row.npos : comma - start);
      ++count;
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    if (count != 10) {
      fault.line = line;
      fault.what = "a line of cty.csv has ten fields separated by commas, not " + std::to_string(count);
      return false;
    }
    int dxcc = 0;
    if (!ParseZone(Trim(fields[2]), MaxDxccNumber, dxcc)) {
      fault.line = line;
      fault.what = "a DXCC number (the third field) is a number from 1 to 999";
      return false;
    }
    const CtyTable::Slot* entity = FindCtyKey(primary, Trim(fields[0]));
    // A row whose prefix matches no entity is passed over, and of several rows for one entity the
    // first gives the number.
    if (entity != nullptr && numbers[entity->entry] == 0) numbers[entity->entry] = dxcc;
  }
  // Every entity is written, so one without a row gets 0 even if it had a number from an earlier
  // call.
  for (std::size_t i = 0; i < numbers.size(); ++i) file.entities[i].dxcc = numbers[i];
  file.dxccNumbers = true;
  return true;
}
