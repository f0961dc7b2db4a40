#include "calc/adif.h"

#include <array>
#include <vector>

#include "grid/codec.h"

namespace {

// What a record is judged and listed by, each value bounded.
struct Qso {
  long number = 0;
  std::string call, date, time, band, mode;
  std::string grid, myGrid, antPath;
  bool gridTooLong = false, myGridTooLong = false, antPathTooLong = false;
  int distanceFields = 0;
  bool distanceNumber = false;  // a DISTANCE that holds a number (DistanceNumber)
  // Where the record's DISTANCE fields (the first few) and its <EOR> lie,
  // so that a record still in the reader's buffer is copied from there.
  struct Span {
    std::uint64_t start = 0, end = 0;  // the "<" of the tag, the end of the data
  };
  static constexpr int MaxSpans = 8;
  std::array<Span, MaxSpans> distances{};
  std::uint64_t eorStart = 0, end = 0;

  // Empty again for the next record, the strings keeping their room.
  void Reset(long record) {
    number = record;
    for (std::string* value : {&call, &date, &time, &band, &mode, &grid, &myGrid, &antPath}) value->clear();
    gridTooLong = myGridTooLong = antPathTooLong = false;
    distanceFields = 0;
    distanceNumber = false;
    eorStart = end = 0;
  }
};

// Leading blanks stay. A value of nothing but blanks becomes empty, and Judge then takes it as not
// given.
std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Whether a DISTANCE's data, given as it comes, holds a number: digits
// with at most one decimal point (5458.763, 5000, 5000., .5), with blanks,
// tabs and line ends before and after it and nowhere else; no sign, no
// exponent: ADIF's DISTANCE, a number not below 0.  Judged piece by piece
// as the data comes, so that its length has no bound.
class DistanceNumber : public AdifSink {
 public:
  void Put(std::string_view bytes) override {
    for (const char c : bytes) {
      if (state_ == State::No) return;
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        if (state_ == State::Number) state_ = State::After;
      } else if (state_ == State::After) {
        state_ = State::No;
      } else if (c >= '0' && c <= '9') {
        digits_ = true;
        state_ = State::Number;
      } else if (c == '.' && !point_) {
        point_ = true;
        state_ = State::Number;
      } else {
        state_ = State::No;
      }
    }
  }
  bool Holds() const { return state_ != State::No && digits_; }

 private:
  enum class State { Before, Number, After, No };
  State state_ = State::Before;
  bool digits_ = false, point_ = false;
};

// One value of the record: the first field of its name counts.
void Keep(AdifReader& reader, std::string& value, bool* tooLong, bool& seen) {
  // A repeated field returns before its data is read, and the reader's next step passes over it.
  // An empty first field counts as well: a later one with a value does not replace it.
  if (seen) return;
  seen = true;
  bool truncated = false;
  reader.ReadData(value, AdifValueBytes, truncated);
  // Trimming only shortens the tail, so a resize in place is enough and keeps the string's room.
  value.resize(TrimEnd(value).size());
  if (tooLong != nullptr) *tooLong = truncated;
}

