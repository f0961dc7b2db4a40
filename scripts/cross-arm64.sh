#!/bin/sh
# Cross build tavo and its tests for arm64 (build/arm64) and run the whole
# test suite under qemu-user: the unit tests, the headless whole-program
# tests and the end-to-end tests in a pseudo-terminal (the tavo they start
# runs through the emulator as well).  Installs what it needs first.
# TAVO_WERROR=ON in the environment makes every warning an error.
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps-arm64.sh
# The test build's optimisation, without its debug information, which takes
# about a fifth of the build's time and changes no instruction.
cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" \
  "-DTAVO_WERROR=${TAVO_WERROR:-OFF}" >/dev/null
cmake --build build/arm64 -j"$(nproc)"
# Under the emulator a program runs several times slower: the test timeout
# is raised to match, so that only a hang fails a test on time.
ctest --test-dir build/arm64 --output-on-failure -j"$(nproc)" --timeout 300
