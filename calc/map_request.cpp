#include "calc/map_request.h"

#include "coords/degrees.h"

namespace {

// Where the map draws a point: on the globe.  A square past field R or
// subsquare X decodes beyond a pole or the 180th meridian (SS00aa); the
// lines are computed from the point as decoded, as tavo does.
void MapPosition(const CalcPoint& point, double& lat, double& lon) {
  Degrees onLat = point.lat, onLon = point.lon;
  NormalizePoint(onLat, onLon);
  lat = static_cast<double>(onLat);
  lon = static_cast<double>(onLon);
}

}  // namespace

// The numbers are rounded as tavo-calc's own rows round them, so that the
// map and the command never differ.
std::string MapLabel(const CalcPoint&, const CalcPoint& to, const CalcLine& line, bool miles) {
  return to.grid + "  " + FormatDistance(miles ? line.miles : line.km) + (miles ? " mi  " : " km  ") +
         FormatBearing(line.forward) + DegreeSignUtf8;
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
    if (!ParsePoint(words[0], centre, why, squares)) errors.push_back(why);
    first = 1;
  }
  std::vector<CalcPoint> targets;
  for (std::size_t i = first; i < words.size(); ++i) {
    CalcPoint to;
    std::string why;
    if (ParsePoint(words[i], to, why, squares)) {
      targets.push_back(to);
    } else {
      errors.push_back(why);
    }
  }
  if (!errors.empty()) return false;
  MapPosition(centre, request.centreLat, request.centreLon);
  request.centreGrid = centre.grid;
  request.miles = miles;
  request.targets.clear();
  for (const CalcPoint& to : targets) {
    CalcLine line;
    ComputeLine(centre, to, exact, line);
    MapTarget target;
    MapPosition(to, target.lat, target.lon);
    target.label = MapLabel(centre, to, line, miles);
    request.targets.push_back(target);
  }
  return true;
}
