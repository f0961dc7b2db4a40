#!/bin/sh
# Build tavo and run every test: unit tests, end-to-end tests and short
# fuzz runs.
# TAVO_WERROR=ON in the environment makes every warning an error
# (continuous integration sets it).
set -eu
cd "$(dirname "$0")"
werror="-DTAVO_WERROR=${TAVO_WERROR:-OFF}"
sh scripts/deps.sh test
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo "$werror" >/dev/null
cmake --build build/test -j"$(nproc)"
ctest --test-dir build/test --output-on-failure -j"$(nproc)"
# The fuzz targets (clang++ and libFuzzer): each runs a few seconds from its
# seed corpus, and a crash or a broken property fails its test.
cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=OFF -DTAVO_FUZZ=ON "$werror" >/dev/null
cmake --build build/fuzz -j"$(nproc)"
ctest --test-dir build/fuzz --output-on-failure -j"$(nproc)"
