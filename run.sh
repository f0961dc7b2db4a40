#!/bin/sh
# Build tavo and start it in this terminal.
set -eu
cd "$(dirname "$0")"
sh scripts/deps.sh run
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target tavo >/dev/null
exec build/release/app/tavo
