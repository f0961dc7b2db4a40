// Distances and bearings between two points, and the texts tavo-calc prints
// for them: the tab-separated rows and the short readable reports.  The
// numbers are rounded by the console's FormatFixed, as tavo's screens round
// them.
#pragma once

#include <string>
#include <string_view>

#include "calc/point.h"

struct CalcLine {
  long double km = 0;       // distance in kilometres
  long double miles = 0;    // statute miles: km / 1.609344
  long double forward = 0;  // true bearing at FROM towards TO, 0 <= b < 360
  long double reverse = 0;  // bearing at TO back towards FROM, 0 <= b < 360
  // Thomas's bearings here can be more than 1 degree from the exact
  // geodesic's (BearingsInDoubt); never with the exact geodesic.
  bool bearingsInDoubt = false;
};

// Thomas's formulas (InverseGeodesic, what tavo shows), or with exact the
// exact geodesic on the same Clarke 1866 ellipsoid (ExactGeodesic).
void ComputeLine(const CalcPoint& from, const CalcPoint& to, bool exact, CalcLine& line);

// The exact geodesic through GeographicLib, on Clarke 1866, with the
// conventions of InverseGeodesic: longitudes east-positive, bearings in
// [0, 360), the reverse bearing the azimuth at point 2 back towards point 1
// (GeographicLib's forward azimuth there, turned by 180).  Latitudes beyond
// a pole are brought onto the globe first (NormalizePoint).
//   * coincident points: 0 km, bearings 0 and 0, as InverseGeodesic gives;
//   * a point at a pole: the azimuths are measured from the meridian of the
//     longitude given for it (from 90,0 towards 41,-72: 252 degrees);
//   * exact antipodes: 20003.776 km, and the meridian over the North Pole,
//     0 and 0, for points off the equator (GeographicLib's choice);
//   * everything else: GeographicLib's answer, good to about 15 nanometres.
void ExactGeodesic(Degrees lat1, Degrees lon1, Degrees lat2, Degrees lon2, long double& forwardAzimuth,
                   long double& reverseAzimuth, long double& distanceKm);

inline constexpr std::string_view PairHeader =
    "from_grid\tto_grid\tdistance_km\tdistance_mi\ttrue_bearing\treverse_bearing";
inline constexpr std::string_view PointHeader = "grid\tlat\tlon";

// A distance (kilometres or miles) with 3 decimals and a bearing with 2, as
// every output of tavo-calc shows them: a bearing of 359.995 or more shows
// as 360.00, as on tavo's screens.
std::string FormatDistance(long double value);
std::string FormatBearing(long double bearing);

// One row, with its line end:
//   from_grid to_grid km(3 decimals) mi(3) bearing(2) bearing(2)
//   grid lat(6) lon(6)
void AppendPairRow(std::string& out, const CalcPoint& from, const CalcPoint& to, const CalcLine& line);
void AppendPointRow(std::string& out, const CalcPoint& point);

// The readable reports (UTF-8 degree signs), each line with its line end.
// A pair whose bearings are in doubt gets a last line that says so and
// names --exact.
void AppendPairReport(std::string& out, const CalcPoint& from, const CalcPoint& to, const CalcLine& line);
void AppendPointReport(std::string& out, const CalcPoint& point);

// A coordinate with 6 decimals, a value that rounds to zero without a
// minus sign.
std::string FormatCoordinate(Degrees value);

// A message as it may be shown on a terminal: the input it quotes can hold
// any bytes, so the control characters (0x00 to 0x1F, 0x7F, and U+0080 to
// U+009F written in UTF-8, which terminals also obey) become visible
// escapes of their bytes, \x1b for Esc, \x00 for NUL, \xc2\x9b for
// U+009B.  Everything else, UTF-8 included, is kept as it is.
std::string VisibleText(std::string_view text);
