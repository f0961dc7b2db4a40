/*
 * Turns what a user asks of a map into numbers and choices, without drawing: an output format from
 * a file name, a ring spacing, an automatic radius, times to and from Unix seconds, and a PNG's
 * pixel count. The automatic radius calls the ring spacing repeatedly until the two agree, so a
 * change to the spacing rule moves both. The time functions share one day count, in 400-year eras
 * that begin on March 1. Nothing is kept between calls.
 */
#include "map/request.h"

#include <cmath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

MapFormat MapFormatOfPath(std::string_view path) {
  // Only the part after the last slash is searched, so the dot in "maps.png/fn31" is not taken for
  // an extension.
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return MapFormat::None;
  const std::string_view extension = name.substr(dot + 1);
  // Folds ASCII capitals only, whatever the locale; the argument must already be in lower case.
  auto is = [extension](std::string_view lower) {
    if (extension.size() != lower.size()) return false;
    for (std::size_t i = 0; i < lower.size(); ++i) {
      const char c = extension[i];
      if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lower[i]) return false;
    }
    return true;
  };
  if (is("png")) return MapFormat::Png;
  if (is("svg")) return MapFormat::Svg;
  if (is("pdf")) return MapFormat::Pdf;
  return MapFormat::None;
}

namespace {

// The international statute mile, exactly (1959).
constexpr double KmPerStatuteMile = 1.609344;
// The whole earth's rings.
constexpr double WholeEarthStepKm = 2500;
constexpr double WholeEarthStepMiles = 1500;

long long DaysFromCivil(long long y, int m, int d) {
  // Days since 1970-01-01 of a proleptic Gregorian date, by eras of 400
  // years that begin on March 1 (so that the leap day ends a year).
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  // Day of the year counted from March 1 as 0; (153 * n + 2) / 5 is the days before the nth month
  // after March: 31 for April, 61 for May.
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the year is 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 -
  // 719468 = 0.
  return era * 146097 + doe - 719468;
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The digits of text[at, at + n) as a number; false unless all are digits.
bool Digits(std::string_view text, std::size_t at, std::size_t n, int& value) {
  value = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

double MapRingStepKm(double radiusKm, bool miles) {
  const double unit = miles ? KmPerStatuteMile : 1;
  if (radiusKm <= 0) return (miles ? WholeEarthStepMiles : WholeEarthStepKm) * unit;
  const double* steps = miles ? RingStepsMiles : RingStepsKm;
  const std::size_t n = miles ? std::size(RingStepsMiles) : std::size(RingStepsKm);
  for (std::size_t i = 0; i < n; ++i) {
    // A hair of slack, so that 3,000 km takes six rings of 500.
    if (radiusKm / (steps[i] * unit) <= MostRings + 1e-9) return steps[i] * unit;
  }
  // Past six of the largest spacing the rings outnumber MostRings: 16,000 km still gets 2,500.
  return steps[n - 1] * unit;
}

double MapAutoRadiusKm(std::vector<MapDistance> distances, bool miles, double& held) {
  held = 1;
  long long total = 0;
  for (const MapDistance& d : distances) total += d.weight;
  // A total of zero would also make the share at the end a division by zero.
  if (distances.empty() || total <= 0) return 0;
  std::sort(distances.begin(), distances.end(),
            [](const MapDistance& a, const MapDistance& b) { return a.km < b.km; });
  // The distance within which the share lies.
  const double wanted = AutoRadiusShare * static_cast<double>(total);
  long long within = 0;
  double reach = 0;
  for (const MapDistance& d : distances) {
    within += d.weight;
    reach = d.km;
    // With weights 90 at 100 km, 6 at 500 and 4 at 9,000, wanted is 95 and the walk stops at 500
    // km.
    if (static_cast<double>(within) >= wanted) break;
  }
  // The smallest radius that is a whole number of its own ring spacings and
  // reaches that far.  The spacings grow with the radius, so walking up in
  // the finest spacing that fits each candidate finds it.
  const double unit = miles ? KmPerStatuteMile : 1;
  double radius = 0;
  // For a reach of 130 km: spacing 1 gives 130, whose own spacing is 25; that gives 150, whose
  // spacing is still 25, so 150 is taken.
  for (double r = (miles ? RingStepsMiles[0] : RingStepsKm[0]) * unit;;) {
    const double step = MapRingStepKm(r, miles);
    const double k = std::ceil(std::max(reach, r) / step - 1e-9);
    const double candidate = k * step;
    if (MapRingStepKm(candidate, miles) == step || candidate >= AutoRadiusLargestKm) {
      radius = candidate;
      break;
    }
    r = candidate;
  }
  // held is still 1 here, as the whole earth holds every distance.
  if (radius > AutoRadiusLargestKm) return 0;
  radius = std::max(radius, MinimumMapRadiusKm);
  // Counted again at the final radius, since rounding up may have taken in distances beyond reach.
  long long inside = 0;
  for (const MapDistance& d : distances) inside += d.km <= radius ? d.weight : 0;
  held = static_cast<double>(inside) / static_cast<double>(total);
  return radius;
}

bool ParseUtcTime(std::string_view text, long long& seconds) {
  const bool withSeconds = text.size() == 20;
  // The length is settled first, so that every fixed position read below exists.
  if (text.size() != 20 && text.size() != 17) return false;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!Digits(text, 0, 4, year) || text[4] != '-' || !Digits(text, 5, 2, month) || text[7] != '-' ||
      !Digits(text, 8, 2, day) || (text[10] != 'T' && text[10] != 't') || !Digits(text, 11, 2, hour) ||
      text[13] != ':' || !Digits(text, 14, 2, minute))
    return false;
  if (withSeconds && (text[16] != ':' || !Digits(text, 17, 2, second))) return false;
  const char zone = text.back();
  if (zone != 'Z' && zone != 'z') return false;
  static constexpr int MonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month's range is tested before it indexes MonthDays; seconds is written only once
  // everything has passed.
  if (year < MinimumUtcYear || year > MaximumUtcYear || month < 1 || month > 12 || day < 1 ||
      day > MonthDays[month - 1] + (month == 2 && LeapYear(year)) || hour > 23 || minute > 59 || second > 59)
    return false;
  seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  return true;
}

std::string UtcTimeText(long long seconds) {
  long long days = seconds / 86400, rest = seconds % 86400;
  // Division truncates towards zero, so times before 1970 borrow a day: -1 becomes day -1, second
  // 86399, shown as 1969-12-31 23:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // The civil date of a day number (the inverse of DaysFromCivil).
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long doe = days - era * 146097;
  // Takes out the leap days before dividing by 365: the era's last day, 146096, gives 145999 / 365
  // = 399, where the plain division would give 400.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close a year begun in March, so they belong to the next civil year.
  const long long y = yoe + era * 400 + (m <= 2);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d UTC", static_cast<int>(y), static_cast<int>(m),
                static_cast<int>(d), static_cast<int>(rest / 3600), static_cast<int>(rest % 3600 / 60));
  return text;
}

MapFormat MapRequestFormat(const MapRequest& request) {
  if (request.format != MapFormat::None) return request.format;
  return MapFormatOfPath(request.output.name.empty() ? request.path : request.output.name);
}

long MapPngPixels(double size) {
  // Zero, a negative size and NaN all fail this test and take the default.
  const double pixels = size > 0 ? size : DefaultPngPixels;
  // Clamped before rounding, so the result always lies within the two limits.
  return std::lround(pixels < MinimumMapSize   ? MinimumMapSize
                     : pixels > MaximumMapSize ? MaximumMapSize
                                               : pixels);
}
