// What the floor programs (batch_floor.cpp, adif_floor.cpp) share: the
// least reading, splitting and writing of lines, and a number rounded once
// to fixed decimals.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "text/write_all.h"

// Every line of standard input (without its line end) handed to line(text,
// out), which appends its answer to out; out is written to standard output
// in blocks of about 64 KiB.  0, or 3 when a write failed.
template <typename Line>
int FloorLines(Line line) {
  constexpr std::size_t Block = 1 << 16;
  static char block[Block];
  std::string carry, out;
  out.reserve(2 * Block);
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, block, sizeof block);
    if (n <= 0) break;
    std::string_view data(block, static_cast<std::size_t>(n));
    for (std::size_t end; (end = data.find('\n')) != std::string_view::npos; data.remove_prefix(end + 1)) {
      if (carry.empty()) {
        line(data.substr(0, end), out);
      } else {
        carry.append(data.substr(0, end));
        line(std::string_view(carry), out);
        carry.clear();
      }
    }
    carry.append(data);
    if (out.size() >= Block) {
      if (WriteAll(STDOUT_FILENO, out) != 0) return 3;
      out.clear();
    }
  }
  if (!carry.empty()) line(std::string_view(carry), out);
  if (!out.empty() && WriteAll(STDOUT_FILENO, out) != 0) return 3;
  return 0;
}

// value, 0 <= value < 9.2e18 / 10^decimals, with decimals digits after the
// point (0 to 18), rounded once from the long double (llroundl).
inline void FloorFixed(std::string& out, long double value, int decimals) {
  static constexpr long double PowersOfTen[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                                1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                                1e14L, 1e15L, 1e16L, 1e17L, 1e18L};
  long long v = std::llround(value * PowersOfTen[decimals]);
  char digits[32];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0 || n <= decimals);
  for (int k = n - 1; k >= 0; --k) {
    out += digits[k];
    if (k == decimals && decimals > 0) out += '.';
  }
}
