/*
 * Turns an ADIF log into a request for a great-circle map, in three steps that have to run in
 * order. ReadLogContacts goes through the log once and gathers the usable contacts by square;
 * LogMapCentre takes the centre from the caller or from the station squares met in that pass;
 * BuildLogMapRequest sorts the squares by distance from that centre and fills the targets and the
 * legend. It also fills the summary that LogMapSummaryText puts into words. Band indexes link the
 * steps: they count contacts, order the legend and serve as colours.
 */
#include "calc/log_map.h"

#include <algorithm>
#include <map>
#include <utility>

#include "adif/bands.h"
#include "adif/record.h"
#include "calc/map_request.h"
#include "calc/output.h"
#include "coords/degrees.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/exact.h"
#include "text/format.h"

namespace {

// After a label's numbers when they are the long path's.
constexpr const char* LongPathMark = "long path";

}  // namespace

// After a false return contacts still holds what was gathered before the fault, so it is of use
// only when the result is true.
bool ReadLogContacts(AdifSource& source, SquareCompletion squares, LogContacts& contacts, AdifFault& fault,
                     bool& readFailed) {
  contacts = LogContacts();
  readFailed = false;
  AdifReader reader(source);
  // From a square's latitude and longitude to its place in contacts.squares. Places are kept
  // rather than pointers, because push_back may move the squares.
  std::map<std::pair<long double, long double>, std::size_t> index;
  AdifRecord record;  // kept from record to record, with its room
  AdifFields fields;
  fields.band = true;
  std::string why;
  for (;;) {
    const AdifToken token = ReadAdifRecord(reader, fields, record);
    if (token == AdifToken::Fault) {
      fault = reader.Fault();
      readFailed = reader.ReadFailed();
      return false;
    }
    if (token == AdifToken::End) return true;
    if (token != AdifToken::Eor) continue;  // the header
    ++contacts.records;
    // Done before the record is judged, so a record skipped for its GRIDSQUARE still has a say in
    // the map's centre. A MY_GRIDSQUARE that does not parse is passed over and does not make the
    // record a skipped one.
    if (record.myGrid.Locator()) {
      CalcPoint mine;
      if (ParseGridSquare(record.myGrid.text, mine, why, squares) &&
          std::find(contacts.myGrids.begin(), contacts.myGrids.end(), mine.grid) == contacts.myGrids.end()) {
        contacts.myGrids.push_back(mine.grid);
      }
    }
    // The map's centre is the caller's: a record is drawn by its GRIDSQUARE
    // and ANT_PATH alone.
    AdifPath path = AdifPath::Short;
    AdifSkip skip = JudgeAdifRecord(record, false, AdifFrom::Elsewhere, path);
    CalcPoint point;
    if (skip == AdifSkip::None && !ParseGridSquare(record.grid.text, point, why, squares))
      skip = AdifSkip::BadGrid;
    if (skip != AdifSkip::None) {
      CountAdifSkip(contacts, skip);
      continue;
    }
    const bool longPath = path == AdifPath::Long;
    ++contacts.contacts;
    if (longPath) ++contacts.longPath;
    const std::size_t band = AdifBandIndex(record.band.text);
    // The size is read before a new square is pushed, so it is the place that square is about to
    // take. For a known point emplace changes nothing and at leads to the earlier place: with
    // three squares held, a new point gets 3 and a repeat of the second finds 1.
    const auto [at, added] = index.emplace(std::make_pair(point.lat, point.lon), contacts.squares.size());
    if (added) {
      LogSquare square;
      square.point = point;
      square.band = band;
      square.call = record.call.text;
      contacts.squares.push_back(std::move(square));
    }
    LogSquare& square = contacts.squares[at->second];
    ++square.contacts;
    ++contacts.bandContacts[band];
    square.band = std::min(square.band, band);
    // Keeps bands sorted and free of duplicates. With {3, 5} held, band 4 finds the place of 5 and
    // goes in before it, while band 5 finds itself and is not added again.
    const auto place = std::lower_bound(square.bands.begin(), square.bands.end(), band);
    if (place == square.bands.end() || *place != band) square.bands.insert(place, band);
    (longPath ? square.longPath : square.shortPath) = true;
  }
}

