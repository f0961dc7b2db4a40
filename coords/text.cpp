#include <cmath>
#include <cstdint>

#include "coords/text.h"
#include "text/format.h"
#include "coords/degrees.h"

std::string FormatDMS(Degrees x) {
  // The three fields are 16-bit integers; the callers pass magnitudes well
  // below 32767 degrees.
  const long double whole = truncl(x);
  const long double fraction = x - whole;  // keeps the sign of x
  const long double minutesExact = fraction * 60;
  const std::int16_t degrees = static_cast<std::int16_t>(whole);
  const std::int16_t minutes = static_cast<std::int16_t>(truncl(minutesExact));
  // Round to nearest, a tie to the even integer.  The minutes were truncated
  // and are not carried, so the seconds can read 60.
  const std::int16_t seconds = static_cast<std::int16_t>(nearbyintl((minutesExact - minutes) * 60));

  std::string text = FormatInteger(degrees, 2);
  text += DegreeSign;
  text += " ";
  text += FormatInteger(minutes, 2);
  text += "' ";
  text += FormatInteger(seconds, 2);
  text += '"';
  return text;
}

std::string HemisphereName(Degrees x, std::string_view kind) {
  if (kind == "Lat") {
    return x > 0 ? " North" : " South";
  }
  // Longitudes are west-positive.
  return x > 0 ? " West" : " East";
}
