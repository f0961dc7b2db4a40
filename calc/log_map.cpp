/*
 * Turns a streamed ADIF log into a map request and a one-line report. ReadLogContacts folds the
 * records into LogContacts, one LogSquare for each decoded position; LogMapCentre then settles the
 * centre from the caller's point or the log's own grids. BuildLogMapRequest needs both: it orders
 * the squares by distance, fills the targets and legend, and gathers the summary that
 * LogMapSummaryText words.
 */
#include "calc/log_map.h"

#include <algorithm>
#include <map>
#include <utility>

#include "calc/adif.h"
#include "calc/map_request.h"
#include "calc/output.h"
#include "coords/degrees.h"
#include "geodesy/exact.h"
#include "text/format.h"

namespace {

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// The bound on each value read: a longer one is no locator, band or path.
constexpr std::size_t ValueBytes = 64;

// The fields gathered since the last end of record or header. The Long flags mark values that ran
// past ValueBytes, which must be rejected even if the part kept looks valid.
struct Record {
  std::string grid, myGrid, band, path, call;
  bool gridLong = false, myGridLong = false, pathLong = false;
};

void Keep(AdifReader& reader, std::string& value, bool& tooLong) {
  reader.ReadData(value, ValueBytes, tooLong);
  value = std::string(TrimBlanks(value));
}

// A missing path counts as S. G and O are accepted but drawn as short, so "g" gives true with
// longPath false, while "SL" gives false and leaves longPath untouched.
bool ReadPath(const Record& r, bool& longPath) {
  if (r.pathLong || r.path.size() > 1) return false;
  const char c = r.path.empty() ? 'S' : r.path[0];
  longPath = c == 'L' || c == 'l';
  return std::string_view("SsLlGgOo").find(c) != std::string_view::npos;
}

// Where the map draws a point: on the globe (a square past field R decodes
// beyond a pole).
void OnTheGlobe(const CalcPoint& point, double& lat, double& lon) {
  // Works on copies, so the point keeps its coordinates as decoded; ComputeLine and ExactLongPath
  // are given those.
  Degrees onLat = point.lat, onLon = point.lon;
  NormalizePoint(onLat, onLon);
  lat = static_cast<double>(onLat);
  lon = static_cast<double>(onLon);
}

std::string Count(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

bool ReadLogContacts(AdifSource& source, SquareCompletion squares, LogContacts& contacts, AdifFault& fault,
                     bool& readFailed) {
  contacts = LogContacts();
  readFailed = false;
  AdifReader reader(source);
  // Keyed by decoded position, so two spellings of one place share a square. It holds indexes
  // rather than pointers because contacts.squares may move as it grows.
  std::map<std::pair<long double, long double>, std::size_t> index;
  Record r;
  // These record that a field has been seen, which an empty value could not show. The first
  // occurrence wins: an empty GRIDSQUARE followed by a filled one still counts as having none.
  bool grid = false, myGrid = false, band = false, path = false, call = false;
  for (;;) {
    const AdifToken token = reader.Next();
    if (token == AdifToken::Fault) {
      // On a fault, contacts keeps what was counted up to that point.
      fault = reader.Fault();
      readFailed = reader.ReadFailed();
      return false;
    }
    if (token == AdifToken::End) return true;
    // Drops whatever the header held, so that none of its fields leak into the first record.
    if (token == AdifToken::Eoh) {
      r = Record();
      grid = myGrid = band = path = call = false;
      continue;
    }
    if (token == AdifToken::Field) {
      const std::string_view name = reader.Tag().name;
      bool unused = false;
      if (!grid && AdifSameName(name, "GRIDSQUARE")) {
        grid = true;
        Keep(reader, r.grid, r.gridLong);
      } else if (!myGrid && AdifSameName(name, "MY_GRIDSQUARE")) {
        myGrid = true;
        Keep(reader, r.myGrid, r.myGridLong);
      } else if (!band && AdifSameName(name, "BAND")) {
        band = true;
        Keep(reader, r.band, unused);
      } else if (!path && AdifSameName(name, "ANT_PATH")) {
        path = true;
        Keep(reader, r.path, r.pathLong);
      } else if (!call && AdifSameName(name, "CALL")) {
        call = true;
        Keep(reader, r.call, unused);
      }
      continue;
    }
    if (token != AdifToken::Eor) continue;
    // One record read.
    ++contacts.records;
    std::string why;
    // Done before the contact's own grid is judged, so a record that is skipped below can still
    // supply the map's centre. An unusable MY_GRIDSQUARE is passed over without being counted.
    if (!r.myGridLong && IsAdifLocator(r.myGrid)) {
      CalcPoint mine;
      if (ParseGridSquare(r.myGrid, mine, why, squares) &&
          std::find(contacts.myGrids.begin(), contacts.myGrids.end(), mine.grid) == contacts.myGrids.end()) {
        contacts.myGrids.push_back(mine.grid);
      }
    }
    CalcPoint point;
    bool longPath = false;
    // Each record ends in exactly one of noGrid, badGrid, badPath or contacts, so the four add up
    // to records. An overlong value counts as bad, not missing, even if trimming left it empty.
    if (r.grid.empty() && !r.gridLong) {
      ++contacts.noGrid;
    } else if (r.gridLong || !IsAdifLocator(r.grid) || !ParseGridSquare(r.grid, point, why, squares)) {
      ++contacts.badGrid;
    } else if (!ReadPath(r, longPath)) {
      ++contacts.badPath;
    } else {
      ++contacts.contacts;
      if (longPath) ++contacts.longPath;
      // The index offered is the slot the push below will fill: with 3 squares held, a new
      // position gets 3. For a known position emplace changes nothing and returns the earlier
      // index.
      const auto [at, added] = index.emplace(std::make_pair(point.lat, point.lon), contacts.squares.size());
      if (added) {
        LogSquare square;
        square.point = point;
        square.band = AdifBandIndex(r.band);
        square.call = r.call;
        contacts.squares.push_back(std::move(square));
      }
      LogSquare& square = contacts.squares[at->second];
      ++square.contacts;
      // The square takes the lowest band index of its contacts, 5 after 7 and 5, whatever their
      // order. Its call stays that of the first contact. Both path flags may end up set.
      square.band = std::min(square.band, AdifBandIndex(r.band));
      (longPath ? square.longPath : square.shortPath) = true;
    }
    r = Record();
    grid = myGrid = band = path = call = false;
  }
}

bool LogMapCentre(const LogContacts& contacts, const CalcPoint* from, CalcPoint& centre, std::string& error,
                  SquareCompletion squares) {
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
    if (contacts.myGrids.size() > Listed)
      error += " and " + std::to_string(contacts.myGrids.size() - Listed) + " more";
    error += "): name FROM, the map's centre, or use --home";
    return false;
  }
  std::string why;
  // This grid already parsed once in ReadLogContacts; squares must be the value used there, or the
  // centre may shift within the square.
  return ParseGridSquare(contacts.myGrids[0], centre, why, squares);
}

// Only the fields assigned here change. Targets and legend are rebuilt from empty, and the rest of
// the request stays as the caller set it.
void BuildLogMapRequest(const LogContacts& contacts, const CalcPoint& centre, const LogMapOptions& options,
                        MapRequest& request, LogMapSummary& summary) {
  summary = LogMapSummary();
  summary.records = contacts.records;
  summary.contacts = contacts.contacts;
  summary.squares = static_cast<long>(contacts.squares.size());
  summary.noGrid = contacts.noGrid;
  summary.badGrid = contacts.badGrid;
  summary.badPath = contacts.badPath;
  summary.longPath = contacts.longPath;

  OnTheGlobe(centre, request.centreLat, request.centreLon);
  request.centreGrid = centre.grid;
  request.miles = options.miles;
  request.lines = options.paths;
  request.targets.clear();
  // Farthest first: the best DX gets the first label.  The order is the
  // exact geodesic's (one distance-only call a square); the labels' numbers
  // are the command's own (ComputeLine), worked out for the labelled only.
  struct Line {
    std::size_t square;
    // Holds the metres that Inverse returns and serves only for ordering; the distances reported
    // come from ComputeLine.
    double km;
  };
  std::vector<Line> lines;
  lines.reserve(contacts.squares.size());
  const GeographicLib::Geodesic& clarke = ClarkeGeodesic();
  double centreLat = 0, centreLon = 0;
  OnTheGlobe(centre, centreLat, centreLon);
  for (std::size_t i = 0; i < contacts.squares.size(); ++i) {
    double lat = 0, lon = 0, metres = 0;
    OnTheGlobe(contacts.squares[i].point, lat, lon);
    clarke.Inverse(centreLat, centreLon, lat, lon, metres);
    lines.push_back(Line{i, metres});
  }
  // Being stable, the sort keeps squares at equal distance in the order the log first gave them.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.km > b.km; });
  // The two named settings are tested before the cast, so options.labels must otherwise be zero or
  // more. The count may exceed the number of lines, since the loop below stops at the last one.
  const std::size_t labelled = options.labels == LogLabelsAll ? lines.size()
                               : options.labels == LogLabelsDefault
                                   ? static_cast<std::size_t>(LogLabelsOffered)
                                   : static_cast<std::size_t>(options.labels);
  // The bands present, in the order of the spectrum, each a colour.
  std::vector<std::size_t> bands;
  for (const LogSquare& s : contacts.squares) bands.push_back(s.band);
  std::sort(bands.begin(), bands.end());
  // unique removes only neighbours, hence the sort first. Squares with bands 5, 9 and 5 leave {5,
  // 9}, and a band's position here is its colour: 0 and 1.
  bands.erase(std::unique(bands.begin(), bands.end()), bands.end());
  request.legend.clear();
  for (std::size_t k = 0; k < bands.size(); ++k) {
    request.legend.push_back(MapLegendEntry{std::string(AdifBandName(bands[k])), static_cast<int>(k)});
  }
  request.targets.reserve(lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const LogSquare& square = contacts.squares[lines[k].square];
    MapTarget target;
    OnTheGlobe(square.point, target.lat, target.lon);
    CalcLine line;
    // The farthest square is computed even when no labels are wanted, because the summary takes
    // its distance from line.
    if (k < labelled || k == 0) ComputeLine(centre, square.point, options.exact, line);
    if (k < labelled) {
      target.name = square.point.grid;
      target.detail = MapLabelDetail(line, options.miles);
    }
    // Each square's band was put into bands above, so lower_bound finds the band itself, at the
    // same position as its legend entry.
    target.colour =
        static_cast<int>(std::lower_bound(bands.begin(), bands.end(), square.band) - bands.begin());
    target.shortPath = square.shortPath;
    // A square worked both ways gets both lines. The long one needs its own azimuth and length.
    if (square.longPath && options.paths) {
      long double forward = 0, reverse = 0, km = 0;
      ExactLongPath(centre.lat, centre.lon, square.point.lat, square.point.lon, forward, reverse, km);
      target.longPath = true;
      target.longAzimuth = static_cast<double>(forward);
      target.longKm = static_cast<double>(km);
    }
    request.targets.push_back(std::move(target));
    // Sorted first means farthest. With no squares the loop never runs, and the summary stays
    // without a best contact.
    if (k == 0) {
      summary.best = true;
      summary.bestCall = square.call;
      summary.bestGrid = square.point.grid;
      summary.bestKm = line.km;
    }
  }
}

std::string LogMapSummaryText(const LogMapSummary& s) {
  std::string text = Count(s.records, "record", "records") + " read, " +
                     Count(s.contacts, "contact", "contacts") + " drawn in " +
                     Count(s.squares, "square", "squares");
  // With 5 records, 3 contacts in 2 squares and 2 records lacking a grid, the text is "5 records
  // read, 3 contacts drawn in 2 squares, 2 skipped (2 without GRIDSQUARE)".
  const long skipped = s.noGrid + s.badGrid + s.badPath;
  if (skipped > 0) {
    text += ", " + std::to_string(skipped) + " skipped (";
    std::string reasons;
    auto add = [&](long n, const char* why) {
      if (n == 0) return;
      if (!reasons.empty()) reasons += ", ";
      reasons += std::to_string(n) + " " + why;
    };
    add(s.noGrid, "without GRIDSQUARE");
    add(s.badGrid, "with a GRIDSQUARE that is not a locator");
    add(s.badPath, "with an ANT_PATH other than S, L, G or O");
    text += reasons + ")";
  }
  if (s.longPath > 0) text += "; " + std::to_string(s.longPath) + " on the long path";
  if (s.best) {
    text += "; best DX ";
    // The call may be empty, if that square's first contact gave none; the text then names the
    // grid alone.
    if (!s.bestCall.empty()) text += s.bestCall + " in ";
    text += s.bestGrid + " at " + FormatFixed(s.bestKm, 0, 0) + " km";
  }
  return text;
}
