#include <cmath>
#include <string>

#include "console/console.h"
#include "coords/entry.h"

bool KeepGoing = true;

namespace {

constexpr long double MinutesLow = -59.9999L;
constexpr long double MinutesHigh = 59.9999L;
constexpr long double LatitudeLow = -90.0L;
constexpr long double LatitudeHigh = 90.0L;
constexpr long double LongitudeLow = -180.0L;
constexpr long double LongitudeHigh = 179.9999L;
// A latitude or longitude this close to zero means "quit".
constexpr long double QuitThreshold = 0.001L;

constexpr int LatitudeRow = 12;
constexpr int LongitudeRow = 16;

// Ask for one field until the answer lies in lo..hi.  Every answer, good or
// not, ends with the echoed Enter, so a new prompt lands on the next row.
//
// A malformed answer ("4x5", "abc", a lone "-") leaves a pending error that
// would silence the rest of the form and stop the run at the next
// checkpoint.  It is taken here and the field asked again, like an answer
// out of range.  An error that was already pending when the read began is
// left alone: the read then gives 0 at once, which every field accepts.
long double ReadField(std::string_view prompt, long double lo, long double hi) {
  for (;;) {
    WriteText(prompt);
    const bool errorBefore = IoErrorCode != 0;
    const long double value = ReadNumber();
    const bool malformed = !errorBefore && IoErrorCode == IoInvalidNumber;
    if (malformed) {
      TakeIoError();
    }
    // Discard the rest of the line, also after a malformed number, so that
    // nothing after it is taken as the next answer.
    SkipLine();
    if (!malformed && InRange(value, lo, hi)) {
      return value;
    }
  }
}

// Degrees, minutes and seconds as decimal degrees.  A negative degrees
// value makes positive minutes and seconds negative too; minutes or seconds
// typed negative stay so.  A negative zero is not below zero.
Degrees ReadAngle(std::string_view degreesPrompt, std::string_view minutesPrompt,
                  std::string_view secondsPrompt, long double lo, long double hi) {
  const long double d = ReadField(degreesPrompt, lo, hi);
  long double m = ReadField(minutesPrompt, MinutesLow, MinutesHigh);
  if (d < 0 && m > 0) {
    m = -m;
  }
  long double s = ReadField(secondsPrompt, MinutesLow, MinutesHigh);
  if (d < 0 && s > 0) {
    s = -s;
  }
  return (m / 60 + d) + s / 3600;
}

// The hint on the bottom row from its column, then the angle, its fields
// asked from the start of its row ("Latitude degrees: " ...).
Degrees AskAngle(int hintColumn, std::string_view hint, int row, std::string_view name, long double lo,
                 long double hi) {
  MoveCursor(hintColumn, HintRow);
  WriteText(hint);
  MoveCursor(1, row);
  const std::string field(name);
  return ReadAngle(field + " degrees: ", field + " minutes: ", field + " seconds: ", lo, hi);
}

}  // namespace

bool InRange(long double x, long double lo, long double hi) { return lo <= x && x <= hi; }

void ReadLatLon(std::string_view title, Degrees& lat, Degrees& lon, bool& keepGoing) {
  ClearScreen();
  BrightText();
  const int titleLength = static_cast<int>(title.size());
  MoveCursor(40 - titleLength / 2, FormRow);
  WriteText(title);
  WriteLineEnd();
  NormalText();

  lat = AskAngle(5, "North latitude is positive, South is negative.  [enter zeros to quit]", LatitudeRow,
                 "Latitude", LatitudeLow, LatitudeHigh);
  keepGoing = fabsl(lat) > QuitThreshold;
  WriteLineEnd();

  if (keepGoing) {
    MoveCursor(1, HintRow);
    ClearToEndOfLine();
    lon = AskAngle(15, "West longitude is positive, East is negative", LongitudeRow, "Longitude",
                   LongitudeLow, LongitudeHigh);
    // A point within the threshold of the prime meridian is a quit as well.
    keepGoing = fabsl(lon) > QuitThreshold;
  }

  MoveCursor(1, HintRow);
  ClearToEndOfLine();
}
