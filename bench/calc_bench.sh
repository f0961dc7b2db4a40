#!/bin/sh
# tavo-calc against GeodSolve (GeographicLib's command, geographiclib-tools)
# on the same 1,000,000 random pairs of decimal latitude/longitude, each in
# its own input form, run alternately in this one run; the ratio of the
# best times.  Then tavo-calc's maximum resident memory for 10^5 and 10^6
# lines (GNU time), and the time for an ADIF log of 100,000 records.
#   bench/calc_bench.sh [TAVO-CALC]      (default: builds build/bench)
set -eu
calc=${1:-}
# A path given from the caller's folder still names the program after the cd.
case "$calc" in
  */*) [ "${calc#/}" != "$calc" ] || calc="$(pwd)/$calc" ;;
esac
cd "$(dirname "$0")/.."
if [ -z "$calc" ]; then
  sh scripts/deps.sh test
  mkdir -p build
  if ! { cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTAVO_BUILD_BENCH=ON &&
         cmake --build build/bench -j"$(nproc)" --target tavo-calc; } >build/calc_bench.log 2>&1; then
    cat build/calc_bench.log >&2
    exit 1
  fi
  calc=build/bench/calc/tavo-calc
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
rounds=3

# The same pairs twice: "lat,lon lat,lon" for tavo-calc, "lat1 lon1 lat2
# lon2" for GeodSolve.  A fixed seed, so every run measures the same input.
awk -v n=1000000 -v calc_out="$work/calc.txt" -v geod_out="$work/geod.txt" 'BEGIN { srand(2026)
  for (i = 0; i < n; i++) {
    a = 180 * rand() - 90; b = 360 * rand() - 180; c = 180 * rand() - 90; d = 360 * rand() - 180
    printf "%.6f,%.6f %.6f,%.6f\n", a, b, c, d > calc_out
    printf "%.6f %.6f %.6f %.6f\n", a, b, c, d > geod_out
  } }'
head -n 100000 "$work/calc.txt" >"$work/calc_1e5.txt"

# Seconds of wall time for a command, with standard output thrown away.
seconds() {
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 )) | awk '{ printf "%.3f", $1 / 1000 }'
}
best() { printf '%s\n' "$@" | sort -n | head -n 1; }

calc_times="" geod_times=""
i=0
while [ $i -lt $rounds ]; do
  # The paths go to sh -c as arguments, never into its script.
  calc_times="$calc_times $(seconds sh -c '"$1" - <"$2"' sh "$calc" "$work/calc.txt")"
  geod_times="$geod_times $(seconds sh -c 'GeodSolve -i -e 6378206.4 0.0033900753039287031577 <"$1"' sh "$work/geod.txt")"
  i=$((i + 1))
done
# shellcheck disable=SC2086
calc_best=$(best $calc_times)
# shellcheck disable=SC2086
geod_best=$(best $geod_times)
ratio=$(awk -v a="$calc_best" -v b="$geod_best" 'BEGIN { printf "%.2f", a / b }')

rss() { /usr/bin/time -f %M "$calc" - <"$1" 2>&1 >/dev/null | tail -n 1; }
rss_1e5=$(rss "$work/calc_1e5.txt")
rss_1e6=$(rss "$work/calc.txt")

# A log of 100,000 records, each with both grid squares.
awk -v n=100000 'BEGIN { srand(7); split("A B C D E F G H I J K L M N O P Q R", f, " ")
  split("A B C D E F G H I J K L M N O P Q R S T U V W X", s, " ")
  print "Generated for the benchmark"; print "<ADIF_VER:5>3.1.4 <PROGRAMID:4>BNCH <EOH>"
  for (i = 0; i < n; i++) {
    my = f[int(rand()*18)+1] f[int(rand()*18)+1] int(rand()*10) int(rand()*10) s[int(rand()*24)+1] s[int(rand()*24)+1]
    to = f[int(rand()*18)+1] f[int(rand()*18)+1] int(rand()*10) int(rand()*10) s[int(rand()*24)+1] s[int(rand()*24)+1]
    printf "<CALL:6>W%05d <QSO_DATE:8>20261222 <TIME_ON:4>1200 <BAND:3>20M <MODE:3>SSB <MY_GRIDSQUARE:6>%s <GRIDSQUARE:6>%s <EOR>\n", i % 100000, my, to
  } }' >"$work/log.adi"
adif_times=""
i=0
while [ $i -lt $rounds ]; do
  adif_times="$adif_times $(seconds sh -c '"$1" --adif "$2" 2>/dev/null' sh "$calc" "$work/log.adi")"
  i=$((i + 1))
done
# shellcheck disable=SC2086
adif_best=$(best $adif_times)

echo
echo "tavo-calc, best of $rounds alternate runs:"
printf '| `tavo-calc -` / `GeodSolve -i`, 10^6 random pairs | %s s | %s s | %s |\n' "$calc_best" "$geod_best" "$ratio"
printf '| `tavo-calc -` maximum resident memory, 10^5 / 10^6 lines | %s KiB | %s KiB | %s |\n' "$rss_1e5" "$rss_1e6" \
  "$(awk -v a="$rss_1e5" -v b="$rss_1e6" 'BEGIN { printf "%.2f", b / a }')"
printf '| `tavo-calc --adif`, 100,000 records | %s s | | |\n' "$adif_best"
