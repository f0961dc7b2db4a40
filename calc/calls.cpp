/*
 * Turns a call into its entity's details and, when there is a station, the bearings and distances
 * to it, as a tab-separated row or a report of several lines. Line splits a batch line and hands
 * its one word to Row; Row and Report both go through Find, and take the station's numbers from
 * PlaceOf. Those numbers are kept per place and shared between calls and threads, so a place is
 * computed at most once however many calls lead to it. The beam chart uses ComputePlace and
 * AppendEntityColumns directly, without that store.
 */
#include "calc/calls.h"

#include "geodesy/exact.h"
#include "text/escape.h"
#include "text/format.h"
#include "text/word_message.h"

namespace {

constexpr int DistanceDecimals = 3;
constexpr int BearingDecimals = 2;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void AppendUpper(std::string& out, std::string_view text) {
  for (char c : text) out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string ChooseCountryFile(const std::string& option, const char* environment, std::string& where) {
  if (!option.empty()) {
    where = "--cty";
    return option;
  }
  // A variable that is set but empty counts as not set, so the default file is still used.
  if (environment != nullptr && environment[0] != '\0') {
    where = "TAVO_CTY";
    return environment;
  }
  where.clear();
  return DefaultCountryFile;
}

std::string CountryFileFailure(const std::string& loadMessage, const std::string& where, bool malformed) {
  if (malformed) return "malformed country file " + loadMessage;
  const std::string text = "cannot read the country file " + loadMessage;
  // An empty where is how ChooseCountryFile marks the default; only then does the message list the
  // places looked in.
  if (!where.empty()) return text + " (named by " + where + ")";
  return text + " (looked for: --cty FILE, then the file TAVO_CTY names, then " + DefaultCountryFile +
         ", which Debian's package hamradio-files installs)";
}

void ComputePlace(Degrees lat, Degrees lon, const CalcPoint* home, bool exact, PlaceAnswer& answer) {
  // Cleared first, so an answer can be reused. Each value brings its own leading tab, which lets
  // callers append the text straight after the entity's columns.
  answer.columns.clear();
  answer.columns += '\t';
  answer.columns += FormatCoordinate(lat);
  answer.columns += '\t';
  answer.columns += FormatCoordinate(lon);
  // Without a station the text ends after latitude and longitude, and the path fields of answer
  // are left as they were.
  if (home == nullptr) return;
  CalcPoint to;
  to.lat = lat;
  to.lon = lon;
  ComputeLine(*home, to, exact, answer.shortPath);
  long double reverse = 0, km = 0;
  // The long path is computed by ExactLongPath whatever exact says; that flag only reaches the
  // short path. Of its results just the bearing is kept.
  ExactLongPath(home->lat, home->lon, lat, lon, answer.longPathBearing, reverse, km);
  answer.columns += '\t';
  AppendFixed(answer.columns, answer.shortPath.km, 0, DistanceDecimals);
  answer.columns += '\t';
  AppendFixed(answer.columns, answer.shortPath.miles, 0, DistanceDecimals);
  answer.columns += '\t';
  AppendFixed(answer.columns, answer.shortPath.forward, 0, BearingDecimals);
  answer.columns += '\t';
  AppendFixed(answer.columns, answer.longPathBearing, 0, BearingDecimals);
}

std::string FormatUtcOffset(double hours) {
  std::string text = FormatFixed(hours, 0, 2);
  // At most one zero goes, so a decimal is left: 5.75 stays, 5.50 becomes 5.5 and 3.00 becomes
  // 3.0.
  if (text.back() == '0') text.pop_back();
  return text;
}

void AppendEntityColumns(std::string& out, const CallEntity& entity) {
  out += entity.entity->prefix;
  out += '\t';
  out += entity.entity->name;
  out += '\t';
  // An unknown number, held as 0, leaves the column empty; its tabs are still written, so later
  // columns keep their places.
  if (entity.entity->dxcc != 0) out += std::to_string(entity.entity->dxcc);
  out += '\t';
  out += ContinentName(entity.continent);
  out += '\t';
  out += std::to_string(entity.cqZone);
  out += '\t';
  out += std::to_string(entity.ituZone);
  out += '\t';
  out += FormatUtcOffset(entity.utcOffset);
}

std::string NoEntityText(std::string_view call, CallOutcome outcome) {
  switch (outcome) {
    case CallOutcome::NotACall:
      return WordMessage(call, "not a call: letters, digits and '/' between them, at most 64");
    case CallOutcome::MaritimeMobile:
      return "no entity for " + std::string(call) + " (maritime mobile)";
    case CallOutcome::AeronauticalMobile:
      return "no entity for " + std::string(call) + " (aeronautical mobile)";
    case CallOutcome::NoPrefix:
    // Find does not pass Found; it is listed here with NoPrefix and gets the same plain text.
    case CallOutcome::Found:
      break;
  }
  return "no entity for " + std::string(call);
}

// home is kept as a pointer, so the caller's point must outlive this object. The array has one
// slot per place of the file, and PlaceOf indexes it by entity.place.
CallAnswers::CallAnswers(const CountryFile& file, const CalcPoint* home, bool exact)
    : file_(file), home_(home), exact_(exact), places_(new Place[CtyPlaceCount(file)]) {}

std::string CallAnswers::Header() const {
  std::string header(CallColumns);
  if (home_ != nullptr) header += StationColumns;
  return header;
}

const PlaceAnswer& CallAnswers::PlaceOf(const CallEntity& entity) const {
  Place& place = places_[entity.place];
  // Threads asking for the same place wait until the first has filled it, then read it without a
  // lock. If the computation throws, the slot stays unfilled and the next caller tries again.
  std::call_once(place.computed, [&] { ComputePlace(entity.lat, entity.lon, home_, exact_, place.answer); });
  return place.answer;
}

bool CallAnswers::Find(std::string_view call, CallEntity& entity, std::string& why) const {
  const CallOutcome outcome = LookupCall(file_, call, entity);
  if (outcome == CallOutcome::Found) return true;
  why = NoEntityText(call, outcome);
  return false;
}

bool CallAnswers::Row(std::string_view call, std::string& out, std::string& why) const {
  CallEntity entity;
  // Nothing is appended before the lookup succeeds, so on failure out is unchanged and Line can
  // write its ERROR row there.
  if (!Find(call, entity, why)) return false;
  AppendUpper(out, call);
  out += '\t';
  AppendEntityColumns(out, entity);
  out += PlaceOf(entity).columns;
  out += '\n';
  return true;
}

bool CallAnswers::Report(std::string_view call, std::string& out, std::string& why) const {
  CallEntity entity;
  if (!Find(call, entity, why)) return false;
  const CtyEntity& e = *entity.entity;
  if (home_ != nullptr) out += "From " + home_->grid + " to ";
  AppendUpper(out, call);
  out += ": " + e.name + " (" + e.prefix + ")\n";
  out += "DXCC:            " +
         (e.dxcc != 0 ? std::to_string(e.dxcc)
                      : std::string(file_.dxccNumbers ? "unknown (not in cty.csv)"
                                                      : "unknown (no cty.csv beside the country file)")) +
         "\n";
  out += "Continent:       " + std::string(ContinentName(entity.continent)) + "\n";
  out += "Zones:           CQ " + std::to_string(entity.cqZone) + ", ITU " + std::to_string(entity.ituZone) +
         "\n";
  // Only zero and positive offsets need a sign added; a negative one brings its own.
  out += "UTC offset:      " + std::string(entity.utcOffset >= 0 ? "+" : "") +
         FormatUtcOffset(entity.utcOffset) + " hours\n";
  out += "Point:           " + FormatCoordinate(entity.lat) + ", " + FormatCoordinate(entity.lon) + "\n";
  if (home_ == nullptr) return true;
  const PlaceAnswer& place = PlaceOf(entity);
  out += "Distance:        " + FormatFixed(place.shortPath.km, 9, DistanceDecimals) + " km  " +
         FormatFixed(place.shortPath.miles, 9, DistanceDecimals) + " mi\n";
  out += "Short path:         " + FormatFixed(place.shortPath.forward, 6, BearingDecimals) +
         std::string(DegreeSignUtf8) + "\n";
  out += "Long path:          " + FormatFixed(place.longPathBearing, 6, BearingDecimals) +
         std::string(DegreeSignUtf8) + "\n";
  if (place.shortPath.bearingsInDoubt) {
    out += "Nearly antipodal: the short path's bearing can be off by more than 1" +
           std::string(DegreeSignUtf8) + "; --exact gives the geodesic's\n";
  }
  return true;
}

// Fits BatchSettings::answerLine. For "K1ABC W1AW" start is 0, end 5 and next 6, which is short of
// the line's end, so the second word is reported and no lookup is made. Blanks after a single word
// carry next to the end, and the line is accepted.
bool CallAnswers::Line(std::string_view line, std::string& out) const {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  std::size_t end = start;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  std::size_t next = end;
  while (next < line.size() && IsBlank(line[next])) ++next;
  std::string why;
  if (start == line.size()) {
    // A blank line gets an empty answer and counts as good, which keeps answers in step with input
    // lines.
    out += '\n';
    return true;
  }
  if (next < line.size()) {
    // After the last word find_first_of gives npos; the length is then larger than what is left,
    // and substr stops at the line's end.
    why = WordMessage(line.substr(next, line.find_first_of(" \t", next) - next),
                      "a second word on the line: one call a line");
  } else if (Row(line.substr(start, end - start), out, why)) {
    return true;
  }
  out += "ERROR\t";
  out += EscapeMessage(why);
  out += '\n';
  return false;
}
