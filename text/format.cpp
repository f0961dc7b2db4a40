// Fixed-point and integer texts for the screen and the station file.
//
// The 18 significant digits come from an exact conversion of the binary
// value: the long double is an integer significand m times 2^q, and
// floor(m * 2^q * 10^t) is computed in integer arithmetic wide enough for
// every finite long double (the smallest subnormal needs 10^t with t near
// 5000).  Values met in practice need a few 32-bit words and no division.
#include "text/format.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The significand as an integer, taken 32 bits at a time.
constexpr int SignificandWords = (LDBL_MANT_DIG + 31) / 32;
// Digits of the smallest subnormal's exponent: 5^t for it has about
// (18 + that) * log2(5) bits (and 10^t more, but the factor 2^t is kept
// apart).
constexpr int SmallestDecimalExponent = (LDBL_MANT_DIG - LDBL_MIN_EXP) * 30103 / 100000 + 2;
constexpr int TinyBits = (18 + SmallestDecimalExponent) * 23220 / 10000 + 1 + 32 * SignificandWords;
constexpr int HugeBits = LDBL_MAX_EXP + 32 * SignificandWords;
constexpr int MaxWords = (TinyBits > HugeBits ? TinyBits : HugeBits) / 32 + 2;

// 5^13 is the largest power of five in a 32-bit word.
constexpr std::uint32_t Pow5Word[14] = {1,     5,      25,      125,     625,      3125,      15625,
                                        78125, 390625, 1953125, 9765625, 48828125, 244140625, 1220703125};
// 10^0 to 10^19, the powers of ten in 64 bits.
constexpr std::uint64_t Pow10Long[20] = {1ULL,
                                         10ULL,
                                         100ULL,
                                         1000ULL,
                                         10000ULL,
                                         100000ULL,
                                         1000000ULL,
                                         10000000ULL,
                                         100000000ULL,
                                         1000000000ULL,
                                         10000000000ULL,
                                         100000000000ULL,
                                         1000000000000ULL,
                                         10000000000000ULL,
                                         100000000000000ULL,
                                         1000000000000000ULL,
                                         10000000000000000ULL,
                                         100000000000000000ULL,
                                         1000000000000000000ULL,
                                         10000000000000000000ULL};
constexpr std::uint64_t Ten18 = 1000000000000000000ULL;
constexpr std::uint64_t Ten19 = 10000000000000000000ULL;

// An unsigned integer of up to MaxWords 32-bit words, least significant
// first; only the words below size are meaningful.
struct Wide {
  std::uint32_t word[MaxWords];
  int size = 0;

