#include "cty/call_lookup.h"

#include <algorithm>

namespace {

// The suffixes that say how or where a station operates without moving it
// to another entity (rule 3).
constexpr std::string_view IgnoredSuffixes[] = {"P",  "M",  "A",  "B",   "J",   "R",
                                                "AE", "AG", "LH", "QRP", "QRPP"};

// The most parts a call is split into; a longer call's parts after these
// take no part in its lookup (rule 8 looks at two).
constexpr int MaxParts = 8;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsIgnored(std::string_view part) {
  return std::find(std::begin(IgnoredSuffixes), std::end(IgnoredSuffixes), part) != std::end(IgnoredSuffixes);
}

// The slot of the longest prefix of the file that call begins with, or
// nullptr.  The hashes of every beginning of the call come in one pass.
const CtyTable::Slot* LongestPrefix(const CountryFile& file, std::string_view call) {
  const std::size_t n = std::min(call.size(), file.prefixes.longest);
  std::uint32_t hashes[MaxCallLength + 1];
  hashes[0] = CtyHashStart;
  for (std::size_t i = 0; i < n; ++i) hashes[i + 1] = CtyHashStep(hashes[i], call[i]);
  for (std::size_t k = n; k >= 1; --k) {
    if (const CtyTable::Slot* slot = FindCtyKey(file.prefixes, call.substr(0, k), hashes[k])) return slot;
  }
  return nullptr;
}

// A part in the shape of a prefix: its longest prefix in the file is the
// whole part, or all of it but digits at its end (rule 7).
bool PrefixShaped(const CountryFile& file, std::string_view part) {
  const CtyTable::Slot* slot = LongestPrefix(file, part);
  if (slot == nullptr) return false;
  return std::all_of(part.begin() + slot->length, part.end(), IsDigit);
}

CallOutcome Found(const CountryFile& file, const CtyTable& table, const CtyTable::Slot& slot, bool exact,
                  CallEntity& result) {
  const CtyEntry& entry = file.entries[slot.entry];
  result = EntityItself(file, entry.entity);
  if (entry.cqZone != 0) result.cqZone = entry.cqZone;
  if (entry.ituZone != 0) result.ituZone = entry.ituZone;
  if (entry.continent != Continent::None) result.continent = entry.continent;
  if (entry.hasUtcOffset) result.utcOffset = entry.utcOffset;
  if (entry.point >= 0) {
    const CtyPoint& point = file.points[static_cast<std::size_t>(entry.point)];
    result.lat = point.lat;
    result.lon = point.lon;
    result.place = static_cast<std::uint32_t>(file.entities.size()) + static_cast<std::uint32_t>(entry.point);
  }
  result.matched = std::string_view(table.keys).substr(slot.offset, slot.length);
  result.exactCall = exact;
  return CallOutcome::Found;
}

CallOutcome ByPrefix(const CountryFile& file, std::string_view call, CallEntity& result) {
  const CtyTable::Slot* slot = LongestPrefix(file, call);
  if (slot == nullptr) return CallOutcome::NoPrefix;
  return Found(file, file.prefixes, *slot, false, result);
}

}  // namespace

CallEntity EntityItself(const CountryFile& file, std::uint32_t index) {
  const CtyEntity& entity = file.entities[index];
  CallEntity result;
  result.entity = &entity;
  result.cqZone = entity.cqZone;
  result.ituZone = entity.ituZone;
  result.continent = entity.continent;
  result.utcOffset = entity.utcOffset;
  result.lat = entity.lat;
  result.lon = entity.lon;
  result.place = index;
  return result;
}

CallOutcome LookupCall(const CountryFile& file, std::string_view call, CallEntity& result) {
  // Rule 1: upper case, letters, digits and slashes, no empty part.
  if (call.empty() || call.size() > MaxCallLength) return CallOutcome::NotACall;
  char upper[MaxCallLength];
  for (std::size_t i = 0; i < call.size(); ++i) {
    char c = call[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!((c >= 'A' && c <= 'Z') || IsDigit(c) || c == '/')) return CallOutcome::NotACall;
    upper[i] = c;
  }
  const std::string_view whole(upper, call.size());
  std::string_view parts[MaxParts];
  int count = 0;
  bool dropped = false;
  for (std::size_t start = 0;;) {
    const std::size_t slash = whole.find('/', start);
    const std::string_view part = whole.substr(start, slash == whole.npos ? whole.npos : slash - start);
    if (part.empty()) return CallOutcome::NotACall;
    // Rule 3: ignored suffixes dropped.
    if (count > 0 && IsIgnored(part)) {
      dropped = true;
    } else if (count < MaxParts) {
      parts[count++] = part;
    }
    if (slash == whole.npos) break;
    start = slash + 1;
  }

  // Rule 2, and rule 3's exact call.
  if (const CtyTable::Slot* slot = FindCtyKey(file.calls, whole)) {
    return Found(file, file.calls, *slot, true, result);
  }
  if (dropped) {
    char joined[MaxCallLength];
    std::size_t length = 0;
    for (int i = 0; i < count; ++i) {
      if (i > 0) joined[length++] = '/';
      std::copy(parts[i].begin(), parts[i].end(), joined + length);
      length += parts[i].size();
    }
    if (const CtyTable::Slot* slot = FindCtyKey(file.calls, std::string_view(joined, length))) {
      return Found(file, file.calls, *slot, true, result);
    }
  }
  // Rule 4.
  for (int i = 1; i < count; ++i) {
    if (parts[i] == "MM") return CallOutcome::MaritimeMobile;
    if (parts[i] == "AM") return CallOutcome::AeronauticalMobile;
  }
  // Rule 5.
  if (count == 1) return ByPrefix(file, parts[0], result);
  // Rule 6.
  const std::string_view first = parts[0], second = parts[1];
  if (second.size() == 1 && IsDigit(second[0])) {
    char moved[MaxCallLength];
    std::copy(first.begin(), first.end(), moved);
    for (std::size_t i = first.size(); i-- > 0;) {
      if (IsDigit(moved[i])) {
        moved[i] = second[0];
        break;
      }
    }
    return ByPrefix(file, std::string_view(moved, first.size()), result);
  }
  // Rule 7.
  const bool firstShaped = PrefixShaped(file, first), secondShaped = PrefixShaped(file, second);
  if (firstShaped && secondShaped)
    return ByPrefix(file, second.size() < first.size() ? second : first, result);
  if (firstShaped) return ByPrefix(file, first, result);
  if (secondShaped) return ByPrefix(file, second, result);
  const std::string_view longer = second.size() > first.size() ? second : first;
  if (const CtyTable::Slot* slot = FindCtyKey(file.calls, longer)) {
    return Found(file, file.calls, *slot, true, result);
  }
  return ByPrefix(file, longer, result);
}
