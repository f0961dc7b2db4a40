// The sun for the greyline: its declination and the equation of time at
// known moments (the 2024 equinoxes and solstices, the extremes of the
// equation of time, Meeus's worked examples), the subsolar point against a
// second, independent formulation, and a greyline map's pixels day or
// night as the sun's altitude there says, in every format.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <cairo.h>
#include <cmath>
#include <string>
#include <vector>

#include "map/greyline.h"
#include "map/layout.h"
#include "map/map.h"
#include "map/sun.h"
#include "tests/map/fn31_request.h"
#include "tests/support/clarke_reference.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr double DegToRad = 0.017453292519943295769;
constexpr double RadToDeg = 57.295779513082320877;

long long Utc(const char* text) {
  long long t = 0;
  EXPECT_TRUE(ParseUtcTime(text, t)) << text;
  return t;
}

TEST(SunTime, ParsedAndWritten) {
  struct Case {
    const char* text;
    long long seconds;  // -1: refused
  };
  const Case cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"2024-03-20T12:00:00Z", 1710936000},
      {"2024-03-20t12:00z", 1710936000},
      {"2024-02-29T23:59:59Z", 1709251199},
      {"1900-01-01T00:00:00Z", -2208988800},
      {"2100-12-31T23:59:00Z", 4133980740},
      {"2023-02-29T00:00:00Z", -1},
      {"2024-13-01T00:00:00Z", -1},
      {"2024-03-20T24:00:00Z", -1},
      {"2024-03-20T12:60:00Z", -1},
      {"2024-03-20T12:00:60Z", -1},
      {"2024-03-20T12:00:00", -1},
      {"2024-03-20T12:00:00+01:00", -1},
      {"2024-03-20 12:00:00Z", -1},
      {"2024-03-20T12:00:00.5Z", -1},
      {"1899-12-31T23:59:59Z", -1},
      {"now", -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    long long t = 0;
    EXPECT_EQ(ParseUtcTime(c.text, t), c.seconds != -1) << c.text;
    if (c.seconds != -1) {
      EXPECT_EQ(t, c.seconds) << c.text;
    }
  }
  EXPECT_EQ(UtcTimeText(1710936000), "2024-03-20 12:00 UTC");
  EXPECT_EQ(UtcTimeText(1709251199), "2024-02-29 23:59 UTC");
  EXPECT_EQ(UtcTimeText(-2208988800), "1900-01-01 00:00 UTC");
}

// Known moments.  The equinoxes and solstices of 2024 (the US Naval
// Observatory's times, to the minute): the apparent longitude 0, 90, 180,
// 270 degrees, so the declination 0 or the obliquity (23.436 in 2024);
// the extremes of the equation of time; Meeus's examples 25.a and 28.a for
// 1992 October 13.0 TD (23:58:56 UT the day before): declination
// -7 deg 47 min 02 s (the rigorous value; 25.a's own low-precision one
// differs by 0.0013), equation of time +13 min 42.6 s.
TEST(Sun, DeclinationAndEquationOfTimeAtKnownMoments) {
  struct Case {
    const char* time;
    double declination, declinationTolerance;  // tolerance 0: not checked
    double equation, equationTolerance;        // minutes; tolerance 0: not checked
  };
  const Case cases[] = {
      {"2024-03-20T03:06:00Z", 0, 0.01, 0, 0},
      {"2024-06-20T20:51:00Z", 23.44, 0.01, 0, 0},
      {"2024-09-22T12:44:00Z", 0, 0.01, 0, 0},
      {"2024-12-21T09:21:00Z", -23.44, 0.01, 0, 0},
      {"2024-02-11T12:00:00Z", 0, 0, -14.2, 0.1},
      {"2024-11-03T12:00:00Z", 0, 0, 16.4, 0.1},
      {"1992-10-12T23:58:56Z", -7.78381, 0.005, 13.710, 0.02},
  };
  for (const Case& c : cases) {
    const SunPlace sun = SunAt(Utc(c.time));
    if (c.declinationTolerance > 0) {
      EXPECT_NEAR(sun.declination, c.declination, c.declinationTolerance) << c.time;
    }
    EXPECT_EQ(sun.subsolar.lat, sun.declination) << c.time;
    if (c.equationTolerance > 0) {
      EXPECT_NEAR(sun.equationMinutes, c.equation, c.equationTolerance) << c.time;
    }
  }
}

