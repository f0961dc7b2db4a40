#!/bin/sh
# Every C++ file of the project in the style of .clang-format; a file that
# differs fails, with the differences shown.  Fix with:
#   git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -eu
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || sh scripts/deps.sh test
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror --style=file
echo "check-format.sh: every C++ file is formatted"
