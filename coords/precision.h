// What the program needs of extended precision, in one place: the width of
// long double, the sine, cosine and arctangents the inverse geodesic is
// built on, rounding to an integer, and the exact binary parts of a value
// that the grid codec counts with.
//
// Extended precision is long double with a significand of at least 64 bits:
// the x87 80-bit format on x86-64 (64 bits), IEEE quadruple precision on
// arm64 Linux and in the WebAssembly build (113 bits), which holds every
// 64-bit value exactly.  In the WebAssembly build quadruple precision is
// done in software: its products and quotients come from
// coords/quad_arithmetic.cpp (emcc's own are wrong on some inputs), its
// sine, cosine, arctangents and square root from emcc's C library, which
// computes them in quadruple precision (measured on 3000 random arguments
// in [-2, 2): at most 1.04 units in the last place for the sine, 1.00 for
// the cosine, 0.79 for atan, 1.22 for atan2, and the square root correctly
// rounded; one unit there is 1e-34 relative, 2^49 times finer than x87's);
// FormatFixed reads its digits from the quadruple format's bits, as on
// arm64 (text/format.cpp).
//
// Two implementations, chosen at compile time:
//   * x87 (x86 with the 64-bit significand): the fsincos and fpatan
//     instructions, and the significand read from the 80-bit layout;
//   * portable (everywhere else, or wherever TAVO_PORTABLE_PRECISION is
//     defined, which the CMake option of that name does): the library's
//     long double sin, cos and atan2, and frexp and ldexp instead of any
//     layout.
// Both are defined where the x87 one can be (so a test compares them); the
// unprefixed functions at the end are the chosen ones.
//
// SmallSinCos(x, s, c): sine and cosine for |x| <= pi/4, within one unit in
//   the last place; x = +-0 gives s = x, c = 1.
// ArcTangent(z): the arctangent, in (-pi/2, pi/2), within one unit in the
//   last place; +-infinity gives +-pi/2.
// ArcTangent2(y, x): the angle of (x, y), in [-pi, pi], within one unit in
//   the last place, with no division first; the signed zeros as IEEE atan2:
//   (+0, +0) gives 0, (+0, -0) pi, (-0, -1) -pi.
// LibrarySinCos(x, s, c): the C library's sine and cosine, for any finite
//   x (one call where the library has sincosl).
// NearestInteger(x, n, lowBits): n = x rounded to the nearest integer, ties
//   to even; lowBits = n mod 4 in 0..3 (also for negative n).  For
//   |x| < 2^16 only.
// BinaryParts(v, significand, shift): |v| = significand * 2^-shift exactly,
//   significand < 2^SignificandBits, for finite v.  Zero gives significand
//   0.  A value below 2^-16000 (subnormals included) gives a shift above
//   16000, whatever its significand.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Bits of the long double significand: 64 (x87) or 113 (quadruple).
constexpr int SignificandBits = std::numeric_limits<long double>::digits;
static_assert(SignificandBits >= 64, "tavo needs long double with a significand of at least 64 bits");
static_assert(SignificandBits <= 120, "the grid codec counts significands times 120 in 128 bits");

// An unsigned integer of 128 bits: holds any significand, times a small
// scale.
__extension__ typedef unsigned __int128 Wide;

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
#define TAVO_HAVE_X87_PRECISION 1
#endif

// 1.5 * 2^(SignificandBits - 1): adding and subtracting it rounds a value
// below 2^(SignificandBits - 2) in magnitude to an integer (ties to even),
// since the sum has unit spacing.
constexpr long double PowerOfTwo(int n) {
  long double p = 1;
  for (int i = 0; i < n; ++i) p = p * 2;
  return p;
}
constexpr long double RoundingShift = 1.5L * PowerOfTwo(SignificandBits - 1);

inline void LibrarySinCos(long double x, long double& s, long double& c) {
#ifdef __GLIBC__
  sincosl(x, &s, &c);
#else
  s = std::sin(x);
  c = std::cos(x);
#endif
}

namespace portable_precision {

inline void SmallSinCos(long double x, long double& s, long double& c) {
  s = std::sin(x);
  c = std::cos(x);
}

inline long double ArcTangent(long double z) { return std::atan(z); }

inline long double ArcTangent2(long double y, long double x) { return std::atan2(y, x); }

inline void NearestInteger(long double x, long double& n, unsigned& lowBits) {
  n = (x + RoundingShift) - RoundingShift;
  // Two's complement: the low bits of a negative n are n mod 4.
  lowBits = static_cast<unsigned>(static_cast<long long>(n)) & 3U;
}

inline void BinaryParts(long double v, Wide& significand, int& shift) {
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(v), &exponent);  // in [0.5, 1)
  // The fraction times 2^SignificandBits is a whole number below
  // 2^SignificandBits, so the scaling and the conversion are exact.
  significand = static_cast<Wide>(std::ldexp(fraction, SignificandBits));
  shift = SignificandBits - exponent;
}

}  // namespace portable_precision

#ifdef TAVO_HAVE_X87_PRECISION
namespace x87_precision {

inline void SmallSinCos(long double x, long double& s, long double& c) {
  asm("fsincos" : "=t"(c), "=u"(s) : "0"(x));
}

inline long double ArcTangent(long double z) {
  long double r;
  asm("fpatan" : "=t"(r) : "0"(1.0L), "u"(z) : "st(1)");
  return r;
}

inline long double ArcTangent2(long double y, long double x) {
  long double r;
  asm("fpatan" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
  return r;
}

// The count is read from the significand of the shifted sum, whose unit is
// its last bit: no conversion to an integer, which on x87 means a change of
// the rounding mode.
inline void NearestInteger(long double x, long double& n, unsigned& lowBits) {
  const long double shifted = x + RoundingShift;
  n = shifted - RoundingShift;
  std::uint64_t bits;
  std::memcpy(&bits, &shifted, sizeof bits);
  lowBits = static_cast<unsigned>(bits) & 3U;
}

// The 80-bit format: a 64-bit significand with an explicit integer bit,
// then 15 bits of biased exponent and the sign.  |v| is
// significand * 2^(biased - 16383 - 63); a subnormal has biased 0 and the
// scale of biased 1.
inline void BinaryParts(long double v, Wide& significand, int& shift) {
  std::uint64_t bits;
  std::uint16_t signExponent;
  std::memcpy(&bits, &v, sizeof bits);
  std::memcpy(&signExponent, reinterpret_cast<const char*>(&v) + 8, sizeof signExponent);
  int biased = signExponent & 0x7fff;
  if (biased == 0) biased = 1;
  significand = bits;
  shift = 16383 + 63 - biased;
}

}  // namespace x87_precision
#endif

#if defined(TAVO_HAVE_X87_PRECISION) && !defined(TAVO_PORTABLE_PRECISION)
#define TAVO_X87_PRECISION 1
namespace chosen_precision = x87_precision;
#else
namespace chosen_precision = portable_precision;
#endif

inline void SmallSinCos(long double x, long double& s, long double& c) {
  chosen_precision::SmallSinCos(x, s, c);
}
inline long double ArcTangent(long double z) { return chosen_precision::ArcTangent(z); }
inline long double ArcTangent2(long double y, long double x) { return chosen_precision::ArcTangent2(y, x); }
inline void NearestInteger(long double x, long double& n, unsigned& lowBits) {
  chosen_precision::NearestInteger(x, n, lowBits);
}
inline void BinaryParts(long double v, Wide& significand, int& shift) {
  chosen_precision::BinaryParts(v, significand, shift);
}
