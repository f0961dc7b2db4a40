#!/bin/sh
# Install the build in $1 into a temporary prefix and check what arrives.
# $3, when not empty, is the emulator that runs the built programs (a cross
# build); it stands before each installed program that the check runs.
set -eu
build=$1
cmake=$2
emulator=${3:-}
prefix=$(mktemp -d)
map_dir=$(mktemp -d)
trap 'rm -rf "$prefix" "$map_dir"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$prefix/bin/tavo" ] || fail "bin/tavo is missing or not executable"
page="$prefix/share/man/man1/tavo.1"
[ -f "$page" ] || fail "share/man/man1/tavo.1 is missing"
# The page formats without warnings.
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
[ -z "$warnings" ] || fail "man reports: $warnings"
text=$(MANWIDTH=80 MANPAGER=cat man -l "$page" 2>/dev/null | col -b)
for heading in NAME SYNOPSIS OPTIONS "THE MENU" KEYS FILES "EXIT STATUS" TERMINAL LIMITS; do
  printf '%s\n' "$text" | grep -q "^$heading" || fail "no section $heading"
done
for option in --help --version; do
  printf '%s\n' "$text" | sed -n '/^OPTIONS/,/^[A-Z]/p' | grep -q -- "$option" || fail "tavo.1 does not describe $option"
done
# Every exit status the program can end with is named in its section.
statuses=$(printf '%s\n' "$text" | sed -n '/^EXIT STATUS/,/^[A-Z]/p')
for status in 0 1 2 3 5 101 106 255 "128 + signal"; do
  printf '%s\n' "$statuses" | grep -q "^       $status\b" ||
    printf '%s\n' "$statuses" | grep -Eq "^       ([0-9]+, )*$status(,| |$)" ||
    fail "exit status $status is not named"
done
for key in Backspace Esc Ctrl-C Ctrl-A Ctrl-D Ctrl-F Enter; do
  printf '%s\n' "$text" | grep -q -- "$key" || fail "key $key is not described"
done
printf '%s\n' "$text" | grep -q "TAVO.DAT" || fail "the station file is not described"
for size in "80 columns and 25 rows" "80 columns and 24 rows"; do
  printf '%s\n' "$text" | grep -q "$size" || fail "the terminal size ($size) is not given"
done
printf '%s\n' "$text" | grep -qi "antipodal" || fail "the limits near antipodes are not given"

# tavo-calc beside tavo, with its page; the page says which way longitudes go.
[ -x "$prefix/bin/tavo-calc" ] || fail "bin/tavo-calc is missing or not executable"
$emulator "$prefix/bin/tavo-calc" --tsv FN31pr JO01aa | grep -q "^FN31pr	JO01aa	5458.763	" || fail "the installed tavo-calc does not run"
calc_page="$prefix/share/man/man1/tavo-calc.1"
[ -f "$calc_page" ] || fail "share/man/man1/tavo-calc.1 is missing"
warnings=$(MANWIDTH=80 man --warnings -l "$calc_page" 2>&1 >/dev/null || true)
[ -z "$warnings" ] || fail "man reports on tavo-calc.1: $warnings"
calc_text=$(MANWIDTH=80 MANPAGER=cat man -l "$calc_page" 2>/dev/null | col -b)
for heading in NAME SYNOPSIS POINTS OPTIONS OUTPUT BATCH ADIF FILES "EXIT STATUS"; do
  printf '%s\n' "$calc_text" | grep -q "^$heading" || fail "tavo-calc.1 has no section $heading"
done
for option in --home --tsv --header --exact --adif --replace --help --version; do
  printf '%s\n' "$calc_text" | grep -q -- "$option" || fail "tavo-calc.1 does not describe $option"
done
printf '%s\n' "$calc_text" | tr -s ' \n' '  ' | grep -q "where west is positive" ||
  fail "tavo-calc.1 does not say that its longitudes are east-positive, unlike tavo's"
# The installed tavo-calc draws a map from its compiled-in coastlines, and
# its page credits their source.  The map's module it loads is the one
# installed with it (the dynamic loader's record of the files it opened
# names no other), and with that one moved away the map is refused, with
# status 3 and a message that names the module: the build tree's module,
# still where the build made it, is never looked for.
module=$(find "$prefix" -name tavo-calc-map.so)
[ -n "$module" ] || fail "the map's module tavo-calc-map.so is not installed"
real_module=$(realpath "$module")
LD_DEBUG=files $emulator "$prefix/bin/tavo-calc" --map "$map_dir/wall.pdf" --paper letter FN31pr JO01aa 2>"$map_dir/loads" ||
  fail "the installed tavo-calc draws no map: $(grep '^tavo-calc: ' "$map_dir/loads")"
head -c 5 "$map_dir/wall.pdf" | grep -q "^%PDF-" || fail "the installed tavo-calc's map is not a PDF"
grep -o '/[^ ]*tavo-calc-map\.so' "$map_dir/loads" | sort -u >"$map_dir/loaded"
[ -s "$map_dir/loaded" ] || fail "the installed tavo-calc drew a map without loading tavo-calc-map.so"
while IFS= read -r path; do
  [ "$(realpath "$path")" = "$real_module" ] || fail "the installed tavo-calc loaded the map's module $path, not $real_module"
done <"$map_dir/loaded"
mv "$module" "$map_dir/module.so"
status=0
$emulator "$prefix/bin/tavo-calc" --map "$map_dir/none.pdf" FN31pr JO01aa 2>"$map_dir/err" || status=$?
[ "$status" -eq 3 ] || fail "without its installed module tavo-calc --map ended with status $status, not 3"
grep -q "^tavo-calc: cannot find the map's module tavo-calc-map\.so" "$map_dir/err" ||
  fail "without its installed module tavo-calc --map does not say so: $(cat "$map_dir/err")"
[ ! -e "$map_dir/none.pdf" ] || fail "without its installed module tavo-calc --map wrote a map"
printf '%s\n' "$calc_text" | grep -q "Natural Earth" || fail "tavo-calc.1 does not credit Natural Earth"
printf '%s\n' "$calc_text" | grep -q "^THE GREAT-CIRCLE MAP" || fail "tavo-calc.1 has no section on the map"
for option in --map --size --paper --miles --title; do
  printf '%s\n' "$calc_text" | grep -q -- "$option" || fail "tavo-calc.1 does not describe $option"
done
echo "install ok: $prefix/bin/tavo, $page, $prefix/bin/tavo-calc, $calc_page"
