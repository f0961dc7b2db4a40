#!/bin/sh
# Build tavo (and tavo-calc beside it) and start tavo in this terminal, in
# the directory this was called from: TAVO.DAT is read and written there,
# not in the checkout.
set -eu
root=$(cd "$(dirname "$0")" && pwd -P)
(
  cd "$root"
  sh scripts/deps.sh run
  mkdir -p build
  if ! { cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
         cmake --build build/release -j"$(nproc)" --target tavo tavo-calc; } >build/release.log 2>&1; then
    cat build/release.log >&2
    echo "run.sh: the build failed; the log is in $root/build/release.log" >&2
    exit 1
  fi
)
exec "$root/build/release/app/tavo"