  void Trim() {
    while (size > 0 && word[size - 1] == 0) --size;
  }
  void MultiplyWord(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size; ++i) {
      const std::uint64_t product = std::uint64_t{word[i]} * factor + carry;
      word[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) word[size++] = static_cast<std::uint32_t>(carry);
  }
  void MultiplyPow5(int exponent) {
    for (; exponent >= 13; exponent -= 13) MultiplyWord(Pow5Word[13]);
    if (exponent > 0) MultiplyWord(Pow5Word[exponent]);
  }
  void ShiftLeft(int bits) {
    if (size == 0 || bits == 0) return;
    const int words = bits / 32, rest = bits % 32;
    if (rest != 0) {
      word[size] = 0;
      for (int i = size; i > 0; --i) word[i] = (word[i] << rest) | (word[i - 1] >> (32 - rest));
      word[0] <<= rest;
      ++size;
    }
    if (words != 0) {
      for (int i = size - 1; i >= 0; --i) word[i + words] = word[i];
      for (int i = 0; i < words; ++i) word[i] = 0;
      size += words;
    }
    Trim();
  }
  // Divides by 2^bits, rounding down; true when a non-zero bit was dropped.
  bool ShiftRight(int bits) {
    const int words = bits / 32, rest = bits % 32;
    if (words >= size) {
      const bool lost = size > 0;
      size = 0;
      return lost;
    }
    bool lost = false;
    for (int i = 0; i < words; ++i) lost = lost || word[i] != 0;
    if (words != 0) {
      for (int i = words; i < size; ++i) word[i - words] = word[i];
      size -= words;
    }
    if (rest != 0) {
      lost = lost || (word[0] & ((std::uint32_t{1} << rest) - 1)) != 0;
      for (int i = 0; i + 1 < size; ++i) word[i] = (word[i] >> rest) | (word[i + 1] << (32 - rest));
      word[size - 1] >>= rest;
    }
    Trim();
    return lost;
  }
  // Divides by divisor, rounding down; true when the remainder is not 0.
  bool DivideWord(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = size - 1; i >= 0; --i) {
      const std::uint64_t part = (remainder << 32) | word[i];
      word[i] = static_cast<std::uint32_t>(part / divisor);
      remainder = part % divisor;
    }
    Trim();
    return remainder != 0;
  }
  bool DividePow5(int exponent) {
    bool lost = false;
    for (; exponent >= 13; exponent -= 13) lost = DivideWord(Pow5Word[13]) || lost;
    if (exponent > 0) lost = DivideWord(Pow5Word[exponent]) || lost;
    return lost;
  }
  int Bits() const {
    if (size == 0) return 0;
    int bits = 32 * (size - 1);
    for (std::uint32_t top = word[size - 1]; top != 0; top >>= 1) ++bits;
    return bits;
  }
};

// The significand of a finite positive value as an integer m, and q, with
// value = m * 2^q exactly.  The two long double formats in use are read
// from their bits: x87's 80 bits (64-bit significand with its leading bit,
// 15-bit exponent) and the 128-bit quadruple format (112 bits and a hidden
// leading bit); any other through frexp.
void Decompose(long double value, Wide& m, int& q) {
  constexpr int ExponentBias = 16383;
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && defined(__x86_64__)
  unsigned char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  std::uint64_t significand = 0;
  std::memcpy(&significand, bytes, sizeof significand);
  const int biased = (bytes[8] | (bytes[9] << 8)) & 0x7fff;
  m.word[0] = static_cast<std::uint32_t>(significand);
  m.word[1] = static_cast<std::uint32_t>(significand >> 32);
  m.size = 2;
  q = (biased == 0 ? 1 : biased) - ExponentBias - 63;
#elif LDBL_MANT_DIG == 113 && LDBL_MAX_EXP == 16384 && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::uint64_t half[2];
  std::memcpy(half, &value, sizeof half);
  const int biased = static_cast<int>((half[1] >> 48) & 0x7fff);
  std::uint64_t high = half[1] & 0xffffffffffffULL;
  if (biased != 0) high |= std::uint64_t{1} << 48;  // the hidden bit
  m.word[0] = static_cast<std::uint32_t>(half[0]);
  m.word[1] = static_cast<std::uint32_t>(half[0] >> 32);
  m.word[2] = static_cast<std::uint32_t>(high);
  m.word[3] = static_cast<std::uint32_t>(high >> 32);
  m.size = 4;
  q = (biased == 0 ? 1 : biased) - ExponentBias - 112;
#else
  int exponent = 0;
  long double fraction = std::frexp(value, &exponent);  // value = fraction * 2^exponent, 0.5 <= fraction < 1
  constexpr long double WordScale = 4294967296.0L;      // 2^32
  std::uint32_t words[SignificandWords];
  for (int i = SignificandWords - 1; i >= 0; --i) {
    fraction *= WordScale;                            // exact: a power of two
    words[i] = static_cast<std::uint32_t>(fraction);  // the bits above the point
    fraction -= static_cast<long double>(words[i]);   // exact: the bits below it
  }
  m.size = SignificandWords;
  for (int i = 0; i < SignificandWords; ++i) m.word[i] = words[i];
  q = exponent - 32 * SignificandWords;
  (void)ExponentBias;
#endif
  m.Trim();
}