bool LogMapCentre(const LogContacts& contacts, const CalcPoint* from, CalcPoint& centre, std::string& error,
                  SquareCompletion squares) {
  // The caller's point wins outright, so a log made from several stations is accepted when a
  // centre is given.
  if (from != nullptr) {
    centre = *from;
    return true;
  }
  if (contacts.myGrids.empty()) {
    error = "the log gives no MY_GRIDSQUARE: name FROM, the map's centre, or use --home";
    return false;
  }
  if (contacts.myGrids.size() > 1) {
    constexpr std::size_t Listed = 8;
    error =
        "the log's records give " + std::to_string(contacts.myGrids.size()) + " different MY_GRIDSQUAREs (";
    for (std::size_t i = 0; i < contacts.myGrids.size() && i < Listed; ++i) {
      if (i > 0) error += ", ";
      error += contacts.myGrids[i];
    }
    // With 10 squares, 8 are listed and "and 2 more" follows.
    if (contacts.myGrids.size() > Listed)
      error += " and " + std::to_string(contacts.myGrids.size() - Listed) + " more";
    error += "): name FROM, the map's centre, or use --home";
    return false;
  }
  // Only the text of the square was kept, so its point is worked out again; squares should be the
  // setting ReadLogContacts was given, or the point may differ.
  std::string why;
  return ParseGridSquare(contacts.myGrids[0], centre, why, squares);
}

