#include "adif/record.h"

#include <iterator>
#include <string_view>

namespace {

// ANT_PATH's letters, in AdifPath's order.
constexpr const char* PathLetters[] = {"S", "L", "G", "O"};

bool IsLineBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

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
      if (IsLineBlank(c)) {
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

// The value of the first field of its name (seen tells whether one came
// already); the reader skips the data's leading blanks and tabs, the
// trailing ones are trimmed here, in place.
void Keep(AdifReader& reader, AdifValue& value, bool& seen) {
  if (seen) return;
  seen = true;
  reader.ReadData(value.text, AdifValueBytes, value.cut);
  std::size_t n = value.text.size();
  while (n > 0 && IsLineBlank(value.text[n - 1])) --n;
  value.text.resize(n);
}

void Clear(AdifValue& value) {
  value.text.clear();
  value.cut = false;
}

// The words of each reason: as a row or a line gives it, and as a summary
// counts it ("2 without GRIDSQUARE"), in AdifSkip's order, with the count
// of it.
struct SkipWords {
  AdifSkip skip;
  long AdifSkipCounts::*count;
  const char* reason;
  const char* counted;
};
constexpr SkipWords Words[] = {
    {AdifSkip::KeptDistance, &AdifSkipCounts::keptDistance, "a DISTANCE already", "with a DISTANCE already"},
    {AdifSkip::NoGrid, &AdifSkipCounts::noGrid, "no GRIDSQUARE", "without GRIDSQUARE"},
    {AdifSkip::BadGrid, &AdifSkipCounts::badGrid, "GRIDSQUARE not a valid locator",
     "with a GRIDSQUARE that is not a valid locator"},
    {AdifSkip::NoMyGrid, &AdifSkipCounts::noMyGrid, "no MY_GRIDSQUARE", "without MY_GRIDSQUARE"},
    {AdifSkip::BadMyGrid, &AdifSkipCounts::badMyGrid, "MY_GRIDSQUARE not a valid locator",
     "with a MY_GRIDSQUARE that is not a valid locator"},
    {AdifSkip::BadPath, &AdifSkipCounts::badPath, "ANT_PATH not S, L, G or O",
     "with an ANT_PATH other than S, L, G or O"},
};

const SkipWords* WordsOf(AdifSkip skip) {
  for (const SkipWords& words : Words) {
    if (words.skip == skip) return &words;
  }
  return nullptr;
}

}  // namespace

AdifToken ReadAdifRecord(AdifReader& reader, const AdifFields& fields, AdifRecord& record) {
  record.number = reader.Record();
  for (AdifValue* value : {&record.call, &record.date, &record.time, &record.band, &record.mode, &record.grid,
                           &record.myGrid, &record.antPath}) {
    Clear(*value);
  }
  record.distanceFields = 0;
  record.distanceNumber = false;
  record.eorStart = record.end = 0;
  bool call = false, date = false, time = false, band = false, mode = false;
  bool grid = false, myGrid = false, antPath = false;
  for (;;) {
    const AdifToken token = reader.Next();
    if (token != AdifToken::Field) {
      if (token == AdifToken::Other) continue;
      if (token == AdifToken::Eor) record.eorStart = reader.Tag().start;
      record.end = reader.Here().offset;
      return token;
    }
    // The names by their length first: most fields are none of them.
    const std::string_view name = reader.Tag().name;
    switch (name.size()) {
      case 4:
        if (AdifSameName(name, "CALL")) {
          Keep(reader, record.call, call);
        } else if (fields.band && AdifSameName(name, "BAND")) {
          Keep(reader, record.band, band);
        } else if (fields.mode && AdifSameName(name, "MODE")) {
          Keep(reader, record.mode, mode);
        }
        break;
      case 7:
        if (fields.when && AdifSameName(name, "TIME_ON")) Keep(reader, record.time, time);
        break;
      case 8:
        if (fields.distance && AdifSameName(name, "DISTANCE")) {
          const std::uint64_t start = reader.Tag().start;
          DistanceNumber number;
          reader.ReadData(number);
          if (number.Holds()) record.distanceNumber = true;
          if (record.distanceFields < AdifRecord::MaxSpans)
            record.distances[static_cast<std::size_t>(record.distanceFields)] = {start, reader.Here().offset};
          ++record.distanceFields;
        } else if (AdifSameName(name, "ANT_PATH")) {
          Keep(reader, record.antPath, antPath);
        } else if (fields.when && AdifSameName(name, "QSO_DATE")) {
          Keep(reader, record.date, date);
        }
        break;
      case 10:
        if (AdifSameName(name, "GRIDSQUARE")) Keep(reader, record.grid, grid);
        break;
      case 13:
        if (AdifSameName(name, "MY_GRIDSQUARE")) Keep(reader, record.myGrid, myGrid);
        break;
      default:
        break;
    }
  }
}

bool ReadAdifPath(const AdifValue& antPath, AdifPath& path) {
  if (antPath.cut || antPath.text.size() > 1) return false;
  char c = antPath.text.empty() ? 'S' : antPath.text[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (std::size_t i = 0; i < std::size(PathLetters); ++i) {
    if (PathLetters[i][0] == c) {
      path = static_cast<AdifPath>(i);
      return true;
    }
  }
  return false;
}

const char* AdifPathLetter(AdifPath path) { return PathLetters[static_cast<std::size_t>(path)]; }

AdifSkip JudgeAdifRecord(const AdifRecord& record, bool keepDistance, AdifFrom from, AdifPath& path,
                         bool contactElsewhere) {
  path = AdifPath::Short;
  if (keepDistance && record.distanceNumber) return AdifSkip::KeptDistance;
  if (!contactElsewhere) {
    if (record.grid.Empty()) return AdifSkip::NoGrid;
    if (!record.grid.Locator()) return AdifSkip::BadGrid;
  }
  if (from != AdifFrom::Elsewhere) {
    if (record.myGrid.Empty()) {
      if (from == AdifFrom::Record) return AdifSkip::NoMyGrid;
    } else if (!record.myGrid.Locator()) {
      return AdifSkip::BadMyGrid;
    }
  }
  return ReadAdifPath(record.antPath, path) ? AdifSkip::None : AdifSkip::BadPath;
}

const char* AdifSkipReason(AdifSkip skip) {
  const SkipWords* words = WordsOf(skip);
  return words != nullptr ? words->reason : "";
}

void CountAdifSkip(AdifSkipCounts& counts, AdifSkip skip) {
  if (const SkipWords* words = WordsOf(skip)) ++(counts.*(words->count));
}

long AdifSkipped(const AdifSkipCounts& counts) {
  long n = 0;
  for (const SkipWords& words : Words) n += counts.*(words.count);
  return n;
}

std::string AdifSkipCountsText(const AdifSkipCounts& counts) {
  std::string text;
  for (const SkipWords& words : Words) {
    const long n = counts.*(words.count);
    if (n == 0) continue;
    if (!text.empty()) text += ", ";
    text += std::to_string(n) + " " + words.counted;
  }
  return text;
}