// floor(m * 2^q * 10^t), with lost set when that drops a non-zero part;
// false when the result has more than 64 bits.
bool ScaledFloor(const Wide& m, int q, int t, std::uint64_t& result, bool& lost) {
  // 10^t is 5^t * 2^t: the power of two joins q, and only the power of
  // five is multiplied out (or divided by), on fewer words.
  Wide n;
  n.size = m.size;
  for (int i = 0; i < m.size; ++i) n.word[i] = m.word[i];
  lost = false;
  const int shift = q + t;
  if (t >= 0) n.MultiplyPow5(t);
  if (shift >= 0) {
    n.ShiftLeft(shift);
  } else {
    lost = n.ShiftRight(-shift);
  }
  if (t < 0) lost = n.DividePow5(-t) || lost;
  if (n.size > 2) return false;
  result = n.size == 0 ? 0 : n.size == 1 ? n.word[0] : (std::uint64_t{n.word[1]} << 32) | n.word[0];
  return true;
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Word128;

// ScaledFloor for the values met in practice, in three 64-bit words: m
// below 2^128, 0 <= t <= 19 and -192 < q < 0 (a value between about
// 10^-2 and 10^18).  False when it does not apply or the result has more
// than 64 bits; the general way then decides.
bool ScaledFloorShort(const Wide& m, int q, int t, std::uint64_t& result, bool& lost) {
  if (m.size > 4 || t < 0 || t > 19 || q >= 0 || q <= -192) return false;
  std::uint32_t w[4] = {0, 0, 0, 0};
  for (int i = 0; i < m.size; ++i) w[i] = m.word[i];
  const std::uint64_t low = (std::uint64_t{w[1]} << 32) | w[0];
  const std::uint64_t high = (std::uint64_t{w[3]} << 32) | w[2];
  const Word128 p0 = Word128{low} * Pow10Long[t];
  const Word128 p1 = Word128{high} * Pow10Long[t];
  const Word128 middle = (p0 >> 64) + static_cast<std::uint64_t>(p1);
  std::uint64_t n[3] = {static_cast<std::uint64_t>(p0), static_cast<std::uint64_t>(middle),
                        static_cast<std::uint64_t>(p1 >> 64) + static_cast<std::uint64_t>(middle >> 64)};
  const int shift = -q, words = shift / 64, rest = shift % 64;
  lost = false;
  for (int i = 0; i < words; ++i) lost = lost || n[i] != 0;
  if (rest != 0) lost = lost || (n[words] & ((std::uint64_t{1} << rest) - 1)) != 0;
  // The 64 bits from bit `shift` on, and whether anything lies above them.
  auto at = [&n](int i) { return i < 3 ? n[i] : std::uint64_t{0}; };
  result = rest == 0 ? at(words) : (at(words) >> rest) | (at(words + 1) << (64 - rest));
  const std::uint64_t above =
      rest == 0 ? at(words + 1) | at(words + 2) : (at(words + 1) >> rest) | at(words + 2);
  return above == 0;
}
#else
bool ScaledFloorShort(const Wide&, int, int, std::uint64_t&, bool&) { return false; }
#endif

// The 18 significant digits of a finite positive value, rounded to nearest
// with ties to even, as an integer from 10^17 to 10^18 - 1, and its decimal
// exponent: value is about digits * 10^(exponent - 17).
std::uint64_t EighteenDigits(long double value, int& exponent) {
  Wide m;
  int q = 0;
  Decompose(value, m, q);
  // 2^(bits-1) <= value < 2^bits; floor((bits-1) * log10(2)) is the
  // decimal exponent or one below it (78913 / 2^18 is log10(2) to 6 digits).
  const int bits = m.Bits() + q;
  int e = ((bits - 1) * 78913) >> 18;
  std::uint64_t scaled = 0;  // floor(value * 10^(18 - e)): 19 digits
  bool lost = false;
  for (;;) {
    const bool fits = ScaledFloorShort(m, q, 18 - e, scaled, lost) || ScaledFloor(m, q, 18 - e, scaled, lost);
    if (!fits || scaled >= Ten19) {
      ++e;
    } else if (scaled < Ten18) {
      --e;
    } else {
      break;
    }
  }
  std::uint64_t kept = scaled / 10;
  const std::uint64_t next = scaled % 10;
  if (next > 5 || (next == 5 && (lost || kept % 2 == 1))) ++kept;
  if (kept == Ten18) {  // 999...95 and above: one digit more
    kept /= 10;
    ++e;
  }
  exponent = e;
  return kept;
}

// The 18 digits of an integer below 10^18, as characters: two halves of 9
// digits, each written two digits at a time.
void DigitCharacters(std::uint64_t kept, char digits[18]) {
  auto nine = [](std::uint32_t part, char* out) {
    out[8] = static_cast<char>('0' + part % 10);
    part /= 10;
    for (int i = 7; i >= 1; i -= 2) {
      const std::uint32_t pair = part % 100;
      part /= 100;
      out[i] = static_cast<char>('0' + pair % 10);
      out[i - 1] = static_cast<char>('0' + pair / 10);
    }
  };
  constexpr std::uint64_t Ten9 = 1000000000;
  nine(static_cast<std::uint32_t>(kept / Ten9), digits);
  nine(static_cast<std::uint32_t>(kept % Ten9), digits + 9);
}

void AppendPadded(std::string& out, const char* text, std::size_t length, int width) {
  if (static_cast<int>(length) < width) out.append(static_cast<std::size_t>(width) - length, ' ');
  out.append(text, length);
}

// 10^0 to 10^18 as long doubles, all exact (5^18 < 2^64).
constexpr long double Pow10Real[19] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L, 1e9L,
                                       1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L};
