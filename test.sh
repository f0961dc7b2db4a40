#!/bin/sh
# Build tavo and run every test: unit tests, end-to-end tests and short
# fuzz runs.
set -eu
cd "$(dirname "$0")"
sh scripts/deps.sh test
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j"$(nproc)"
ctest --test-dir build/test --output-on-failure -j"$(nproc)"
# The fuzz targets (clang++ and libFuzzer): each runs a few seconds from its
# seed corpus, and a crash or a broken property fails its test.
cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=OFF -DTAVO_FUZZ=ON >/dev/null
cmake --build build/fuzz -j"$(nproc)"
ctest --test-dir build/fuzz --output-on-failure -j"$(nproc)"
