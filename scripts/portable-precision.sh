#!/bin/sh
# Build tavo and all its tests with the portable precision primitives
# (TAVO_PORTABLE_PRECISION: the C library's long double functions instead
# of the x87 instructions, coords/precision.h) in build/portable, and run
# the whole test suite, which holds with either.  On a
# machine without x87 the portable ones are the only ones, and this is the
# normal build.
# TAVO_WERROR=ON in the environment makes every warning an error.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh test
# The test build's optimisation, without its debug information, which takes
# about a fifth of the build's time and changes no instruction.
cmake -S . -B build/portable -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" \
  -DTAVO_PORTABLE_PRECISION=ON "-DTAVO_WERROR=${TAVO_WERROR:-OFF}" >/dev/null
cmake --build build/portable -j"$(nproc)"
ctest --test-dir build/portable --output-on-failure -j"$(nproc)"