// The short way applies while value * 10^decimals is below this: the cut
// then falls within the 18 significant digits.
constexpr long double ShortLimit = 1e17L;
// Rounding to 18 digits moves a value by at most half a unit of its 18th
// digit, 5e-18 of the value, and the scaling by 10^decimals adds one
// rounding of at most 2^-64 of it; a scaled value farther than this
// fraction of itself from a tie at the cut therefore rounds there to the
// same integer by either way.
constexpr long double TieMargin = 1e-16L;

// The digits kept at the cut, for the values met in practice, by one
// scaling and one rounding to nearest: false when the value is too large
// or so close to a tie at the cut that its 18 digits must decide.  The
// nearest integer comes from llrint in the default rounding mode (one
// fistp on x87, where this file is built without errno for the maths; a
// cast would switch the rounding mode twice, which stalls the unit).
bool ShortRounding(long double magnitude, int decimals, std::uint64_t& kept) {
  const long double scaled = magnitude * Pow10Real[decimals];
  if (!(scaled < ShortLimit)) return false;
  const long long nearest = std::llrint(scaled);                          // below 2^57: exact
  const long double offset = scaled - static_cast<long double>(nearest);  // exact, |offset| <= 1/2
  if (0.5L - fabsl(offset) <= scaled * TieMargin) return false;
  kept = static_cast<std::uint64_t>(nearest);
  return true;
}

// kept times 10^-decimals: at least decimals + 1 digits, the point before
// the last decimals, with the minus sign when negative.
void AppendKept(std::string& out, std::uint64_t kept, bool negative, int width, int decimals) {
  char text[48];
  std::size_t start = sizeof text;
  int written = 0;
  do {
    if (written == decimals && decimals > 0) text[--start] = '.';
    text[--start] = static_cast<char>('0' + kept % 10);
    kept /= 10;
    ++written;
  } while (kept != 0 || written <= decimals);
  if (negative) text[--start] = '-';
  AppendPadded(out, text + start, sizeof text - start, width);
}

}  // namespace

