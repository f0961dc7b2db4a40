#!/bin/sh
# tavo-calc carries no screen: none of the routines and globals that the
# screen libraries define may be in it, and it needs no terminal library
# (ncurses, tinfo) at run time.
#   no_screen_symbols.sh NM READELF TAVO_CALC SCREEN_LIBRARY...
# The screen symbols are the functions and data each screen library defines
# itself (nm types T, D, B, R: no inline or template copies, which pure code
# may share).  A few routines are named here as well, and must be among
# them, so that the check cannot pass because nm found nothing.
set -eu
nm_tool=$1
readelf_tool=$2
calc=$3
shift 3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for library in "$@"; do
  "$nm_tool" -C --defined-only "$library"
done | awk 'NF >= 3 && $2 ~ /^[TDBR]$/ { $1 = ""; $2 = ""; sub(/^  /, ""); print }' | sort -u >"$tmp/screen"

status=0
for name in SetupStation LoadStation ReadLatLon ReadGridSquare ShowBearingDistance LineEditor ClearScreen \
  ModelPutChar ConsoleStartUp WaitForKey MainMenu StartHeadlessConsole; do
  if ! grep -Eq "^$name(\(|\[)" "$tmp/screen"; then
    echo "no_screen_symbols.sh: $name is not defined by the screen libraries; the list is out of date"
    status=1
  fi
done
[ -s "$tmp/screen" ] || { echo "no_screen_symbols.sh: nm found no symbols in the screen libraries"; exit 1; }

"$nm_tool" -C --defined-only "$calc" | awk 'NF >= 3 { $1 = ""; $2 = ""; sub(/^  /, ""); print }' | sort -u >"$tmp/calc"
[ -s "$tmp/calc" ] || { echo "no_screen_symbols.sh: nm found no symbols in $calc"; exit 1; }
comm -12 "$tmp/screen" "$tmp/calc" >"$tmp/both"
if [ -s "$tmp/both" ]; then
  echo "no_screen_symbols.sh: $calc holds screen symbols:"
  cat "$tmp/both"
  status=1
fi
"$readelf_tool" -d "$calc" >"$tmp/dynamic"
grep -q NEEDED "$tmp/dynamic" || { echo "no_screen_symbols.sh: readelf found no shared libraries that $calc needs"; exit 1; }
if grep NEEDED "$tmp/dynamic" | grep -Eq 'lib(ncurses|tinfo)'; then
  echo "no_screen_symbols.sh: $calc needs a terminal library:"
  grep NEEDED "$tmp/dynamic" | grep -E 'lib(ncurses|tinfo)'
  status=1
fi
[ "$status" = 0 ] && echo "no_screen_symbols.sh: $(wc -l <"$tmp/screen") screen symbols, none in $calc, and no terminal library needed"
exit "$status"
