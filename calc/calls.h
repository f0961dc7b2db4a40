// Calls to places: where tavo-calc finds the country file, and the rows and
// reports of tavo-calc --call, each call's entity (cty/call_lookup.h) and,
// from the station, the short path's distance and bearing and the long
// path's bearing.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "calc/output.h"
#include "calc/point.h"
#include "cty/call_lookup.h"
#include "cty/country_file.h"

// The country file when neither --cty nor TAVO_CTY names one: where
// Debian's package hamradio-files puts it.
inline constexpr char DefaultCountryFile[] = "/usr/share/hamradio-files/cty.dat";

// Which file is read, in order: --cty's FILE (option, "" when not given),
// else the environment's TAVO_CTY (environment, nullptr when unset; an
// empty one counts as unset), else DefaultCountryFile.  A file named and
// missing is not passed over for the next: it is refused.  where says how
// the file was chosen, for the messages: "--cty", "TAVO_CTY" or "".
std::string ChooseCountryFile(const std::string& option, const char* environment, std::string& where);

// The message for a country file that could not be read, from
// LoadCountryFile's (cty/load.h): the file, the reason, and how it was
// chosen, or for the default where else it is looked for and which package
// installs it.
std::string CountryFileFailure(const std::string& loadMessage, const std::string& where, bool malformed);

// The columns of a call's row, and those that a station adds.
inline constexpr std::string_view CallColumns =
    "call\tprefix\tentity\tdxcc\tcontinent\tcq_zone\titu_zone\tutc_offset\tlat\tlon";
inline constexpr std::string_view StationColumns =
    "\tdistance_km\tdistance_mi\tshort_path_bearing\tlong_path_bearing";

// What the rows say of one place from the station: the short path (as
// ComputeLine gives it, Thomas's formulae or with exact the geodesic), the
// long path's bearing (ExactLongPath, as --long-path gives it), and the
// text of the place's columns, "\tlat\tlon" and with a station
// "\tkm\tmi\tshort\tlong".
struct PlaceAnswer {
  CalcLine shortPath;
  long double longPathBearing = 0;
  std::string columns;
};
void ComputePlace(Degrees lat, Degrees lon, const CalcPoint* home, bool exact, PlaceAnswer& answer);

// The columns of an entity found for a call, prefix to utc_offset, tab
// separated, without a tab before or after: the primary prefix (with the
// file's '*' for a part), the name, the DXCC number (empty when unknown),
// the continent, the zones and the UTC offset (hours east of Greenwich,
// 1 or 2 decimals: 9.0, -3.5, 5.75) with the entry's overrides.
void AppendEntityColumns(std::string& out, const CallEntity& entity);
std::string FormatUtcOffset(double hours);

// A call's entity as the message of a call that has none: "no entity for
// W1AW/MM (maritime mobile)", "\"W1#\": not a call ...".
std::string NoEntityText(std::string_view call, CallOutcome outcome);

// The answers for calls from one country file and station.  The answers
// for one place are computed on the first call there and kept for the
// others, safely from any number of threads (--jobs): a batch of calls
// costs a lookup and a row each.
class CallAnswers {
 public:
  CallAnswers(const CountryFile& file, const CalcPoint* home, bool exact);

  // The column names: CallColumns, and StationColumns with a station.
  std::string Header() const;

  // The row of call, with its line end, appended to out: the call in upper
  // case, AppendEntityColumns's, then the place's.  False, with out
  // unchanged and the reason in why (NoEntityText), for a call with no
  // entity.
  bool Row(std::string_view call, std::string& out, std::string& why) const;

  // The readable report of call, its lines appended to out: the call, its
  // entity's name and primary prefix; the DXCC number, continent, zones,
  // UTC offset and point; with a station the distance and both bearings
  // (and the line of the pair report for bearings in doubt).  False as Row.
  bool Report(std::string_view call, std::string& out, std::string& why) const;

  // A line of standard input (tavo-calc --call -): no words, an empty
  // line; one call, its row; anything else an ERROR row ("ERROR", a tab
  // and the reason), with false.  A carriage return before the line end
  // is dropped.
  bool Line(std::string_view line, std::string& out) const;

 private:
  struct Place {
    std::once_flag computed;
    PlaceAnswer answer;
  };
  const PlaceAnswer& PlaceOf(const CallEntity& entity) const;
  // The entity of call, or false with NoEntityText in why.
  bool Find(std::string_view call, CallEntity& entity, std::string& why) const;

  const CountryFile& file_;
  const CalcPoint* home_;
  bool exact_;
  std::unique_ptr<Place[]> places_;
};