void AppendFixed(std::string& out, long double value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 18) decimals = 18;
  const bool negative = value < 0;
  if (std::isnan(value)) return AppendPadded(out, "NAN", 3, width);
  if (std::isinf(value))
    return negative ? AppendPadded(out, "-INF", 4, width) : AppendPadded(out, "INF", 3, width);

  std::uint64_t shortKept = 0;
  if (ShortRounding(std::fabs(value), decimals, shortKept))
    return AppendKept(out, shortKept, negative, width, decimals);

  int exponent = 0;
  const std::uint64_t eighteen = value == 0 ? 0 : EighteenDigits(std::fabs(value), exponent);
  const long cut = value == 0 ? -1 : static_cast<long>(exponent) + 1 + decimals;  // digits kept
  if (cut < 18) {
    // The cut falls within the 18 digits (or before them): the kept digits
    // are an integer, rounded up when the first dropped digit is 5 or more.
    std::uint64_t kept = 0;
    if (cut >= 0) {
      kept = eighteen / Pow10Long[18 - cut];
      if (eighteen / Pow10Long[17 - cut] % 10 >= 5) ++kept;
    }
    return AppendKept(out, kept, negative, width, decimals);
  }
  char digits[18];
  DigitCharacters(eighteen, digits);

  // The digits down to the last decimal asked for: the value is then the
  // integer `kept` times 10^-decimals, before the rounding of the cut.
  // Beyond the 18 digits come zeros.  At least decimals + 1 of them, with
  // zeros in front, so that there is an integer digit.
  const long keep = value == 0 ? -1 : static_cast<long>(exponent) + 1 + decimals;
  const std::size_t length =
      keep < decimals + 1 ? static_cast<std::size_t>(decimals) + 1 : static_cast<std::size_t>(keep);
  // buffer[0] is kept for a carry out of the first digit.
  constexpr std::size_t SmallText = 48;
  char small[SmallText];
  std::string large;
  char* buffer = small;
  if (length + 1 > SmallText) {
    large.resize(length + 1);
    buffer = large.data();
  }
  const std::size_t lead = length - static_cast<std::size_t>(keep > 0 ? keep : 0);  // zeros in front
  std::size_t begin = 1;
  const std::size_t end = 1 + length;
  for (std::size_t i = 0; i < lead; ++i) buffer[begin + i] = '0';
  for (long i = 0; i < keep; ++i)
    buffer[begin + lead + static_cast<std::size_t>(i)] = i < 18 ? digits[i] : '0';
  if (keep >= 0 && keep < 18 && digits[keep] >= '5') {
    std::size_t i = end;
    while (i > begin && buffer[i - 1] == '9') buffer[--i] = '0';
    if (i == begin) {
      buffer[--begin] = '1';
    } else {
      ++buffer[i - 1];
    }
  }
  // The integer digits without their leading zeros, keeping one.
  const std::size_t integerEnd = end - static_cast<std::size_t>(decimals);
  while (begin + 1 < integerEnd && buffer[begin] == '0') ++begin;

  const std::size_t total =
      (negative ? 1 : 0) + (integerEnd - begin) + (decimals > 0 ? 1 + static_cast<std::size_t>(decimals) : 0);
  if (static_cast<int>(total) < width) out.append(static_cast<std::size_t>(width) - total, ' ');
  if (negative) out += '-';
  out.append(buffer + begin, integerEnd - begin);
  if (decimals > 0) {
    out += '.';
    out.append(buffer + integerEnd, static_cast<std::size_t>(decimals));
  }
}

std::string FormatFixed(long double value, int width, int decimals) {
  std::string text;
  AppendFixed(text, value, width, decimals);
  return text;
}

std::string FormatInteger(long long value, int width) {
  std::string digits = std::to_string(value);
  std::string text;
  AppendPadded(text, digits.data(), digits.size(), width);
  return text;
}

std::string FormatCount(long count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}