// Reads up to the end of the unit (a record, the header, or the text after
// the last record) and returns the token that ends it: Eor, Eoh, End or
// Fault.
// Without all, only the values a distance needs and the CALL of the best
// DX are kept.
AdifToken Gather(AdifReader& reader, bool all, Qso& qso) {
  qso.Reset(reader.Record());
  bool call = false, date = false, time = false, band = false, mode = false;
  bool grid = false, myGrid = false, antPath = false;
  for (;;) {
    const AdifToken token = reader.Next();
    if (token != AdifToken::Field) {
      if (token == AdifToken::Other) continue;
      if (token == AdifToken::Eor) qso.eorStart = reader.Tag().start;
      qso.end = reader.Here().offset;
      return token;
    }
    // The names by their length first: most fields are none of them.
    const std::string_view name = reader.Tag().name;
    switch (name.size()) {
      case 4:
        if (AdifSameName(name, "CALL")) {
          Keep(reader, qso.call, nullptr, call);
        } else if (all && AdifSameName(name, "BAND")) {
          Keep(reader, qso.band, nullptr, band);
        } else if (all && AdifSameName(name, "MODE")) {
          Keep(reader, qso.mode, nullptr, mode);
        }
        break;
      case 7:
        if (all && AdifSameName(name, "TIME_ON")) Keep(reader, qso.time, nullptr, time);
        break;
      case 8:
        if (AdifSameName(name, "DISTANCE")) {
          const std::uint64_t start = reader.Tag().start;
          DistanceNumber number;
          reader.ReadData(number);
          if (number.Holds()) qso.distanceNumber = true;
          if (qso.distanceFields < Qso::MaxSpans)
            qso.distances[static_cast<std::size_t>(qso.distanceFields)] = {start, reader.Here().offset};
          ++qso.distanceFields;
        } else if (AdifSameName(name, "ANT_PATH")) {
          Keep(reader, qso.antPath, &qso.antPathTooLong, antPath);
        } else if (all && AdifSameName(name, "QSO_DATE")) {
          Keep(reader, qso.date, nullptr, date);
        }
        break;
      case 10:
        if (AdifSameName(name, "GRIDSQUARE")) Keep(reader, qso.grid, &qso.gridTooLong, grid);
        break;
      case 13:
        if (AdifSameName(name, "MY_GRIDSQUARE")) Keep(reader, qso.myGrid, &qso.myGridTooLong, myGrid);
        break;
      default:
        break;
    }
  }
}

// A record's result.
struct Outcome {
  // The points and the line are good only when skip is None; after a skip they may still hold an
  // earlier record's values.
  AdifSkip skip = AdifSkip::None;
  AdifPath path = AdifPath::Short;
  CalcPoint from, to;
  CalcLine line;
  long double stationKm = 0;  // the short path's length, however the signal went
  std::string display, what;  // of the squares' decoding, unused
};

// No ANT_PATH means the short path. A longer word such as "SHORT" is refused rather than judged by
// its first letter, and path is left as it was when the result is false.
bool ReadPath(const Qso& qso, AdifPath& path) {
  if (qso.antPathTooLong) return false;
  if (qso.antPath.size() > 1) return false;
  const char c = qso.antPath.empty() ? 'S' : qso.antPath[0];
  switch (c) {
    case 'S':
    case 's':
      path = AdifPath::Short;
      return true;
    case 'L':
    case 'l':
      path = AdifPath::Long;
      return true;
    case 'G':
    case 'g':
      path = AdifPath::Grayline;
      return true;
    case 'O':
    case 'o':
      path = AdifPath::Other;
      return true;
    default:
      return false;
  }
}

// The centre of a locator, as ParseGridSquare gives it, without the
// display form of the square (no output of --adif shows it): display and
// what are the caller's, kept from record to record.
bool ReadLocator(const std::string& text, bool tooLong, const AdifSettings& settings, CalcPoint& point,
                 std::string& display, std::string& what) {
  // The form is checked before decoding, and point is written only once both have succeeded.
  if (tooLong || !IsAdifLocator(text)) return false;
  Degrees westLon = 0, lat = 0;
  if (!DecodeGridText(text, settings.squares, westLon, lat, display, what)) return false;
  point.lat = lat;
  // The decoder counts longitude positive to the west, a CalcPoint positive to the east: 75 west
  // comes as 75 and is stored as -75.
  point.lon = -westLon;
  return true;
}

