#include "calc/adif.h"

#include "adif/read.h"
#include "calc/output.h"

namespace {

std::string Plural(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// One record's output, from the end of the previous one.
struct Filler {
  std::string_view log;
  const AdifSettings& settings;
  std::string& out;
  AdifSummary& summary;

  void operator()(const AdifRecord& record) {
    ++summary.records;
    const std::string_view bytes = log.substr(record.start, record.eorEnd - record.start);
    const AdifField* distance = FindAdifField(record, "DISTANCE");
    if (distance != nullptr && !settings.replace) {
      ++summary.keptDistance;
      out += bytes;
      return;
    }
    std::string why;
    CalcPoint to, from;
    const AdifField* grid = FindAdifField(record, "GRIDSQUARE");
    const std::string_view gridText = grid == nullptr ? std::string_view() : AdifTrimmedData(log, *grid);
    if (gridText.empty()) {
      ++summary.noGrid;
      out += bytes;
      return;
    }
    if (!IsAdifLocator(gridText) || !ParseGridSquare(gridText, to, why, settings.squares)) {
      ++summary.badGrid;
      out += bytes;
      return;
    }
    const AdifField* myGrid = FindAdifField(record, "MY_GRIDSQUARE");
    const std::string_view myText = myGrid == nullptr ? std::string_view() : AdifTrimmedData(log, *myGrid);
    const CalcPoint* start = &from;
    if (myText.empty()) {
      if (settings.home == nullptr) {
        ++summary.noMyGrid;
        out += bytes;
        return;
      }
      start = settings.home;
    } else if (!IsAdifLocator(myText) || !ParseGridSquare(myText, from, why, settings.squares)) {
      ++summary.badMyGrid;
      out += bytes;
      return;
    }
    CalcLine line;
    ComputeLine(*start, to, settings.exact, line);
    const std::string km = FormatDistance(line.km);
    ++summary.written;
    if (distance != nullptr) {
      // Rewritten in place: the name as written, the new length, the type.
      out += log.substr(record.start, distance->tagStart - record.start);
      AppendAdifTag(out, distance->name, km.size(), distance->type, distance->typeColon);
      out += km;
      const std::size_t after = distance->dataStart + distance->dataLength;
      out += log.substr(after, record.eorEnd - after);
      return;
    }
    out += log.substr(record.start, record.eorStart - record.start);
    AppendAdifTag(out, AdifIsLowerName(record.eorName) ? "distance" : "DISTANCE", km.size());
    out += km;
    out += ' ';
    out += log.substr(record.eorStart, record.eorEnd - record.eorStart);
  }
};

}  // namespace

bool FillDistances(std::string_view log, const AdifSettings& settings, std::string& out, AdifSummary& summary,
                   AdifFault& fault) {
  out.clear();
  summary = AdifSummary();
  std::size_t headerEnd = 0;
  Filler filler{log, settings, out, summary};
  // The header, and anything before the first record, goes out as it is:
  // the first record starts where the reader says, so copy up to there
  // lazily through the records' own starts.
  std::size_t copied = 0;
  auto visit = [&](const AdifRecord& record) {
    if (record.start > copied) out += log.substr(copied, record.start - copied);
    filler(record);
    copied = record.eorEnd;
  };
  if (!ReadAdif(log, visit, headerEnd, fault)) {
    out.clear();
    out.shrink_to_fit();
    summary = AdifSummary();
    return false;
  }
  out += log.substr(copied);
  return true;
}

std::string SummaryText(const AdifSummary& s) {
  std::string text = Plural(s.records, "record", "records") + " read, " +
                     Plural(s.written, "distance", "distances") + " written";
  const long skipped = s.keptDistance + s.noGrid + s.badGrid + s.noMyGrid + s.badMyGrid;
  text += ", " + std::to_string(skipped) + " skipped";
  std::string reasons;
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
  if (!reasons.empty()) text += " (" + reasons + ")";
  return text;
}
