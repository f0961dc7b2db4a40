/*
 * Turns the words of the command line into the request that the map is drawn from. BuildMapRequest
 * parses every word first, gathering messages, and writes to request only once all of them could
 * be read. Each target then gets its line from ComputeLine, its text from MapLabelDetail and its
 * drawn place from MapPosition. AutoMapRadiusKm comes after that, since it reads the centre and
 * targets stored in the request.
 */
#include "calc/map_request.h"

#include "coords/degrees.h"
#include "geodesy/exact.h"
#include "text/format.h"
#include "text/word_message.h"

void MapPosition(const CalcPoint& point, double& lat, double& lon) {
  // Copies are normalized, so point keeps its decoded coordinates for ComputeLine.
  Degrees onLat = point.lat, onLon = point.lon;
  NormalizePoint(onLat, onLon);
  lat = static_cast<double>(onLat);
  lon = static_cast<double>(onLon);
}

// The numbers are rounded as tavo-calc's own rows round them, so that the
// map and the command never differ.
std::string MapLabelDetail(const CalcLine& line, bool miles) {
  std::string bearing = FormatFixed(line.forward, 0, 0);
  // Compared after rounding: 359.7 has become "360" by now, while 359.4 is "359" and stays.
  if (bearing == "360") bearing = "0";
  return FormatFixed(miles ? line.miles : line.km, 0, 0) + (miles ? " mi  " : " km  ") + bearing +
         DegreeSignUtf8;
}

std::string MapLabel(const std::string& name, const CalcLine& line, bool miles) {
  return name + "  " + MapLabelDetail(line, miles);
}

bool BuildMapRequest(const std::vector<std::string>& words, const CalcPoint* home, bool exact, bool miles,
                     MapRequest& request, std::vector<std::string>& errors, SquareCompletion squares) {
  errors.clear();
  CalcPoint centre;
  std::size_t first = 0;
  if (home != nullptr) {
    centre = *home;
  } else if (words.empty()) {
    errors.push_back("missing the point FROM, the map's centre");
  } else {
    std::string why;
    // A bad centre does not end the work: the loop below still runs, so bad targets are reported
    // in the same call.
    if (!ParsePoint(words[0], centre, why, squares)) errors.push_back(why);
    first = 1;
  }
  std::vector<CalcPoint> targets;
  std::vector<std::string> names;
  for (std::size_t i = first; i < words.size(); ++i) {
    CalcPoint to;
    std::string why;
    std::string_view word = words[i], name;
    // A=B=IO91wm gives the name A=B and the point IO91wm.
    const std::size_t equals = word.rfind('=');
    if (equals != std::string_view::npos) {
      name = word.substr(0, equals);
      word = word.substr(equals + 1);
      if (name.empty()) {
        errors.push_back(WordMessage(words[i], "the name before '=' is empty"));
        continue;
      }
    }
    if (ParsePoint(word, to, why, squares)) {
      targets.push_back(to);
      // An empty name here means the word had no "=". Both vectors grow together, so names[i]
      // belongs to targets[i].
      names.emplace_back(name.empty() ? to.grid : std::string(name));
    } else {
      errors.push_back(why);
    }
  }
  if (!errors.empty()) return false;
  MapPosition(centre, request.centreLat, request.centreLon);
  request.centreGrid = centre.grid;
  request.miles = miles;
  request.targets.clear();
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const CalcPoint& to = targets[i];
    CalcLine line;
    ComputeLine(centre, to, exact, line);
    MapTarget target;
    MapPosition(to, target.lat, target.lon);
    target.name = names[i];
    target.detail = MapLabelDetail(line, miles);
    request.targets.push_back(target);
  }
  return true;
}

double AutoMapRadiusKm(const MapRequest& request, bool miles, double& held) {
  std::vector<MapDistance> distances;
  distances.reserve(request.targets.size());
  const GeographicLib::Geodesic& clarke = ClarkeGeodesic();
  for (const MapTarget& t : request.targets) {
    double metres = 0;
    // GeographicLib gives NaN for a latitude beyond 90, so this needs the positions MapPosition
    // made, not the decoded ones. The distance comes in metres.
    clarke.Inverse(request.centreLat, request.centreLon, t.lat, t.lon, metres);
    distances.push_back(MapDistance{metres / 1000, t.count});
  }
  return MapAutoRadiusKm(std::move(distances), miles, held);
}
