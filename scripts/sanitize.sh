#!/bin/sh
# Build tavo and all its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (build/sanitize) and run the whole test suite.
# The first report of either sanitizer ends the program that made it, so
# its test fails.
# TAVO_WERROR=ON in the environment makes every warning an error.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh test
# -O1, as the sanitizers' own documentation advises: reports keep their
# line numbers, and the build takes about a quarter less time than at -O2.
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG" \
  -DTAVO_SANITIZE=ON "-DTAVO_WERROR=${TAVO_WERROR:-OFF}" >/dev/null
cmake --build build/sanitize -j"$(nproc)"
ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan-suppressions.txt:print_suppressions=0" \
UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1 \
  ctest --test-dir build/sanitize --output-on-failure -j"$(nproc)"
