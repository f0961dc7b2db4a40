#!/bin/sh
# Build tavo and run every test: unit tests and end-to-end tests.
set -eu
cd "$(dirname "$0")"
sh scripts/deps.sh test
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j"$(nproc)"
ctest --test-dir build/test --output-on-failure -j"$(nproc)"
