#!/bin/sh
# Build tavo and run every test: unit tests, end-to-end tests and short
# fuzz runs.
# TAVO_WERROR=ON in the environment makes every warning an error
# (continuous integration sets it).
# When a step fails, the last line says which, and where its logs are.
set -eu
cd "$(dirname "$0")"
root=$(pwd -P)
werror="-DTAVO_WERROR=${TAVO_WERROR:-OFF}"
failed="installing the packages failed (the reason is above)"
trap 'status=$?; [ $status -eq 0 ] || echo "test.sh: $failed" >&2' EXIT
sh scripts/deps.sh test
failed="configuring build/test failed (the reason is above; CMake's logs are in $root/build/test/CMakeFiles)"
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo "$werror" >/dev/null
failed="building build/test failed (the compiler's messages are above)"
cmake --build build/test -j"$(nproc)"
failed="tests failed: their output is above, the whole log in $root/build/test/Testing/Temporary/LastTest.log"
ctest --test-dir build/test --output-on-failure -j"$(nproc)"
# The fuzz targets (clang++ and libFuzzer): each runs a few seconds from its
# seed corpus, and a crash or a broken property fails its test.
failed="configuring build/fuzz failed (the reason is above; CMake's logs are in $root/build/fuzz/CMakeFiles)"
cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=OFF -DTAVO_FUZZ=ON "$werror" >/dev/null
failed="building build/fuzz failed (the compiler's messages are above)"
cmake --build build/fuzz -j"$(nproc)"
failed="fuzz tests failed: their output is above, the whole log in $root/build/fuzz/Testing/Temporary/LastTest.log, the inputs that failed in $root/build/fuzz/tests/fuzz/artifacts"
ctest --test-dir build/fuzz --output-on-failure -j"$(nproc)"
