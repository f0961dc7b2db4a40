#!/bin/sh
# Install the build in $1 into a temporary prefix and check what arrives.
# $3, when not empty, is the emulator that runs the built programs (a cross
# build); it stands before each installed program that the check runs.
set -eu
build=$1
cmake=$2
emulator=${3:-}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$prefix/bin/tavo" ] || fail "bin/tavo is missing or not executable"
page="$prefix/share/man/man1/tavo.1"
[ -f "$page" ] || fail "share/man/man1/tavo.1 is missing"
# The page formats without warnings.
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
[ -z "$warnings" ] || fail "man reports: $warnings"
text=$(MANWIDTH=80 MANPAGER=cat man -l "$page" 2>/dev/null | col -b)
for heading in NAME SYNOPSIS "THE MENU" KEYS FILES "EXIT STATUS" TERMINAL LIMITS; do
  printf '%s\n' "$text" | grep -q "^$heading" || fail "no section $heading"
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
# its page credits their source.
map_dir=$(mktemp -d)
$emulator "$prefix/bin/tavo-calc" --map "$map_dir/wall.pdf" --paper letter FN31pr JO01aa || fail "the installed tavo-calc draws no map"
head -c 5 "$map_dir/wall.pdf" | grep -q "^%PDF-" || fail "the installed tavo-calc's map is not a PDF"
rm -rf "$map_dir"
printf '%s\n' "$calc_text" | grep -q "Natural Earth" || fail "tavo-calc.1 does not credit Natural Earth"
printf '%s\n' "$calc_text" | grep -q "^THE GREAT-CIRCLE MAP" || fail "tavo-calc.1 has no section on the map"
for option in --map --size --paper --miles --title; do
  printf '%s\n' "$calc_text" | grep -q -- "$option" || fail "tavo-calc.1 does not describe $option"
done
echo "install ok: $prefix/bin/tavo, $page, $prefix/bin/tavo-calc, $calc_page"