// The distance of one record, or why there is none.  A listing computes
// every record, DISTANCE or not (keptDistance false).
void Judge(const Qso& qso, const AdifSettings& settings, bool keepDistance, Outcome& outcome) {
  outcome.skip = AdifSkip::None;
  outcome.path = AdifPath::Short;
  outcome.stationKm = 0;
  if (keepDistance && qso.distanceNumber && !settings.replace) {
    outcome.skip = AdifSkip::KeptDistance;
    return;
  }
  if (qso.grid.empty() && !qso.gridTooLong) {
    outcome.skip = AdifSkip::NoGrid;
    return;
  }
  if (!ReadLocator(qso.grid, qso.gridTooLong, settings, outcome.to, outcome.display, outcome.what)) {
    outcome.skip = AdifSkip::BadGrid;
    return;
  }
  if (qso.myGrid.empty() && !qso.myGridTooLong) {
    if (settings.home == nullptr) {
      outcome.skip = AdifSkip::NoMyGrid;
      return;
    }
    outcome.from = *settings.home;
  } else if (!ReadLocator(qso.myGrid, qso.myGridTooLong, settings, outcome.from, outcome.display,
                          outcome.what)) {
    outcome.skip = AdifSkip::BadMyGrid;
    return;
  }
  if (!ReadPath(qso, outcome.path)) {
    outcome.skip = AdifSkip::BadPath;
    return;
  }
  ComputeLine(outcome.from, outcome.to, settings.exact, outcome.line, outcome.path == AdifPath::Long);
  outcome.stationKm = outcome.line.km;
  if (outcome.path == AdifPath::Long) {
    CalcLine shortLine;
    ComputeLine(outcome.from, outcome.to, settings.exact, shortLine);
    outcome.stationKm = shortLine.km;
  }
}

// Each record adds one to records and one to either written or a single skip counter, so that the
// counters add up to records. SummaryText relies on this for its total of skipped records.
void Count(const Qso& qso, const Outcome& outcome, const AdifSettings& settings, AdifSummary& summary) {
  ++summary.records;
  switch (outcome.skip) {
    case AdifSkip::None:
      break;
    case AdifSkip::KeptDistance:
      ++summary.keptDistance;
      break;
    case AdifSkip::NoGrid:
      ++summary.noGrid;
      break;
    case AdifSkip::BadGrid:
      ++summary.badGrid;
      break;
    case AdifSkip::NoMyGrid:
      ++summary.noMyGrid;
      break;
    case AdifSkip::BadMyGrid:
      ++summary.badMyGrid;
      break;
    case AdifSkip::BadPath:
      ++summary.badPath;
      break;
  }
  if (outcome.skip != AdifSkip::None) {
    // The date and time are filled only if Gather ran with all set, which FillDistances does when
    // this callback is present.
    if (settings.skipped) {
      std::string line = "record " + std::to_string(qso.number) + " (CALL " + qso.call + ", QSO_DATE " +
                         qso.date + ", TIME_ON " + qso.time + "): " + AdifSkipReason(outcome.skip);
      settings.skipped(line);
    }
    return;
  }
  // Counts the distances computed, also for a listing or the statistics, where no log is written.
  ++summary.written;
  if (outcome.path == AdifPath::Long) ++summary.longPath;
  if (outcome.path == AdifPath::Grayline) ++summary.grayline;
  if (outcome.path == AdifPath::Other) ++summary.otherPath;
  // The first distance is taken whatever it is, even 0 km; after that only a longer one replaces
  // it, so of equal distances the earliest record stays.
  if (!summary.best.any || outcome.stationKm > summary.best.km) {
    summary.best.any = true;
    summary.best.km = outcome.stationKm;
    summary.best.call = qso.call;
    summary.best.grid = qso.grid;
  }
}

