/*
 * Tallies an ADIF log by band and writes the tally as tab-separated rows. AdifStats has
 * EachLogRecord hand it the records one at a time, judges and counts each, and adds it to its
 * band's entry; rows are written only once the whole log has been read. SquareIndex numbers the
 * squares so that each band can tick off those it has worked.
 */
#include "calc/log_stats.h"

#include <vector>

#include "adif/bands.h"
#include "calc/log_list.h"

namespace {

// Fields A to R by A to R, squares 0 to 9 by 0 to 9.
constexpr std::size_t SquaresOfTheWorld = 18 * 18 * 100;

// The 4-character square of a locator of at least 4, as a number below
// SquaresOfTheWorld.
std::size_t SquareIndex(const std::string& grid) {
  // The caller must make sure that grid is a valid locator of 4 characters or more, since nothing
  // is checked here. Letters of either case give the same number.
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  const std::size_t f = static_cast<std::size_t>(upper(grid[0]) - 'A');
  const std::size_t g = static_cast<std::size_t>(upper(grid[1]) - 'A');
  const std::size_t s = static_cast<std::size_t>(grid[2] - '0'), t = static_cast<std::size_t>(grid[3] - '0');
  // FN31 gives f 5 and g 13, so (5 * 18 + 13) * 100 + 31 = 10331; the highest, RR99, gives 32399,
  // one below SquaresOfTheWorld.
  return (f * 18 + g) * 100 + s * 10 + t;
}

}  // namespace

bool AdifStats(AdifSource& source, const AdifSettings& settings, bool header, AdifSink& out,
               AdifSummary& summary, AdifFault& fault, bool& readFailed) {
  summary = AdifSummary();
  struct Band {
    long records = 0, distances = 0, squares = 0;
    // One flag per square of the world, left empty until the band has its first square, so bands
    // without any take no room for it.
    std::vector<bool> worked;
    AdifBestDx best;
  };
  std::vector<Band> bands(AdifNoBand + 1);
  LogOutcome outcome;  // kept from record to record, with its room
  AdifFields fields;
  fields.band = true;
  const bool ok =
      EachLogRecord(source, settings.bufferBytes, fields, fault, readFailed,
                    [&](AdifReader&, const AdifReader::Mark&, AdifToken end, const AdifRecord& record) {
                      if (end != AdifToken::Eor) return true;
                      JudgeLogRecord(record, settings, false, outcome);
                      CountLogRecord(record, outcome, settings, summary);
                      Band& band = bands[AdifBandIndex(record.band.text)];
                      ++band.records;
                      // Counted before the skip test below, so a record that yields no distance
                      // can still add a square. Only the first 4 characters matter: FN31 and
                      // FN31pr are one square here.
                      if (record.grid.Locator() && record.grid.text.size() >= 4) {
                        if (band.worked.empty()) band.worked.assign(SquaresOfTheWorld, false);
                        const std::size_t square = SquareIndex(record.grid.text);
                        if (!band.worked[square]) {
                          band.worked[square] = true;
                          ++band.squares;
                        }
                      }
                      if (outcome.skip != AdifSkip::None) return true;
                      ++band.distances;
                      // The any test lets the first distance in, even one of 0 km; after that only
                      // a greater one replaces it, so the earliest record keeps a tie.
                      if (!band.best.any || outcome.stationKm > band.best.km) {
                        band.best.any = true;
                        band.best.km = outcome.stationKm;
                        band.best.call = record.call.text;
                      }
                      return true;
                    });
  // Nothing has been put to out by this point, so a failed read leaves no partial table.
  if (!ok) return false;
  if (header) {
    out.Put(AdifStatsHeader);
    out.Put("\n");
  }
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const Band& band = bands[i];
    if (band.records == 0) continue;
    std::string row(AdifBandName(i));
    row += '\t' + std::to_string(band.records) + '\t' + std::to_string(band.distances) + '\t' +
           std::to_string(band.squares) + '\t';
    if (band.best.any) {
      row += FormatDistance(band.best.km) + '\t';
      AppendLogCell(row, band.best.call);
    } else {
      // The row already ends in a tab, so one more leaves both best columns empty and the column
      // count the same as in other rows.
      row += '\t';
    }
    row += '\n';
    out.Put(row);
  }
  return true;
}