void BuildLogMapRequest(const LogContacts& contacts, const CalcPoint& centre, const LogMapOptions& options,
                        MapRequest& request, LogMapSummary& summary) {
  summary = LogMapSummary();
  summary.records = contacts.records;
  summary.contacts = contacts.contacts;
  summary.squares = static_cast<long>(contacts.squares.size());
  // Copies the skip counts alone: the cast picks the base part of summary, and the base part of
  // contacts is what is assigned to it.
  static_cast<AdifSkipCounts&>(summary) = contacts;
  summary.longPath = contacts.longPath;

  MapPosition(centre, request.centreLat, request.centreLon);
  request.centreGrid = centre.grid;
  request.miles = options.miles;
  request.lines = options.paths;
  request.targets.clear();
  // Farthest first: the best DX gets the first label.  The order is the
  // exact geodesic's (one distance-only call a square); the labels' numbers
  // are the command's own (ComputeLine), worked out for the labelled only.
  struct Line {
    // The place in contacts.squares. Sorting these small entries leaves the squares themselves,
    // which are const here, in the order first met.
    std::size_t square;
    // Serves only to compare squares with each other, so it keeps the metres that Inverse gives.
    double km;
  };
  std::vector<Line> lines;
  lines.reserve(contacts.squares.size());
  const GeographicLib::Geodesic& clarke = ClarkeGeodesic();
  double centreLat = 0, centreLon = 0;
  MapPosition(centre, centreLat, centreLon);
  for (std::size_t i = 0; i < contacts.squares.size(); ++i) {
    double lat = 0, lon = 0, metres = 0;
    MapPosition(contacts.squares[i].point, lat, lon);
    clarke.Inverse(centreLat, centreLon, lat, lon, metres);
    lines.push_back(Line{i, metres});
  }
  // Squares at equal distance keep the order in which the log first named them, so the same log
  // gives its labels in the same order.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.km > b.km; });
  // The two special values are negative and must be tested before the cast, which would turn them
  // into huge counts. The result may exceed the number of squares: with 150 squares the default is
  // still 200, and the loop below simply ends first.
  const std::size_t labelled = options.labels == LogLabelsAll ? lines.size()
                               : options.labels == LogLabelsDefault
                                   ? static_cast<std::size_t>(LogLabelsOffered)
                                   : static_cast<std::size_t>(options.labels);
  // Every band present, in the order of the spectrum, with its contacts;
  // a band's colour is its index, the same on every map.
  request.legend.clear();
  for (std::size_t band = 0; band < contacts.bandContacts.size(); ++band) {
    const long n = contacts.bandContacts[band];
    if (n == 0) continue;
    request.legend.push_back(MapLegendEntry{std::string(AdifBandName(band)) + "  " + std::to_string(n),
                                            static_cast<int>(band), n});
  }
  request.targets.reserve(lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const LogSquare& square = contacts.squares[lines[k].square];
    MapTarget target;
    MapPosition(square.point, target.lat, target.lon);
    CalcLine line;
    // The farthest square is computed even when no labels are wanted (labels 0), because the
    // summary takes its best distance from this line.
    if (k < labelled || k == 0) ComputeLine(centre, square.point, options.exact, line);
    if (k < labelled) {
      target.name = square.point.grid;
      target.detail = MapLabelDetail(line, options.miles);
      // A square worked on the long path alone: the path that was used,
      // its distance and bearing, marked as such.
      if (square.longPath && !square.shortPath) {
        CalcLine longLine;
        ExactLongPath(centre.lat, centre.lon, square.point.lat, square.point.lon, longLine.forward,
                      longLine.reverse, longLine.km);
        // ExactLongPath gives the bearings and kilometres only, so the miles have to be derived
        // before MapLabelDetail is asked for either unit.
        longLine.miles = longLine.km / KilometresPerMile;
        target.detail = MapLabelDetail(longLine, options.miles) + "  " + LongPathMark;
      }
    }
    target.colour = static_cast<int>(square.band);
    // The lowest band is already the target's colour: bands {3, 5, 7} give colour 3 and
    // moreColours {5, 7}.
    for (std::size_t b : square.bands) {
      if (b != square.band) target.moreColours.push_back(static_cast<int>(b));
    }
    target.count = square.contacts;
    target.shortPath = square.shortPath;
    // Without lines to draw, the long path is left out of the target. A square worked both ways
    // has shortPath set as well, and so carries both.
    if (square.longPath && options.paths) {
      long double forward = 0, reverse = 0, km = 0;
      ExactLongPath(centre.lat, centre.lon, square.point.lat, square.point.lon, forward, reverse, km);
      target.longPath = true;
      target.longAzimuth = static_cast<double>(forward);
      target.longKm = static_cast<double>(km);
    }
    request.targets.push_back(std::move(target));
    // The first in sorted order is the farthest. With no squares the loop does not run and best
    // stays false, which keeps the best DX out of the summary text.
    if (k == 0) {
      summary.best = true;
      summary.bestCall = square.call;
      summary.bestGrid = square.point.grid;
      summary.bestKm = line.km;
    }
  }
}

std::string LogMapSummaryText(const LogMapSummary& s) {
  std::string text = FormatCount(s.records, "record", "records") + " read, " +
                     FormatCount(s.contacts, "contact", "contacts") + " drawn in " +
                     FormatCount(s.squares, "square", "squares");
  if (const long skipped = AdifSkipped(s); skipped > 0) {
    text += ", " + std::to_string(skipped) + " skipped (" + AdifSkipCountsText(s) + ")";
  }
  // Parts with nothing to tell are left out: no skipped records, no long path or no best contact
  // each drop their words. The distance is in kilometres even when the map's labels are in miles.
  if (s.longPath > 0) text += "; " + std::to_string(s.longPath) + " on the long path";
  if (s.best) {
    text += "; best DX ";
    if (!s.bestCall.empty()) text += s.bestCall + " in ";
    text += s.bestGrid + " at " + FormatFixed(s.bestKm, 0, 0) + " km";
  }
  return text;
}
