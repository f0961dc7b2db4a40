// FormatFixed against the C library's printf, as it was first written
// (tests/support/printf_fixed.h), on many random values: the count of texts
// that differ (there must be none), and the time per call of each.
//   tavo_format_check [COUNT]       (default 30,000,000)
// The values: random significands with exponents over the range of
// distances and angles, exact ties at the 18th digit, dyadic values that
// tie at the cut, decimal ties at the cut moved by a few units of the
// 18th digit; and, one batch in ten, random significands over the whole
// exponent range of long double, timed apart (their texts run to thousands
// of digits).  Each with 0 to 18 decimals and either sign.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/printf_fixed.h"
#include "text/format.h"

namespace {

struct Sample {
  long double value;
  int decimals;
};

Sample Draw(std::mt19937_64& random, long i, bool wholeRange) {
  Sample s{};
  s.decimals = static_cast<int>(random() % 19);
  switch (wholeRange ? 0 : i % 4) {
    case 0: {
      const long double significand =
          static_cast<long double>(random()) + std::ldexp(static_cast<long double>(random()), -64);
      const int exponent =
          wholeRange ? static_cast<int>(random() % 32900) - 16450 : static_cast<int>(random() % 90) - 60;
      s.value = std::ldexp(significand, exponent - 64);
      break;
    }
    case 1: {
      const std::uint64_t tie = (1000000000000000000ULL + random() % 8000000000000000000ULL) / 10 * 10 + 5;
      s.value = std::ldexp(static_cast<long double>(tie), -static_cast<int>(random() % 70));
      break;
    }
    case 2:
      s.value =
          static_cast<long double>(random() % 100000000) / std::ldexp(1.0L, static_cast<int>(random() % 24));
      break;
    default: {
      // A decimal tie at the cut (up to 16 digits, the last a 5 just past
      // the decimals asked for), moved by up to 4,000 times 2^-64 of
      // itself either way: across the band where the 18 digits decide and
      // the margin of the short way.
      s.decimals = static_cast<int>(random() % 7);
      const std::uint64_t digits = random() % 1000000000000000ULL * 10 + 5;
      const long double tie = static_cast<long double>(digits) / std::pow(10.0L, s.decimals + 1);
      const long double nudge = static_cast<long double>(static_cast<std::int64_t>(random() % 8001) - 4000);
      s.value = tie + tie * std::ldexp(nudge, -64);
    }
  }
  if (random() % 2 == 1) s.value = -s.value;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 30000000L;
  std::mt19937_64 random(2026);
  long differ = 0;
  double newSeconds[2] = {0, 0}, oldSeconds[2] = {0, 0};
  long timed[2] = {0, 0};
  constexpr long Batch = 100000;
  std::vector<Sample> samples(Batch);
  std::vector<std::string> ours(Batch), theirs(Batch);
  std::string out;
  for (long done = 0; done < count; done += Batch) {
    const long n = count - done < Batch ? count - done : Batch;
    const int wholeRange = done / Batch % 10 == 9 ? 1 : 0;
    for (long i = 0; i < n; ++i)
      samples[static_cast<std::size_t>(i)] = Draw(random, done + i, wholeRange == 1);
    auto t0 = std::chrono::steady_clock::now();
    for (long i = 0; i < n; ++i) {
      const Sample& s = samples[static_cast<std::size_t>(i)];
      std::string& text = ours[static_cast<std::size_t>(i)];
      text.clear();
      AppendFixed(text, s.value, 0, s.decimals);
    }
    auto t1 = std::chrono::steady_clock::now();
    for (long i = 0; i < n; ++i) {
      const Sample& s = samples[static_cast<std::size_t>(i)];
      theirs[static_cast<std::size_t>(i)] = PrintfFixed(s.value, 0, s.decimals);
    }
    auto t2 = std::chrono::steady_clock::now();
    newSeconds[wholeRange] += std::chrono::duration<double>(t1 - t0).count();
    oldSeconds[wholeRange] += std::chrono::duration<double>(t2 - t1).count();
    timed[wholeRange] += n;
    for (long i = 0; i < n; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      if (ours[k] == theirs[k]) continue;
      if (++differ <= 10) {
        std::printf("differs: %.21Le with %d decimals: %s, printf %s\n", samples[k].value,
                    samples[k].decimals, ours[k].c_str(), theirs[k].c_str());
      }
    }
  }
  std::printf("%-44s %10ld values, %ld differ\n", "FormatFixed / printf(\"%.17Le\") texts", count, differ);
  const char* const what[2] = {"per call, distances and angles", "per call, any exponent"};
  for (int k = 0; k < 2; ++k) {
    if (timed[k] == 0) continue;
    std::printf("%-44s %10.1f ns %10.1f ns %8.3f\n", what[k],
                newSeconds[k] * 1e9 / static_cast<double>(timed[k]),
                oldSeconds[k] * 1e9 / static_cast<double>(timed[k]), newSeconds[k] / oldSeconds[k]);
  }
  return differ == 0 ? 0 : 1;
}