// Copies the unit that starts at the reader's place to out, up to and
// including the token that ends it.  With km not empty the record's
// DISTANCE fields are rewritten to it (rewrite), or one is put before its
// <EOR> (insert); field is the caller's, for the new tags.
AdifToken CopyUnit(AdifReader& reader, AdifSink& out, const std::string& km, bool rewrite, bool insert,
                   std::string& field) {
  // The echo carries what the reader passes between the tags, field data included. The tags are
  // put by hand below, which is what allows them to be replaced.
  reader.SetEcho(&out);
  for (;;) {
    const AdifToken token = reader.Next();
    const AdifTag& tag = reader.Tag();
    switch (token) {
      case AdifToken::Field:
        // Each DISTANCE field of the record is rewritten, repeated ones too. Name and type stay as
        // written and only the length changes: with a km of four characters, <Distance:0:N>
        // becomes <Distance:4:N> and the number.
        if (rewrite && AdifSameName(tag.name, "DISTANCE")) {
          field.clear();
          AppendAdifTag(field, tag.name, km.size(), tag.type, tag.typeColon);
          field += km;
          out.Put(field);
          // Passes the old value without echoing it; otherwise it would follow the new one in the
          // output.
          reader.SkipData();
        } else {
          out.Put(tag.text);
        }
        break;
      case AdifToken::Other:
      case AdifToken::Eoh:
        out.Put(tag.text);
        if (token == AdifToken::Eoh) {
          reader.SetEcho(nullptr);
          return token;
        }
        break;
      case AdifToken::Eor:
        if (insert) {
          field.clear();
          // The new field takes the letter case of the record's own end tag: <eor> gets distance,
          // <EOR> gets DISTANCE.
          AppendAdifTag(field, AdifIsLowerName(tag.name) ? "distance" : "DISTANCE", km.size());
          field += km;
          field += ' ';
          out.Put(field);
        }
        out.Put(tag.text);
        // The echo must be off before returning, because the same reader gathers the next unit,
        // and that first reading would otherwise go to the output as well.
        reader.SetEcho(nullptr);
        return token;
      case AdifToken::End:
      case AdifToken::Fault:
        // There is no tag to put here: any text before the end has already gone out through the
        // echo.
        reader.SetEcho(nullptr);
        return token;
    }
  }
}

// The same as CopyUnit for a record the reader's buffer still holds whole
// (bytes, from its start), without reading it again.  False when it cannot
// be done so: more DISTANCE fields than were kept.
// field is the caller's, for the new tags.
bool CopyHeld(std::string_view bytes, std::uint64_t start, const Qso& qso, AdifSink& out,
              const std::string& km, bool rewrite, bool insert, std::string& field) {
  // Decided before the first Put, so that after a false the caller can start again with CopyUnit
  // without writing anything twice.
  if (rewrite && qso.distanceFields > Qso::MaxSpans) return false;
  // Turns a reader offset into an index in bytes: with the record starting at 1000, a tag at 1040
  // is at 40.
  auto at = [&](std::uint64_t offset) { return static_cast<std::size_t>(offset - start); };
  // The index of the first byte not yet dealt with; each step puts the bytes from here up to its
  // own place and then moves it on.
  std::size_t copied = 0;
  if (rewrite) {
    for (int i = 0; i < qso.distanceFields; ++i) {
      const Qso::Span& span = qso.distances[static_cast<std::size_t>(i)];
      const std::size_t tagStart = at(span.start);
      out.Put(bytes.substr(copied, tagStart - copied));
      // The tag as written: its name, and its type after a second colon.
      const std::string_view tag = bytes.substr(tagStart, bytes.find('>', tagStart) - tagStart);
      // For "<DISTANCE:3:N" the colons are at 9 and 11, which gives the name from 1 to 8 and the
      // type "N". With no second colon the type is empty and no colon is written for it.
      const std::size_t colon = tag.find(':');
      const std::size_t colon2 = tag.find(':', colon + 1);
      field.clear();
      AppendAdifTag(field, tag.substr(1, colon - 1), km.size(),
                    colon2 == std::string_view::npos ? std::string_view() : tag.substr(colon2 + 1),
                    colon2 != std::string_view::npos);
      field += km;
      out.Put(field);
      // Moving on to the end of the old data is what drops the old tag and value.
      copied = at(span.end);
    }
  }
  if (insert) {
    const std::size_t eor = at(qso.eorStart);
    out.Put(bytes.substr(copied, eor - copied));
    const std::string_view eorTag = bytes.substr(eor);
    field.clear();
    AppendAdifTag(field, AdifIsLowerName(eorTag.substr(1, 3)) ? "distance" : "DISTANCE", km.size());
    field += km;
    field += ' ';
    out.Put(field);
    // Stays at the end tag, not past it, so that the last Put writes the <EOR> after the new
    // field.
    copied = eor;
  }
  // With neither rewrite nor insert this is the whole record, byte for byte.
  out.Put(bytes.substr(copied));
  return true;
}

