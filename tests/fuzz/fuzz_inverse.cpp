// The inverse geodesic on pairs of points as the entry forms and tavo-calc
// give them (tests/support/form_pairs.h: the fuzzer's bytes choose the
// pair, with the poles, the antipodes and the quarter turns weighted in).
// Properties: Thomas's bearings lie in [0, 360) and his distance in
// [0, half the meridian], all finite; the same for the exact geodesic; and
// tavo-calc's rows and readable report show no "nan" or "inf".
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "calc/output.h"
#include "geodesy/inverse.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/form_pairs.h"

namespace {

// Pole to pole along a meridian, km, and a little over for rounding.
constexpr long double HalfMeridianKm = 20003.7760859657223767719L;

bool InRange(long double forward, long double reverse, long double km) {
  return std::isfinite(forward) && std::isfinite(reverse) && std::isfinite(km) && forward >= 0 &&
         forward < 360 && reverse >= 0 && reverse < 360 && km >= 0 && km <= HalfMeridianKm;
}

std::string Describe(const FormPair& p) {
  char text[200];
  std::snprintf(text, sizeof text, "%.21Lg,%.21Lg %.21Lg,%.21Lg", p.lat1, p.lon1, p.lat2, p.lon2);
  return text;
}

bool ShowsNanOrInf(const std::string& text) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("nan") != std::string::npos || lower.find("inf") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  FormPairPicker picker([&]() -> std::uint64_t {
    std::uint64_t word = 0;
    const std::size_t n = size - at < 8 ? size - at : 8;
    std::memcpy(&word, data + at, n);
    at += n;
    return word;
  });
  const FormPair p = picker.Next();

  long double forward, reverse, km;
  InverseGeodesic(p.lat1, p.lon1, p.lat2, p.lon2, forward, reverse, km);
  if (!InRange(forward, reverse, km)) FuzzFailure("Thomas's results out of range", Describe(p));

  CalcPoint from{p.lat1, p.lon1, "FROM"}, to{p.lat2, p.lon2, "TO"};
  for (bool exact : {false, true}) {
    CalcLine line;
    ComputeLine(from, to, exact, line);
    if (!InRange(line.forward, line.reverse, line.km)) {
      FuzzFailure(exact ? "the exact results out of range" : "tavo-calc's results out of range", Describe(p));
    }
    std::string out;
    AppendPairRow(out, from, to, line);
    AppendPairReport(out, from, to, line);
    if (ShowsNanOrInf(out)) FuzzFailure("tavo-calc shows nan or inf", Describe(p) + "\n" + out);
  }
  return 0;
}
