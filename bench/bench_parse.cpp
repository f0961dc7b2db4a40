// The coordinate reader's number scan against std::from_chars and strtold
// for long double, on 10,000 decimal texts such as tavo-calc reads (0 to
// 180 with six decimals; the sign is the coordinate reader's): the time per
// number, and the count of values on which ParseDecimal and from_chars
// differ (both round to nearest, so none).
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "coords/text.h"

namespace {

const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = [] {
    std::mt19937_64 random(2026);
    std::vector<std::string> t;
    for (int i = 0; i < 10000; ++i) {
      char text[32];
      const unsigned long long micro = random() % 180000001ULL;
      std::snprintf(text, sizeof text, "%llu.%06llu", micro / 1000000, micro % 1000000);
      t.push_back(text);
    }
    return t;
  }();
  return texts;
}

void BM_ParseDecimal(benchmark::State& state) {
  const auto& texts = Texts();
  for (auto _ : state) {
    for (const std::string& text : texts) {
      long double value = 0;
      ParseDecimal(text, value);
      benchmark::DoNotOptimize(value);
    }
  }
  long differ = 0;
  for (const std::string& text : texts) {
    long double ours = 0, theirs = 0;
    ParseDecimal(text, ours);
    std::from_chars(text.data(), text.data() + text.size(), theirs);
    if (ours != theirs) ++differ;
  }
  state.counters["differ_from_from_chars"] = static_cast<double>(differ);
  state.SetItemsProcessed(state.iterations() * static_cast<long>(texts.size()));
}
BENCHMARK(BM_ParseDecimal);

void BM_FromCharsLongDouble(benchmark::State& state) {
  const auto& texts = Texts();
  for (auto _ : state) {
    for (const std::string& text : texts) {
      long double value = 0;
      std::from_chars(text.data(), text.data() + text.size(), value);
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(texts.size()));
}
BENCHMARK(BM_FromCharsLongDouble);

void BM_StrtoldLongDouble(benchmark::State& state) {
  const auto& texts = Texts();
  for (auto _ : state) {
    for (const std::string& text : texts) benchmark::DoNotOptimize(std::strtold(text.c_str(), nullptr));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(texts.size()));
}
BENCHMARK(BM_StrtoldLongDouble);

}  // namespace
