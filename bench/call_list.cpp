// tavo_call_list FILE COUNT [SEED]: COUNT calls of the benchmark's mix
// (bench/call_mix.h) made from the country file FILE, one a line, for
// bench/call_bench.sh.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/call_mix.h"
#include "cty/load.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tavo_call_list FILE COUNT [SEED]\n");
    return 2;
  }
  CountryFile file;
  std::string message;
  if (LoadCountryFile(argv[1], file, message) != CtyLoad::Loaded) {
    std::fprintf(stderr, "tavo_call_list: %s\n", message.c_str());
    return 1;
  }
  const std::size_t count = std::strtoull(argv[2], nullptr, 10);
  const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 2026;
  std::string out;
  for (const std::string& call : MakeCallMix(file, count, seed)) {
    out += call;
    out += '\n';
  }
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 3;
}
