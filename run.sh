#!/bin/sh
# Build tavo (and tavo-calc beside it) and start tavo in this terminal.
set -eu
cd "$(dirname "$0")"
sh scripts/deps.sh run
mkdir -p build
if ! { cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
       cmake --build build/release -j"$(nproc)" --target tavo tavo-calc; } >build/release.log 2>&1; then
  cat build/release.log >&2
  echo "run.sh: the build failed; the log is in build/release.log" >&2
  exit 1
fi
exec build/release/app/tavo