// Always false, so that a caller can fill in the fault and return in one statement. readFailed
// tells a source that could not be read from text that is malformed.
bool Failed(AdifReader& reader, AdifFault& fault, bool& readFailed) {
  fault = reader.Fault();
  readFailed = reader.ReadFailed();
  return false;
}

// The second pass's loop: each unit gathered, judged, and handed to the
// caller's step (which may rewind and copy it).
template <class Step>
bool EachRecord(AdifSource& source, std::size_t bufferBytes, bool all, AdifFault& fault, bool& readFailed,
                Step&& step) {
  readFailed = false;
  AdifReader reader(source, bufferBytes);
  Qso qso;
  for (;;) {
    // Must be taken before Gather reads on: it is the place a step rewinds to when it copies the
    // unit.
    const AdifReader::Mark mark = reader.Here();
    const AdifToken end = Gather(reader, all, qso);
    if (end == AdifToken::Fault) return Failed(reader, fault, readFailed);
    if (!step(reader, mark, end, qso)) return Failed(reader, fault, readFailed);
    // Tested after the step, so that the text behind the last record is handed over too before the
    // loop ends.
    if (end == AdifToken::End) return true;
  }
}

// value appended to out, its tabs and line ends as blanks.
void AppendCleaned(std::string& out, std::string_view value) {
  // Needed because tabs separate the columns of a row and line ends the rows; one such character
  // in a value would shift what follows it.
  for (const char c : value) out += c == '\t' || c == '\r' || c == '\n' ? ' ' : c;
}

std::string Cleaned(std::string_view value) {
  std::string s;
  AppendCleaned(s, value);
  return s;
}

const char* PathName(AdifPath path) {
  switch (path) {
    case AdifPath::Long:
      return "L";
    case AdifPath::Grayline:
      return "G";
    case AdifPath::Other:
      return "O";
    case AdifPath::Short:
      break;
  }
  return "S";
}

// Zero takes the plural: "0 records".
std::string Plural(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// ADIF's bands, in the order of the spectrum.
constexpr std::array<std::string_view, 33> Bands = {
    "2190m", "630m", "560m", "160m", "80m",    "60m", "40m", "30m",   "20m",  "17m",  "15m",
    "12m",   "10m",  "8m",   "6m",   "5m",     "4m",  "2m",  "1.25m", "70cm", "33cm", "23cm",
    "13cm",  "9cm",  "6cm",  "3cm",  "1.25cm", "6mm", "4mm", "2.5mm", "2mm",  "1mm",  "submm",
};
// The two indexes after the 33 bands, 33 and 34, serve for a name not in the table and for no name
// at all. The public constants must agree, which the assertion holds them to.
constexpr std::size_t OtherBand = Bands.size();
constexpr std::size_t NoBand = Bands.size() + 1;
static_assert(OtherBand == AdifOtherBand && NoBand == AdifNoBand);
// Fields A to R by A to R, squares 0 to 9 by 0 to 9.
constexpr std::size_t SquaresOfTheWorld = 18 * 18 * 100;

// Compares without regard to ASCII letter case, the table being in lower case: "20M" gives 8. The
// result is always a valid index into Bands.size() + 2 entries.
std::size_t BandIndex(std::string_view band) {
  if (band.empty()) return NoBand;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < Bands.size(); ++i) {
    const std::string_view name = Bands[i];
    if (name.size() != band.size()) continue;
    std::size_t k = 0;
    while (k < name.size() && lower(band[k]) == name[k]) ++k;
    if (k == name.size()) return i;
  }
  return OtherBand;
}