// A second formulation: the Astronomical Almanac's low-precision solar
// coordinates (mean longitude L and anomaly g in days n from J2000.0, the
// ecliptic longitude, the obliquity), the right ascension, and the
// subsolar longitude from Greenwich mean sidereal time (the IAU 1982
// expression, Meeus 12.4) instead of the equation of time.  The Almanac
// gives it as good to 0.01 degree from 1950 to 2050.
struct SecondSun {
  double declination, longitude, equation;
};
SecondSun Independent(long long unixSeconds) {
  const double n = static_cast<double>(unixSeconds) / 86400 + 2440587.5 - 2451545.0;
  const double l = std::fmod(280.460 + 0.9856474 * n, 360);
  const double g = std::fmod(357.528 + 0.9856003 * n, 360) * DegToRad;
  const double lambda = (l + 1.915 * std::sin(g) + 0.020 * std::sin(2 * g)) * DegToRad;
  const double epsilon = (23.439 - 0.0000004 * n) * DegToRad;
  const double ra = std::atan2(std::cos(epsilon) * std::sin(lambda), std::cos(lambda)) * RadToDeg;
  const double t = n / 36525;
  const double gmst = 280.46061837 + 360.98564736629 * n + 0.000387933 * t * t;
  SecondSun s;
  s.declination = std::asin(std::sin(epsilon) * std::sin(lambda)) * RadToDeg;
  s.longitude = std::remainder(ra - gmst, 360);
  s.equation = std::remainder(l - ra, 360) * 4;
  return s;
}

TEST(Sun, SubsolarPointAgreesWithASecondFormulation) {
  const char* const times[] = {
      "2024-01-01T00:00:00Z", "2024-02-11T06:30:00Z", "2024-03-20T03:06:00Z", "2024-04-15T18:00:00Z",
      "2024-05-14T12:00:00Z", "2024-06-20T20:51:00Z", "2024-07-26T09:15:00Z", "2024-09-01T23:59:00Z",
      "2024-10-10T14:40:00Z", "2024-11-03T12:00:00Z", "2024-12-21T09:21:00Z", "1960-07-01T12:00:00Z",
      "2049-12-31T18:00:00Z",
  };
  for (const char* time : times) {
    const SunPlace sun = SunAt(Utc(time));
    const SecondSun second = Independent(Utc(time));
    EXPECT_NEAR(sun.declination, second.declination, 0.01) << time;
    EXPECT_NEAR(std::remainder(sun.subsolar.lon - second.longitude, 360), 0, 0.02) << time;
    EXPECT_NEAR(sun.equationMinutes, second.equation, 0.08) << time;
    EXPECT_GT(sun.subsolar.lon, -180);
    EXPECT_LE(sun.subsolar.lon, 180);
    // The altitude: 90 at the subsolar point, -90 at its antipode.
    EXPECT_NEAR(SunAltitude(sun, sun.subsolar), 90, 1e-6) << time;
    EXPECT_NEAR(SunAltitude(sun, GeoPoint{-sun.subsolar.lat, sun.subsolar.lon + 180}), -90, 1e-6) << time;
  }
}

