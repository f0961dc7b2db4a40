#!/bin/sh
# Build tavo's web page with Debian's emscripten (build/web/page: open its
# index.html, or serve the folder) and test it in headless Chromium: the
# page against the native program's screens for the same keys, the
# WebAssembly build's digits against the native build's, and the page's
# key translation.  Installs what it needs first: the Debian packages, and
# puppeteer-core from npm as tests/web/package-lock.json pins it (it drives
# the installed Chromium and downloads no browser).
# TAVO_WERROR=ON in the environment makes every warning an error.
#   sh scripts/web.sh          build and test
#   sh scripts/web.sh bench    build and time the page (tests/web/bench.mjs)
set -eu
cd "$(dirname "$0")/.."
werror="-DTAVO_WERROR=${TAVO_WERROR:-OFF}"
sh scripts/deps.sh web
command -v npm >/dev/null || sh scripts/deps.sh npm
# emcc runs its JavaScript optimiser with node, which finds Debian's acorn
# module only here.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=Release "$werror" >/dev/null
cmake --build build/web -j"$(nproc)"
# The native reference: the test build's screen_dump (test.sh's build).
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo "$werror" >/dev/null
cmake --build build/test -j"$(nproc)" --target screen_dump
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
export TAVO_PAGE_DIR="$PWD/build/web/page"
export TAVO_SCREEN_DUMP="$PWD/build/test/tests/web/screen_dump"
export TAVO_SCREEN_NODE="$PWD/build/web/web/tavo_screen_node.js"
cd tests/web
if [ "${1:-test}" = bench ]; then
  node bench.mjs
else
  node --test keys.test.mjs precision.test.mjs page.test.mjs station.test.mjs copy.test.mjs
fi
