#!/bin/sh
# Build the Debian package for this machine and check it as a user gets it:
# lintian finds no error; its programs and the map's module are stripped
# and hold no path of the tree they were built in; apt-get installs it;
# tavo-calc, its map (from the module installed with it, and from none
# other), its calls through the country file of hamradio-files (which it
# recommends) and both manual pages work from /usr; tavo starts in a
# pseudo-terminal and quits with Esc; apt-get remove --purge leaves none of
# its files behind.
# Needs root (it installs into this machine).
set -eu
cd "$(dirname "$0")/.."
fail() { echo "check-deb: FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "run as root: the package is installed into this machine"
sh scripts/deps.sh check-deb
deb=$(sh scripts/package.sh | tail -n 1)
[ -f "$deb" ] || fail "scripts/package.sh made no package ($deb)"
version=$(dpkg-deb -f "$deb" Version)
tmp=$(mktemp -d)
installed=no
cleanup() {
  # A failed check leaves no package behind in the machine either.
  if [ "$installed" = yes ]; then
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 remove --purge -y -qq tavo >/dev/null 2>&1 || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

echo "== lintian $deb"
lintian --fail-on error "$deb" || fail "lintian reports errors"

echo "== contents"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$tmp/contents"
for f in /usr/bin/tavo /usr/bin/tavo-calc /usr/share/man/man1/tavo.1.gz \
         /usr/share/man/man1/tavo-calc.1.gz /usr/share/doc/tavo/copyright \
         /usr/share/doc/tavo/changelog.gz; do
  grep -qx "$f" "$tmp/contents" || fail "the package lacks $f"
done
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/tavo/copyright | grep -q 'Natural Earth' ||
  fail "the copyright file does not credit Natural Earth"
module=$(grep '/tavo-calc-map\.so$' "$tmp/contents") || fail "the package lacks the map's module tavo-calc-map.so"
# No path of the tree the package was built in, the build folder's or the
# sources' (from debug information, __FILE__ or a path compiled in), is in
# what it installs: the programs would carry a folder of the machine that
# built them, and tavo-calc once loaded its map's module from there.
top=$(pwd -P)
for f in /usr/bin/tavo /usr/bin/tavo-calc "$module"; do
  dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ".$f" >"$tmp/binary"
  file "$tmp/binary" | grep -q ', stripped' || fail "$f is not stripped"
  strings -a "$tmp/binary" >"$tmp/strings"
  [ -s "$tmp/strings" ] || fail "strings finds nothing in $f"
  for path in "$top" "$(pwd)" build/package; do
    ! grep -F -- "$path" "$tmp/strings" || fail "$f holds the build's path $path"
  done
done

dpkg-deb -f "$deb" Recommends | grep -q 'hamradio-files' ||
  fail "the package does not recommend hamradio-files (the country file of tavo-calc --call)"

echo "== apt-get install ./$deb"
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq "./$deb" >/dev/null
installed=yes
dpkg-query -W -f='${Version}' tavo | grep -qx "$version" || fail "tavo $version is not installed"
dpkg -L tavo >"$tmp/installed"

echo "== tavo-calc"
[ -x /usr/bin/tavo-calc ] || fail "/usr/bin/tavo-calc is missing"
/usr/bin/tavo-calc --version | grep -qF "$version" || fail "tavo-calc --version does not print $version"
/usr/bin/tavo-calc FN31pr JO01aa >"$tmp/report" || fail "tavo-calc FN31pr JO01aa failed"
cat "$tmp/report"
# The worked example of the README: the numbers tavo's report shows.
for figure in 5458.763 3391.918 52.82 289.12; do
  grep -qF "$figure" "$tmp/report" || fail "tavo-calc FN31pr JO01aa does not give $figure"
done
# The country file that the package recommends, where apt-get installs it
# with the package: a call's entity from /usr/bin.
if [ -f /usr/share/hamradio-files/cty.dat ]; then
  (cd "$tmp" && /usr/bin/tavo-calc --call --tsv JA1XYZ W1AW/KH6 >"$tmp/calls") || fail "tavo-calc --call failed"
  cut -f1-4 "$tmp/calls"
  grep -q "^JA1XYZ	JA	Japan	" "$tmp/calls" && grep -q "^W1AW/KH6	KH6	Hawaii	" "$tmp/calls" ||
    fail "tavo-calc --call does not place JA1XYZ in Japan and W1AW/KH6 in Hawaii"
else
  echo "check-deb: hamradio-files is not installed (apt-get installs recommended packages unless told not to); tavo-calc --call not checked"
fi
# The map from the installed program alone, run away from the source tree:
# its coastline data comes with the package, and the module that draws it
# is the one installed with it (the dynamic loader's record of the files it
# opened names no other).
is_png() { [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]; }
(cd "$tmp" && LD_DEBUG=files /usr/bin/tavo-calc --map "$tmp/m.png" FN31pr 2>"$tmp/loads") ||
  fail "tavo-calc --map failed: $(grep '^tavo-calc: ' "$tmp/loads")"
is_png "$tmp/m.png" || fail "tavo-calc --map did not write a PNG"
[ "$(wc -c <"$tmp/m.png")" -gt 10000 ] || fail "the map PNG is too small to hold a map"
grep -o '/[^ ]*tavo-calc-map\.so' "$tmp/loads" | sort -u >"$tmp/loaded"
[ -s "$tmp/loaded" ] || fail "tavo-calc --map drew a map without loading tavo-calc-map.so"
while IFS= read -r path; do
  [ "$(realpath "$path")" = "$(realpath "$module")" ] || fail "tavo-calc --map loaded $path, not $module"
done <"$tmp/loaded"
# The package's files unpacked into a folder of their own: the program
# there draws the map with the module beside it in that tree, and without
# it refuses, with status 3 and a message that names the module, though the
# build tree's module is still where the build made it.
dpkg-deb -x "$deb" "$tmp/root"
(cd "$tmp" && "$tmp/root/usr/bin/tavo-calc" --map "$tmp/copy.png" FN31pr) || fail "the unpacked tavo-calc --map failed"
is_png "$tmp/copy.png" || fail "the unpacked tavo-calc --map did not write a PNG"
rm "$tmp/root$module"
status=0
(cd "$tmp" && "$tmp/root/usr/bin/tavo-calc" --map "$tmp/none.png" FN31pr 2>"$tmp/err") || status=$?
[ "$status" -eq 3 ] || fail "the unpacked tavo-calc --map without its module ended with status $status, not 3"
grep -q "^tavo-calc: cannot find the map's module tavo-calc-map\.so" "$tmp/err" ||
  fail "the unpacked tavo-calc --map without its module does not say so: $(cat "$tmp/err")"
[ ! -e "$tmp/none.png" ] || fail "the unpacked tavo-calc --map without its module wrote a map"

echo "== manual pages"
for page in tavo tavo-calc; do
  warnings=$(MANWIDTH=80 man --warnings "$page" 2>&1 >/dev/null) || fail "man $page failed: $warnings"
  [ -z "$warnings" ] || fail "man $page: $warnings"
  MANWIDTH=80 MANPAGER=cat man "$page" 2>/dev/null | col -b >"$tmp/page"
  grep -q '^NAME' "$tmp/page" && grep -q "^       $page " "$tmp/page" ||
    fail "man $page does not render its NAME section"
done

echo "== tavo in a pseudo-terminal"
# script(1) gives tavo a pseudo-terminal of 80x25.  The key goes in through
# a fifo once the menu is on the screen, and tavo must end with status 0.
mkdir "$tmp/run"
printf '  42.500   71.250' >"$tmp/run/TAVO.DAT"
mkfifo "$tmp/keys"
(cd "$tmp/run" && TERM=xterm-256color \
   timeout 30 script -qefc 'stty rows 25 cols 80 && exec /usr/bin/tavo' /dev/null <"$tmp/keys" >"$tmp/screen" 2>&1) &
session=$!
exec 3>"$tmp/keys"
tries=0
until grep -q 'choice:' "$tmp/screen"; do
  tries=$((tries + 1))
  if [ "$tries" -gt 300 ] || ! kill -0 "$session" 2>/dev/null; then
    exec 3>&-
    cat -v "$tmp/screen" >&2
    fail "tavo drew no menu"
  fi
  sleep 0.1
done
printf '\033' >&3
status=0
wait "$session" || status=$?
exec 3>&-
[ "$status" -eq 0 ] || fail "tavo ended with status $status after Esc"

echo "== apt-get remove --purge tavo"
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 remove --purge -y -qq tavo >/dev/null
installed=no
! dpkg-query -W -f='${Status}' tavo 2>/dev/null | grep -q 'ok installed' || fail "tavo is still installed"
left=""
while IFS= read -r path; do
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    # A folder other packages own too (/usr/bin ...) stays; one that was
    # the package's alone must be gone.
    dpkg-query -S "$path" >/dev/null 2>&1 || left="$left $path"
  elif [ -e "$path" ] || [ -L "$path" ]; then
    left="$left $path"
  fi
done <"$tmp/installed"
[ -z "$left" ] || fail "left behind after purge:$left"
echo "check-deb: ok, $deb"