// The greyline drawn: pixels of a map with it against the same map without
// it.  Where the sun is up a pixel is unchanged, in civil twilight it has
// the twilight's shade over it, below it both shades; pixels within
// Margin degrees of either edge, and those of lines and text, are not
// judged.
TEST(Greyline, EachPixelIsDayOrNightAsTheSunsAltitudeSays) {
  constexpr int Pixels = 500;
  constexpr double Margin = 0.8;
  struct Case {
    const char* name;
    GeoPoint centre;
    const char* time;
    double radiusKm;
  };
  const Case cases[] = {
      {"FN31 at the March equinox", {41.729167, -72.708333}, "2024-03-20T12:00:00Z", 0},
      {"FN31 at the June solstice, polar day", {41.729167, -72.708333}, "2024-06-20T20:51:00Z", 0},
      {"the North Pole in polar night", {90, 0}, "2024-12-21T09:21:00Z", 0},
      {"the South Pole in polar day", {-90, 0}, "2024-12-21T09:21:00Z", 0},
      // The centre on the terminator: it runs through the antipode's rim.
      {"on the terminator", {0, -88.2}, "2024-03-20T12:00:00Z", 0},
      {"the subsolar point", {-0.01, 1.9}, "2024-03-20T12:00:00Z", 0},
      {"a near map across the terminator", {48.15, 11.6}, "2024-12-21T15:30:00Z", 3000},
  };
  const GeographicLib::Geodesic& clarke = ReferenceClarke();
  for (const Case& c : cases) {
    MapRequest plain = Fn31Request();
    plain.centreLat = c.centre.lat;
    plain.centreLon = c.centre.lon;
    plain.targets.clear();
    plain.radiusKm = c.radiusKm;
    MapRequest grey = plain;
    grey.greyline = true;
    grey.greylineTime = Utc(c.time);
    const SunPlace sun = SunAt(grey.greylineTime);
    std::vector<cairo_surface_t*> surfaces;
    for (const MapRequest* r : {&plain, &grey}) {
      surfaces.push_back(cairo_image_surface_create(CAIRO_FORMAT_RGB24, Pixels, Pixels));
      cairo_t* cr = cairo_create(surfaces.back());
      DrawMap(cr, *r, Pixels, Pixels);
      cairo_destroy(cr);
      cairo_surface_flush(surfaces.back());
    }
    const Layout layout = MakeLayout(Pixels, Pixels, c.radiusKm);
    auto pixel = [&](int k, int x, int y, int channel) {
      return cairo_image_surface_get_data(surfaces[static_cast<std::size_t>(
          k)])[y * cairo_image_surface_get_stride(surfaces[static_cast<std::size_t>(k)]) + x * 4 + channel];
    };
    int judged[3] = {0, 0, 0};
    for (int y = 3; y < Pixels - 3; y += 4) {
      for (int x = 3; x < Pixels - 3; x += 4) {
        const double dx = (x + 0.5 - layout.cx) / (layout.radius * layout.zoom);
        const double dy = (layout.cy - y - 0.5) / (layout.radius * layout.zoom);
        const double rho = std::hypot(dx, dy);
        if (rho > layout.RimRho() * 0.99) continue;
        // Land or sea alone in the plain map, the same as its neighbours.
        bool flat = true;
        for (int ch = 0; ch < 3; ++ch) {
          for (int n = -2; n <= 2; ++n)
            flat &=
                pixel(0, x + n, y, ch) == pixel(0, x, y, ch) && pixel(0, x, y + n, ch) == pixel(0, x, y, ch);
        }
        if (!flat) continue;
        double lat = 0, lon = 0;
        clarke.Direct(c.centre.lat, c.centre.lon, std::atan2(dx, dy) * RadToDeg,
                      rho * AntipodeDistanceKm() * 1000, lat, lon);
        const double altitude = SunAltitude(sun, GeoPoint{lat, lon});
        if (std::fabs(altitude) < Margin || std::fabs(altitude + CivilTwilightDepth) < Margin) continue;
        const int expected = altitude > 0 ? 0 : altitude > -CivilTwilightDepth ? 1 : 2;
        // The colour of each: the plain pixel, with one shade, with both.
        double best = 1e9;
        int found = -1;
        for (int k = 0; k < 3; ++k) {
          double distance = 0;
          for (int ch = 0; ch < 3; ++ch) {
            double v = pixel(0, x, y, ch) / 255.0;
            const double ink = ch == 0 ? NightInk.b : ch == 1 ? NightInk.g : NightInk.r;
            if (k >= 1) v = v * (1 - TwilightAlpha) + ink * TwilightAlpha;
            if (k >= 2) v = v * (1 - NightAlpha) + ink * NightAlpha;
            distance += std::fabs(v * 255 - pixel(1, x, y, ch));
          }
          if (distance < best) {
            best = distance;
            found = k;
          }
        }
        EXPECT_LT(best, 6) << c.name << " at " << x << "," << y;
        ++judged[expected];
        if (found != expected) {
          ADD_FAILURE() << c.name << ": pixel " << x << "," << y << " (" << lat << "," << lon << ", sun at "
                        << altitude << ") is " << found << ", not " << expected;
          break;
        }
      }
    }
    // Each side seen where it is on the map.
    if (std::string(c.name) == "the North Pole in polar night") {
      EXPECT_GT(judged[2], 1000) << c.name;
    } else if (std::string(c.name) == "the subsolar point") {
      EXPECT_GT(judged[0], 400) << c.name;
      EXPECT_GT(judged[2], 100) << c.name;
    } else {
      EXPECT_GT(judged[0] + judged[1] + judged[2], 1500) << c.name;
      EXPECT_GT(judged[1], 10) << c.name;
    }
    for (cairo_surface_t* s : surfaces) cairo_surface_destroy(s);
  }
}

// Every format draws it, and the title names the time.
TEST(Greyline, InEveryFormatWithTheTimeInTheTitle) {
  TempDir dir("tavo-greyline");
  ASSERT_TRUE(dir.Made());
  for (const char* name : {"g.png", "g.svg", "g.pdf"}) {
    MapRequest r = Fn31Request();
    r.greyline = true;
    r.greylineTime = Utc("2024-06-20T20:51:00Z");
    r.path = (dir.Path() / name).string();
    MapDrawing drawing;
    ASSERT_EQ(WriteMap(r, &drawing), "") << name;
    bool named = false;
    for (const MapText& t : drawing.texts)
      named |= t.text.find("greyline 2024-06-20 20:51 UTC") != std::string::npos;
    EXPECT_TRUE(named) << name;
    if (std::string(name) == "g.svg") {
      const std::string svg = ReadFile(r.path);
      EXPECT_NE(svg.find("stroke:rgb(85%,55%,5%)"), std::string::npos) << "the terminator";
      EXPECT_NE(svg.find("fill:rgb(5%,7%,20%);fill-opacity:0.18"), std::string::npos) << "twilight";
    }
  }
}

}  // namespace