// The text must already be known as a locator of at least four characters, as nothing is checked
// here. FN31 gives (5 * 18 + 13) * 100 + 31 = 10331, and RR99 gives 32399, the last index below
// SquaresOfTheWorld.
std::size_t SquareIndex(const std::string& grid) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  const std::size_t f = static_cast<std::size_t>(upper(grid[0]) - 'A');
  const std::size_t g = static_cast<std::size_t>(upper(grid[1]) - 'A');
  const std::size_t s = static_cast<std::size_t>(grid[2] - '0'), t = static_cast<std::size_t>(grid[3] - '0');
  return (f * 18 + g) * 100 + s * 10 + t;
}

// Appends to a string it does not own, which must outlive the sink.
class StringSink : public AdifSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  void Put(std::string_view bytes) override { out_ += bytes; }

 private:
  std::string& out_;
};

}  // namespace

// The switch has no default, so a compiler can warn when a new reason is added without a text.
const char* AdifSkipReason(AdifSkip skip) {
  switch (skip) {
    case AdifSkip::KeptDistance:
      return "a DISTANCE already";
    case AdifSkip::NoGrid:
      return "no GRIDSQUARE";
    case AdifSkip::BadGrid:
      return "GRIDSQUARE not a valid locator";
    case AdifSkip::NoMyGrid:
      return "no MY_GRIDSQUARE";
    case AdifSkip::BadMyGrid:
      return "MY_GRIDSQUARE not a valid locator";
    case AdifSkip::BadPath:
      return "ANT_PATH not S, L, G or O";
    case AdifSkip::None:
      break;
  }
  return "";
}

// Only a log that reads through to its end passes; at a fault the right side fills in the details
// and gives the false.
bool CheckAdif(AdifSource& source, AdifFault& fault, bool& readFailed) {
  readFailed = false;
  AdifReader reader(source);
  return reader.Skim() == AdifToken::End || Failed(reader, fault, readFailed);
}

// Output goes out unit by unit, so after a failure the sink already holds the part before it. A
// caller that must not keep half a log has to discard it.
bool FillDistances(AdifSource& source, const AdifSettings& settings, AdifSink& out, AdifSummary& summary,
                   AdifFault& fault, bool& readFailed) {
  summary = AdifSummary();
  // Kept from record to record, with their room.
  std::string km, field;
  Outcome outcome;
  return EachRecord(source, settings.bufferBytes, static_cast<bool>(settings.skipped), fault, readFailed,
                    [&](AdifReader& reader, const AdifReader::Mark& mark, AdifToken end, const Qso& qso) {
                      // Cleared for each unit: the header, the text after the last record and
                      // skipped records are copied with no new distance.
                      km.clear();
                      bool rewrite = false, insert = false;
                      if (end == AdifToken::Eor) {
                        Judge(qso, settings, true, outcome);
                        Count(qso, outcome, settings, summary);
                        if (outcome.skip == AdifSkip::None) {
                          km = FormatDistance(outcome.line.km);
                          // Empty DISTANCE fields are filled where they are.
                          rewrite = qso.distanceFields > 0;
                          // Either the fields there are rewritten or one is added, never both, so
                          // a record does not gain a second DISTANCE.
                          insert = !rewrite;
                        }
                      }
                      std::string_view held;
                      if (end == AdifToken::Eor && reader.Held(mark.offset, qso.end, held) &&
                          CopyHeld(held, mark.offset, qso, out, km, rewrite, insert, field)) {
                        return true;
                      }
                      // The slow way, for units that are not records, records no longer held
                      // whole, or too many DISTANCE fields. The second reading must end in the
                      // same token as the first; if not, the pass fails.
                      reader.Rewind(mark);
                      return CopyUnit(reader, out, km, rewrite, insert, field) == end;
                    });
}

