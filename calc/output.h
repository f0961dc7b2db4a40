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
  bool longPath = false;    // the long path (ExactLongPath)
  // Thomas's bearings here can be more than 1 degree from the exact
  // geodesic's (BearingsInDoubt); never with the exact geodesic.
  bool bearingsInDoubt = false;
};

// Thomas's formulas (InverseGeodesic, what tavo shows), or with exact the
// exact geodesic on the same Clarke 1866 ellipsoid (ExactGeodesic).  With
// longPath the long path (ExactLongPath) whatever exact says: Thomas's
// formulas give the short path only.
void ComputeLine(const CalcPoint& from, const CalcPoint& to, bool exact, CalcLine& line,
                 bool longPath = false);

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
