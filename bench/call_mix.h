// Calls made from a country file's own prefixes and exact calls, in the
// mix a log or a cluster brings them, for the benchmarks of the lookup and
// of tavo-calc --call: of every 100, 60 plain calls (a prefix, a call
// area digit where the prefix has none at its end, one to three letters),
// 12 exact calls of the file, 6 PFX/CALL, 6 CALL/PFX, 6 with /P, /M or
// /QRP, 5 CALL/DIGIT, 3 /MM or /AM and 2 that no prefix begins (Q and a
// digit, letters).  The same seed gives the same calls.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cty/country_file.h"

inline std::vector<std::string> MakeCallMix(const CountryFile& file, std::size_t count, std::uint64_t seed) {
  std::vector<std::string> prefixes, calls;
  for (const CtyTable::Slot& slot : file.prefixes.slots) {
    const std::string key = file.prefixes.keys.substr(slot.offset, slot.length);
    if (slot.length != 0 && key.find('/') == std::string::npos) prefixes.push_back(key);
  }
  for (const CtyTable::Slot& slot : file.calls.slots) {
    if (slot.length != 0) calls.push_back(file.calls.keys.substr(slot.offset, slot.length));
  }
  std::vector<std::string> mix;
  if (prefixes.empty() || calls.empty()) return mix;
  std::mt19937_64 random(seed);
  auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  auto letter = [&] { return static_cast<char>('A' + random() % 26); };
  auto digit = [&] { return static_cast<char>('0' + random() % 10); };
  auto plain = [&] {
    std::string call = pick(prefixes);
    if (call.back() < '0' || call.back() > '9') call += digit();
    const int letters = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < letters; ++i) call += letter();
    return call;
  };
  const char* const suffixes[] = {"P", "M", "QRP"};
  const char* const mobile[] = {"MM", "AM"};
  mix.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const int kind = static_cast<int>(random() % 100);
    if (kind < 60) {
      mix.push_back(plain());
    } else if (kind < 72) {
      mix.push_back(pick(calls));
    } else if (kind < 78) {
      mix.push_back(pick(prefixes) + "/" + plain());
    } else if (kind < 84) {
      mix.push_back(plain() + "/" + pick(prefixes));
    } else if (kind < 90) {
      mix.push_back(plain() + "/" + suffixes[random() % 3]);
    } else if (kind < 95) {
      mix.push_back(plain() + "/" + digit());
    } else if (kind < 98) {
      mix.push_back(plain() + "/" + mobile[random() % 2]);
    } else {
      mix.push_back(std::string("Q") + digit() + letter() + letter());
    }
  }
  return mix;
}