bool ListAdif(AdifSource& source, const AdifSettings& settings, bool header, AdifSink& out,
              AdifSummary& summary, AdifFault& fault, bool& readFailed) {
  summary = AdifSummary();
  if (header) {
    out.Put(AdifListHeader);
    out.Put("\n");
  }
  // Kept from record to record, with their room.
  std::string row;
  Outcome outcome;
  return EachRecord(
      source, settings.bufferBytes, true, fault, readFailed,
      [&](AdifReader&, const AdifReader::Mark&, AdifToken end, const Qso& qso) {
        // The header and the text after the last record give no row; true lets the loop go on.
        if (end != AdifToken::Eor) return true;
        Judge(qso, settings, false, outcome);
        Count(qso, outcome, settings, summary);
        row.clear();
        for (const std::string* value : {&qso.call, &qso.date, &qso.time, &qso.band, &qso.mode}) {
          AppendCleaned(row, *value);
          row += '\t';
        }
        // The same condition under which Judge uses the home point, so the column shows the
        // locator the distance starts from.
        const bool home = qso.myGrid.empty() && !qso.myGridTooLong && settings.home != nullptr;
        if (home) {
          row += settings.home->grid;
        } else {
          AppendCleaned(row, qso.myGrid);
        }
        row += '\t';
        AppendCleaned(row, qso.grid);
        row += '\t';
        // Both branches write five tabs after the path column, so each row has 13 columns. A
        // computed row leaves the last, the reason, empty; a skipped one leaves the four numbers
        // empty.
        if (outcome.skip == AdifSkip::None) {
          row += PathName(outcome.path);
          for (const long double distance : {outcome.line.km, outcome.line.miles}) {
            row += '\t';
            row += FormatDistance(distance);
          }
          for (const long double bearing : {outcome.line.forward, outcome.line.reverse}) {
            row += '\t';
            row += FormatBearing(bearing);
          }
          row += "\t\n";
        } else {
          // Shown as the log gives it, not as a path letter, since it may itself be the reason for
          // the skip.
          AppendCleaned(row, qso.antPath);
          row += "\t\t\t\t\t";
          row += AdifSkipReason(outcome.skip);
          row += '\n';
        }
        out.Put(row);
        return true;
      });
}

bool AdifStats(AdifSource& source, const AdifSettings& settings, bool header, AdifSink& out,
               AdifSummary& summary, AdifFault& fault, bool& readFailed) {
  summary = AdifSummary();
  struct Band {
    long records = 0, distances = 0, squares = 0;
    // One bit for each square, indexed by SquareIndex and allocated at a band's first square, so
    // that bands without squares take no room for it.
    std::vector<bool> worked;
    AdifBestDx best;
  };
  std::vector<Band> bands(Bands.size() + 2);
  Outcome outcome;  // kept from record to record, with its room
  const bool ok = EachRecord(source, settings.bufferBytes, true, fault, readFailed,
                             [&](AdifReader&, const AdifReader::Mark&, AdifToken end, const Qso& qso) {
                               if (end != AdifToken::Eor) return true;
                               Judge(qso, settings, false, outcome);
                               Count(qso, outcome, settings, summary);
                               Band& band = bands[BandIndex(qso.band)];
                               ++band.records;
                               // Judged apart from the distance: a square counts as worked even if
                               // the record was skipped, say for want of MY_GRIDSQUARE. A locator
                               // of two letters names no square, and a longer one counts by its
                               // first four characters.
                               if (!qso.gridTooLong && IsAdifLocator(qso.grid) && qso.grid.size() >= 4) {
                                 if (band.worked.empty()) band.worked.assign(SquaresOfTheWorld, false);
                                 const std::size_t square = SquareIndex(qso.grid);
                                 if (!band.worked[square]) {
                                   band.worked[square] = true;
                                   ++band.squares;
                                 }
                               }
                               if (outcome.skip != AdifSkip::None) return true;
                               ++band.distances;
                               if (!band.best.any || outcome.stationKm > band.best.km) {
                                 band.best.any = true;
                                 band.best.km = outcome.stationKm;
                                 band.best.call = qso.call;
                               }
                               return true;
                             });
  // Nothing has been put so far, so a failed pass leaves the output without even the header.
  if (!ok) return false;
  if (header) {
    out.Put(AdifStatsHeader);
    out.Put("\n");
  }
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const Band& band = bands[i];
    if (band.records == 0) continue;
    std::string row(i < Bands.size() ? Bands[i] : i == OtherBand ? "other" : "none");
    row += '\t' + std::to_string(band.records) + '\t' + std::to_string(band.distances) + '\t' +
           std::to_string(band.squares) + '\t';
    if (band.best.any) row += FormatDistance(band.best.km) + '\t' + Cleaned(band.best.call);
    // Keeps the row's last two columns, the best distance and its call, in place though both are
    // empty.
    if (!band.best.any) row += '\t';
    row += '\n';
    out.Put(row);
  }
  return true;
}

