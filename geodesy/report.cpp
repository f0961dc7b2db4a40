/*
 * Solves the geodesic between two points once, before any row is written, then prints its distance
 * and two azimuths as console rows and waits for a key. The three result rows share one helper.
 * Each checked write has its own location code, passed to CheckIo straight after it.
 */
#include "geodesy/report.h"

#include "console/console.h"
#include "coords/degrees.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/inverse.h"

namespace {

// Checkpoints of the report, one location each.
constexpr CodeLocation AfterGridsLine = 0x0004'0010;
constexpr CodeLocation AfterEmptyRow = 0x0004'0020;
constexpr CodeLocation AfterDistanceLabel = 0x0004'0030;
constexpr CodeLocation AfterDistanceLine = 0x0004'0038;
constexpr CodeLocation AfterTrueLabel = 0x0004'0040;
constexpr CodeLocation AfterTrueLine = 0x0004'0048;
constexpr CodeLocation AfterReverseLabel = 0x0004'0050;
constexpr CodeLocation AfterReverseLine = 0x0004'0058;

// One report row with a bright part: the label in the attribute in force,
// then the bright part and the line end.
void WriteResultRow(const char* label, const std::string& brightPart, CodeLocation afterLabel,
                    CodeLocation afterLine) {
  WriteText(label);
  CheckIo(afterLabel);
  BrightText();
  WriteText(brightPart);
  WriteLineEnd();
  CheckIo(afterLine);
  // The next row's label takes whatever attribute is left here, so without this it would come out
  // bright.
  NormalText();
}

}  // namespace

// The squares are only displayed; the figures come from the four coordinates alone, so the caller
// must keep both in step.
void ShowBearingDistance(GridSquare fromGrid, GridSquare toGrid, Degrees fromLat, Degrees toLat,
                         Degrees fromLon, Degrees toLon) {
  ClearScreen();
  MoveCursor(1, FormRow);

  // The geodesic takes east-positive longitudes.
  long double forwardAzimuth, reverseAzimuth, distanceKm;
  // 72 West arrives as 72 and is passed as -72. Each latitude is paired with its longitude here,
  // unlike this function's own parameter order.
  InverseGeodesic(fromLat, -fromLon, toLat, -toLon, forwardAzimuth, reverseAzimuth, distanceKm);
  const long double miles = distanceKm / KilometresPerMile;

  WriteText(" From grid ");
  // The view points into DisplayGrid's temporary, which lives only until this statement ends.
  WriteText(DisplayGrid(fromGrid).View());
  WriteText(" to grid ");
  WriteText(DisplayGrid(toGrid).View());
  WriteLineEnd();
  CheckIo(AfterGridsLine);
  WriteLineEnd();
  CheckIo(AfterEmptyRow);

  WriteResultRow(
      "       Distance = ", FormatFixed(miles, 9, 3) + " mi, " + FormatFixed(distanceKm, 9, 3) + " km",
      AfterDistanceLabel, AfterDistanceLine);
  WriteResultRow("   True bearing = ", FormatFixed(forwardAzimuth, 6, 2) + DegreeSign, AfterTrueLabel,
                 AfterTrueLine);
  WriteResultRow("Reverse bearing = ", FormatFixed(reverseAzimuth, 6, 2) + DegreeSign, AfterReverseLabel,
                 AfterReverseLine);

  WaitForKey();
  FlushKeyboard();
}
