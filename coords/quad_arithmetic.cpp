// Products and quotients of IEEE quadruple precision numbers, for the
// WebAssembly build, in place of the C compiler's run-time library.
//
// In emcc's build long double is IEEE quadruple precision (113-bit
// significand), done in software: every * and / on a long double calls
// __multf3 or __divtf3.  The ones emcc 3.1.6 ships are wrong on some
// inputs, measured against exact rational arithmetic:
//   * __divtf3: a divisor whose significand is nearly all ones gives a
//     quotient twice too large (1 / (2 - 2^-112) gives 1 + 2^-112);
//     2 of 20000 such quotients.  The inverse geodesic meets it on every
//     line between two points of one latitude (the length of the sum of
//     two equal unit vectors is 2 less one unit in the last place), so the
//     line from FN31pr over the North Pole to ON31pr came out 10739.372 km
//     instead of 10761.092.
//   * __multf3: 1249 of 20000 products whose significand lies next to 2
//     are one unit in the last place off.
// These are correctly rounded (to nearest, ties to even, the only rounding
// the program uses), for every input: signed zeros, subnormals, infinities
// and NaNs as IEEE 754 has them (0 * inf and 0 / 0 and inf / inf are NaN,
// x / 0 is an infinity, a NaN operand gives a quiet NaN).
#include <cstdint>
#include <cstring>