bool FillDistances(std::string_view log, const AdifSettings& settings, std::string& out, AdifSummary& summary,
                   AdifFault& fault) {
  out.clear();
  summary = AdifSummary();
  AdifTextSource source(log);
  bool readFailed = false;
  StringSink sink(out);
  // Both passes read the same source, each with a reader of its own.
  if (!CheckAdif(source, fault, readFailed) ||
      !FillDistances(source, settings, sink, summary, fault, readFailed)) {
    // A failure leaves the caller an empty text with its memory given back and an empty summary;
    // only fault says what happened.
    out.clear();
    out.shrink_to_fit();
    summary = AdifSummary();
    return false;
  }
  return true;
}

std::size_t AdifBandIndex(std::string_view band) { return BandIndex(band); }

std::string_view AdifBandName(std::size_t index) {
  if (index < Bands.size()) return Bands[index];
  return index == OtherBand ? "other" : "none";
}

// With 3 records, 2 of them written and one without a locator, the text is "3 records read, 2
// distances written, 1 skipped (1 without GRIDSQUARE)".
std::string SummaryText(const AdifSummary& s) {
  std::string text = Plural(s.records, "record", "records") + " read, " +
                     Plural(s.written, "distance", "distances") + " written";
  const long skipped = s.keptDistance + s.noGrid + s.badGrid + s.noMyGrid + s.badMyGrid + s.badPath;
  text += ", " + std::to_string(skipped) + " skipped";
  std::string reasons;
  // Reasons that did not occur are left out, and the comma goes only between two that did.
  auto reason = [&](long n, const char* what) {
    if (n == 0) return;
    if (!reasons.empty()) reasons += ", ";
    reasons += std::to_string(n) + " " + what;
  };
  reason(s.keptDistance, "with a DISTANCE already");
  reason(s.noGrid, "without GRIDSQUARE");
  reason(s.badGrid, "with a GRIDSQUARE that is not a valid locator");
  reason(s.noMyGrid, "without MY_GRIDSQUARE");
  reason(s.badMyGrid, "with a MY_GRIDSQUARE that is not a valid locator");
  reason(s.badPath, "with an ANT_PATH other than S, L, G or O");
  if (!reasons.empty()) text += " (" + reasons + ")";
  if (s.longPath > 0) text += "; " + std::to_string(s.longPath) + " on the long path";
  // Both numbers appear as soon as one is above zero, so a text may read "0 grayline and 2 other
  // path".
  if (s.grayline + s.otherPath > 0) {
    text += "; " + std::to_string(s.grayline) + " grayline and " + std::to_string(s.otherPath) +
            " other path, given the short path";
  }
  // The call may be empty, but the locator is not: a record needs a GRIDSQUARE to have a distance
  // at all.
  if (s.best.any) {
    text += "; best DX " + (s.best.call.empty() ? std::string("(no CALL)") : s.best.call) + " in " +
            s.best.grid + " at " + FormatDistance(s.best.km) + " km";
  }
  return text;
}
