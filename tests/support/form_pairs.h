// Pairs of points as the entry forms of tavo and the points of tavo-calc can
// give them, for the property tests and the fuzz target of the inverse
// geodesic.  The neighbourhoods where its formulas meet a zero divisor or
// lose their digits are weighted in: the poles, exact and near antipodes,
// identical and nearly identical points, and longitude differences of
// whole quarter turns.  Nothing here needs GoogleTest.
//
// The picker draws from a source of 64-bit words (a random generator in the
// tests, the fuzzer's bytes in the fuzz target); the same words give the
// same pair.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>

// The form's fields: latitude degrees -90 to 90, longitude degrees -180 to
// 179.9999, minutes and seconds -59.9999 to 59.9999 each, combined as
// (m / 60 + d) + s / 3600 with the minutes and seconds turned negative
// after negative degrees.  So latitudes reach +-91.017 and longitudes
// +-181.017.
struct FormPair {
  long double lat1, lon1, lat2, lon2;  // longitudes EAST-positive
};

class FormPairPicker {
 public:
  explicit FormPairPicker(std::function<std::uint64_t()> words) : words_(std::move(words)) {}

  FormPair Next() {
    FormPair p{};
    Point(p.lat1, p.lon1);
    switch (Below(6)) {
      case 0:  // anywhere
        Point(p.lat2, p.lon2);
        break;
      case 1: {  // the antipode, missed by a tiny arc or not at all
        const long double off = Tiny(), angle = Unit() * 6.283185307179586L;
        p.lat2 = -p.lat1 + off * std::cos(angle);
        p.lon2 = Wrap(p.lon1 + 180 + off * std::sin(angle));
        break;
      }
      case 2: {  // the same point, or next to it
        const long double off = Tiny(), angle = Unit() * 6.283185307179586L;
        p.lat2 = p.lat1 + off * std::cos(angle);
        p.lon2 = p.lon1 + off * std::sin(angle);
        break;
      }
      case 3:  // next to the opposite pole, or at it
        p.lat2 = p.lat1 < 0 ? NearPole() : -NearPole();
        p.lon2 = Longitude();
        break;
      case 4:  // a whole number of quarter turns away, or within a hair of it
        Point(p.lat2, p.lon2);
        p.lon2 = Wrap(p.lon1 + 90 * static_cast<long double>(static_cast<int>(Below(9)) - 4) +
                      (Below(2) ? 0 : Tiny()));
        break;
      default:  // both next to a pole
        p.lat2 = Below(2) ? NearPole() : -NearPole();
        p.lon2 = Longitude();
        break;
    }
    return p;
  }

 private:
  std::uint64_t Word() { return words_(); }
  std::uint64_t Below(std::uint64_t n) { return Word() % n; }
  // [0, 1).
  long double Unit() { return static_cast<long double>(Word() >> 11) * 0x1p-53L; }
  // 0, or 10^-x for x up to 16, either sign.
  long double Tiny() {
    if (Below(8) == 0) return 0;
    const long double size = std::pow(10.0L, -16 * Unit());
    return Below(2) ? size : -size;
  }
  // One field as typed: a whole number or a fraction within lo..hi, or one
  // of the bounds.
  long double Field(long double lo, long double hi) {
    switch (Below(4)) {
      case 0:
        return Below(2) ? lo : hi;
      case 1:
        return std::round(lo + (hi - lo) * Unit());
      default:
        return lo + (hi - lo) * Unit();
    }
  }
  long double Angle(long double lo, long double hi) {
    const long double d = Field(lo, hi);
    long double m = Field(-59.9999L, 59.9999L), s = Field(-59.9999L, 59.9999L);
    if (d < 0 && m > 0) m = -m;
    if (d < 0 && s > 0) s = -s;
    return (m / 60 + d) + s / 3600;
  }
  // The form's longitude is west-positive; the inverse takes it east-positive.
  long double Longitude() { return -Angle(-180, 179.9999L); }
  // A latitude within 10^-x degree of the North Pole, x up to 14, the pole
  // itself, or the form's largest.
  long double NearPole() {
    switch (Below(4)) {
      case 0:
        return 90;
      case 1:
        return Angle(90, 90);
      default:
        return 90 - std::pow(10.0L, -14 * Unit());
    }
  }
  void Point(long double& lat, long double& lon) {
    switch (Below(4)) {
      case 0:
        lat = Below(2) ? NearPole() : -NearPole();
        break;
      default:
        lat = Angle(-90, 90);
        break;
    }
    lon = Longitude();
  }
  // Into the forms' range of longitudes.
  static long double Wrap(long double lon) {
    if (lon > 181.017L) return lon - 360;
    if (lon < -181.017L) return lon + 360;
    return lon;
  }

  std::function<std::uint64_t()> words_;
};