namespace {

using Bits = unsigned __int128;

constexpr int FractionBits = 112;  // stored; the leading 1 is implied
constexpr int ExponentBias = 16383;
constexpr int ExponentAll = 0x7fff;  // infinities and NaNs
constexpr Bits One = 1;
constexpr Bits Hidden = One << FractionBits;
constexpr Bits FractionMask = Hidden - 1;
constexpr Bits SignBit = One << 127;
constexpr Bits QuietNaN = (static_cast<Bits>(ExponentAll) << FractionBits) | (One << (FractionBits - 1));
constexpr Bits Infinity = static_cast<Bits>(ExponentAll) << FractionBits;

Bits BitsOf(long double x) {
  Bits b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

long double ValueOf(Bits b) {
  long double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// A finite non-zero operand as significand * 2^(exponent - bias - 112),
// with the significand's leading 1 at bit 112 (subnormals normalised, their
// exponent then below 1).
struct Operand {
  Bits significand;
  int exponent;
};

Operand Unpack(Bits b) {
  Operand op{b & FractionMask, static_cast<int>((b >> FractionBits) & ExponentAll)};
  if (op.exponent == 0) {
    op.exponent = 1;
    while ((op.significand & Hidden) == 0) {
      op.significand <<= 1;
      --op.exponent;
    }
  } else {
    op.significand |= Hidden;
  }
  return op;
}

// The result from its sign, biased exponent and 115-bit significand (the
// leading 1 at bit 114, then the round bit, then one more), with sticky
// set when any lower bit of the exact result is not zero: rounded to
// nearest, ties to even, to a normal, a subnormal, zero or infinity.
long double RoundAndPack(bool negative, int exponent, Bits significand, bool sticky) {
  const Bits sign = negative ? SignBit : 0;
  if (exponent >= ExponentAll) return ValueOf(sign | Infinity);
  bool subnormal = false;
  if (exponent <= 0) {
    subnormal = true;
    const int shift = 1 - exponent;
    if (shift >= 116) {
      sticky = sticky || significand != 0;
      significand = 0;
    } else {
      sticky = sticky || (significand & ((One << shift) - 1)) != 0;
      significand >>= shift;
    }
  }
  const bool round = (significand & 2) != 0;
  sticky = sticky || (significand & 1) != 0;
  significand >>= 2;
  if (round && (sticky || (significand & 1) != 0)) ++significand;
  // A normal significand carries its leading 1 into the exponent field, so
  // the field gets exponent - 1; a rounding carry out of the significand
  // then moves it up by one, as it must.  A subnormal has field 0, and one
  // that rounds up to 2^112 becomes the least normal number.
  Bits b = subnormal ? significand : (static_cast<Bits>(exponent - 1) << FractionBits) + significand;
  if ((b >> FractionBits) >= static_cast<Bits>(ExponentAll)) b = Infinity;
  return ValueOf(sign | b);
}

bool IsNaN(Bits b) { return (b & ~SignBit) > Infinity; }
bool IsInfinity(Bits b) { return (b & ~SignBit) == Infinity; }
bool IsZero(Bits b) { return (b & ~SignBit) == 0; }

}  // namespace

extern "C" long double __multf3(long double x, long double y) {
  const Bits a = BitsOf(x), b = BitsOf(y);
  const bool negative = ((a ^ b) & SignBit) != 0;
  const Bits sign = negative ? SignBit : 0;
  if (IsNaN(a) || IsNaN(b)) return ValueOf(QuietNaN);
  if (IsInfinity(a) || IsInfinity(b)) {
    if (IsZero(a) || IsZero(b)) return ValueOf(QuietNaN);
    return ValueOf(sign | Infinity);
  }
  if (IsZero(a) || IsZero(b)) return ValueOf(sign);
  const Operand p = Unpack(a), q = Unpack(b);
  // The 226-bit product of the significands from 64-bit halves.
  const std::uint64_t p0 = static_cast<std::uint64_t>(p.significand);
  const std::uint64_t p1 = static_cast<std::uint64_t>(p.significand >> 64);
  const std::uint64_t q0 = static_cast<std::uint64_t>(q.significand);
  const std::uint64_t q1 = static_cast<std::uint64_t>(q.significand >> 64);
  const Bits low = static_cast<Bits>(p0) * q0;
  const Bits middle1 = static_cast<Bits>(p0) * q1;
  const Bits middle2 = static_cast<Bits>(p1) * q0;
  const Bits high = static_cast<Bits>(p1) * q1;
  Bits lo = low;
  Bits hi = high;
  const Bits middles[] = {middle1, middle2};
  for (const Bits m : middles) {
    const Bits shifted = m << 64;
    lo += shifted;
    if (lo < shifted) ++hi;
    hi += m >> 64;
  }
  // The product lies in [2^224, 2^226): keep 115 bits from its leading 1.
  int exponent = p.exponent + q.exponent - ExponentBias;
  int shift = 110;
  if ((hi >> (225 - 128)) != 0) {
    ++exponent;
    shift = 111;
  }
  // shift < 128: the kept bits come from hi and the top of lo.
  const Bits kept = (hi << (128 - shift)) | (lo >> shift);
  const bool sticky = (lo & ((One << shift) - 1)) != 0;
  return RoundAndPack(negative, exponent, kept, sticky);
}

extern "C" long double __divtf3(long double x, long double y) {
  const Bits a = BitsOf(x), b = BitsOf(y);
  const bool negative = ((a ^ b) & SignBit) != 0;
  const Bits sign = negative ? SignBit : 0;
  if (IsNaN(a) || IsNaN(b)) return ValueOf(QuietNaN);
  if (IsInfinity(a)) return ValueOf(IsInfinity(b) ? QuietNaN : sign | Infinity);
  if (IsInfinity(b)) return ValueOf(sign);
  if (IsZero(b)) return ValueOf(IsZero(a) ? QuietNaN : sign | Infinity);
  if (IsZero(a)) return ValueOf(sign);
  const Operand p = Unpack(a), q = Unpack(b);
  Bits remainder = p.significand;
  int exponent = p.exponent - q.exponent + ExponentBias;
  if (remainder < q.significand) {
    remainder <<= 1;
    --exponent;
  }
  // Long division, one bit at a time: 115 bits of the quotient in [1, 2),
  // the remainder always below twice the divisor (< 2^114).
  Bits quotient = 0;
  for (int i = 0; i < 115; ++i) {
    quotient <<= 1;
    if (remainder >= q.significand) {
      remainder -= q.significand;
      quotient |= 1;
    }
    remainder <<= 1;
  }
  return RoundAndPack(negative, exponent, quotient, remainder != 0);
}
