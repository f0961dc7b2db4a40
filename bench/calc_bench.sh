#!/bin/sh
# tavo-calc's volume paths and one call, each as a ratio measured side by
# side in this one run (best of five alternate rounds):
#   * tavo-calc - on 1,000,000 random pairs of decimal latitude/longitude
#     against its floor (tavo_batch_floor, built by the benchmark from the
#     same libraries: the same InverseGeodesic, grid squares and columns,
#     with the least parsing and formatting), PROJ's geod and GeodSolve on
#     the same pairs, each in its own input form; the floor's output is
#     checked to be tavo-calc's, byte for byte;
#   * tavo-calc --exact - against its floor (tavo_batch_floor --exact, the
#     same exact geodesic with the floor's parsing and formatting; its
#     output checked the same way), tavo-calc - and GeodSolve;
#   * tavo-calc --jobs 2 - against --jobs 1, both pinned to the same cores
#     (taskset -c), the outputs compared: the cores in TAVO_BENCH_CORES, a
#     list as taskset takes it (TAVO_BENCH_CORES=2,3), or by default the
#     last two cores this script may run on;
#   * one call, tavo-calc FN31pr JO01aa, against GeodSolve for one pair,
#     from process start to exit, 200 of each;
#   * tavo-calc --adif on a log of 1,000,000 records against its floor
#     (tavo_adif_floor, built by the benchmark from the same libraries: the
#     same InverseGeodesic and square centres, the log read once with the
#     least parsing and formatting), whose output is checked to be
#     tavo-calc's, byte for byte;
# then tavo-calc's maximum resident memory for 10^5 and 10^6 lines, and
# tavo-calc --adif's for the log of 10^6 records (GNU time).
#   bench/calc_bench.sh [TAVO-CALC [FLOOR [ADIF-FLOOR]]]   (default: builds build/bench)
set -eu
calc=${1:-}
floor=${2:-}
adif_floor=${3:-}
# A path given from the caller's folder still names the program after the cd.
case "$calc" in
  */*) [ "${calc#/}" != "$calc" ] || calc="$(pwd)/$calc" ;;
esac
case "$floor" in
  */*) [ "${floor#/}" != "$floor" ] || floor="$(pwd)/$floor" ;;
esac
case "$adif_floor" in
  */*) [ "${adif_floor#/}" != "$adif_floor" ] || adif_floor="$(pwd)/$adif_floor" ;;
esac
cd "$(dirname "$0")/.."
sh scripts/deps.sh bench
if [ -z "$calc" ]; then
  mkdir -p build
  if ! { cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTAVO_BUILD_BENCH=ON &&
         cmake --build build/bench -j"$(nproc)" --target tavo-calc tavo_batch_floor tavo_adif_floor; } >build/calc_bench.log 2>&1; then
    cat build/calc_bench.log >&2
    exit 1
  fi
  calc=build/bench/calc/tavo-calc
fi
[ -n "$floor" ] || floor="$(dirname "$calc")/../bench/tavo_batch_floor"
[ -n "$adif_floor" ] || adif_floor="$(dirname "$floor")/tavo_adif_floor"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
rounds=5
# The cores --jobs is pinned to (the header above).
cores=${TAVO_BENCH_CORES:-$(taskset -cp $$ | sed 's/.*: *//' | tr ',' '\n' |
  awk -F- '{ last = NF > 1 ? $2 : $1; for (c = $1; c <= last; c++) print c }' | tail -n 2 | paste -sd, -)}
if ! taskset -c "$cores" true 2>/dev/null; then
  echo "calc_bench.sh: cannot pin to the cores '$cores' (TAVO_BENCH_CORES)" >&2
  exit 2
fi

# The same pairs twice: "lat,lon lat,lon" for tavo-calc, "lat1 lon1 lat2
# lon2" for GeodSolve.  A fixed seed, so every run measures the same input.
awk -v n=1000000 -v calc_out="$work/calc.txt" -v geod_out="$work/geod.txt" 'BEGIN { srand(2026)
  for (i = 0; i < n; i++) {
    a = 180 * rand() - 90; b = 360 * rand() - 180; c = 180 * rand() - 90; d = 360 * rand() - 180
    printf "%.6f,%.6f %.6f,%.6f\n", a, b, c, d > calc_out
    printf "%.6f %.6f %.6f %.6f\n", a, b, c, d > geod_out
  } }'
head -n 100000 "$work/calc.txt" >"$work/calc_1e5.txt"

# A log of 1,000,000 records, each with both grid squares.
awk -v n=1000000 'BEGIN { srand(7); split("A B C D E F G H I J K L M N O P Q R", f, " ")
  split("A B C D E F G H I J K L M N O P Q R S T U V W X", s, " ")
  print "Generated for the benchmark"; print "<ADIF_VER:5>3.1.4 <PROGRAMID:4>BNCH <EOH>"
  for (i = 0; i < n; i++) {
    my = f[int(rand()*18)+1] f[int(rand()*18)+1] int(rand()*10) int(rand()*10) s[int(rand()*24)+1] s[int(rand()*24)+1]
    to = f[int(rand()*18)+1] f[int(rand()*18)+1] int(rand()*10) int(rand()*10) s[int(rand()*24)+1] s[int(rand()*24)+1]
    printf "<CALL:6>W%05d <QSO_DATE:8>20261222 <TIME_ON:4>1200 <BAND:3>20M <MODE:3>SSB <MY_GRIDSQUARE:6>%s <GRIDSQUARE:6>%s <EOR>\n", i % 100000, my, to
  } }' >"$work/log.adi"

# Seconds of wall time for a command, with standard output thrown away.
seconds() {
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 )) | awk '{ printf "%.3f", $1 / 1000 }'
}
best() { printf '%s\n' "$@" | sort -n | head -n 1; }

# Best of the rounds for each command, run alternately: each command is a
# name and a shell line, run with the work folder and the programs as
# arguments ($1 work, $2 tavo-calc, $3 floor, $4 the ADIF floor, $5 the
# cores for --jobs).
run_rounds() {
  i=0
  while [ $i -lt $rounds ]; do
    for name in $names; do
      eval "line=\$cmd_$name"
      t=$(seconds sh -c "$line" sh "$work" "$calc" "$floor" "$adif_floor" "$cores")
      eval "times_$name=\"\${times_$name:-} $t\""
    done
    i=$((i + 1))
  done
  for name in $names; do
    eval "set -- \$times_$name"
    eval "best_$name=$(best "$@")"
  done
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

cmd_calc='"$2" - <"$1/calc.txt"'
cmd_exact='"$2" --exact - <"$1/calc.txt"'
cmd_floor='"$3" <"$1/calc.txt"'
cmd_exactfloor='"$3" --exact <"$1/calc.txt"'
cmd_copy='"$3" --copy <"$1/calc.txt"'
cmd_geod='geod +ellps=clrk66 -I +units=km -f %.2f <"$1/geod.txt"'
cmd_geodsolve='GeodSolve -i -e 6378206.4 0.0033900753039287031577 <"$1/geod.txt"'
cmd_jobs1='taskset -c "$5" "$2" --jobs 1 - <"$1/calc.txt"'
cmd_jobs2='taskset -c "$5" "$2" --jobs 2 - <"$1/calc.txt"'
# One call each, 200 times.
cmd_one='i=0; while [ $i -lt 200 ]; do "$2" FN31pr JO01aa; i=$((i + 1)); done'
cmd_onegeod='i=0; while [ $i -lt 200 ]; do GeodSolve -i -e 6378206.4 0.0033900753039287031577 --input-string "41.7291666667 -72.7083333333 51.0208333333 0.0416666667"; i=$((i + 1)); done'
cmd_adif='"$2" --adif "$1/log.adi" 2>/dev/null'
cmd_adiffloor='"$4" <"$1/log.adi"'
names="calc exact floor exactfloor copy geod geodsolve jobs1 jobs2 one onegeod adif adiffloor"
run_rounds

# The floor writes tavo-calc's bytes; --jobs 2 writes --jobs 1's.
"$calc" - <"$work/calc.txt" >"$work/calc.out"
"$floor" <"$work/calc.txt" >"$work/floor.out"
floor_same=$(cmp -s "$work/calc.out" "$work/floor.out" && echo "the same output" || echo "OUTPUT DIFFERS")
"$calc" --exact - <"$work/calc.txt" >"$work/exact.out"
"$floor" --exact <"$work/calc.txt" >"$work/exactfloor.out"
exact_same=$(cmp -s "$work/exact.out" "$work/exactfloor.out" && echo "the same output" || echo "OUTPUT DIFFERS")
taskset -c "$cores" "$calc" --jobs 2 - <"$work/calc.txt" >"$work/jobs2.out"
jobs_same=$(cmp -s "$work/calc.out" "$work/jobs2.out" && echo "the same output" || echo "OUTPUT DIFFERS")
"$calc" --adif "$work/log.adi" >"$work/adif.out" 2>/dev/null
"$adif_floor" <"$work/log.adi" >"$work/adif_floor.out"
adif_same=$(cmp -s "$work/adif.out" "$work/adif_floor.out" && echo "the same output" || echo "OUTPUT DIFFERS")
rm -f "$work/adif.out" "$work/adif_floor.out"

rss() { /usr/bin/time -f %M "$calc" - <"$1" 2>&1 >/dev/null | tail -n 1; }
rss_1e5=$(rss "$work/calc_1e5.txt")
rss_1e6=$(rss "$work/calc.txt")
rss_adif=$(/usr/bin/time -f %M "$calc" --adif "$work/log.adi" 2>&1 >/dev/null | tail -n 1)

echo
echo "tavo-calc, best of $rounds alternate runs (10^6 random pairs; one call: 200 runs):"
printf '| `tavo-calc -` / its floor (%s) | %s s | %s s | %s |\n' "$floor_same" "$best_calc" "$best_floor" "$(ratio "$best_calc" "$best_floor")"
printf '| `tavo-calc -` / PROJ `geod -I` | %s s | %s s | %s |\n' "$best_calc" "$best_geod" "$(ratio "$best_calc" "$best_geod")"
printf '| `tavo-calc -` / `GeodSolve -i` | %s s | %s s | %s |\n' "$best_calc" "$best_geodsolve" "$(ratio "$best_calc" "$best_geodsolve")"
printf '| `tavo-calc --exact -` / its floor (%s) | %s s | %s s | %s |\n' "$exact_same" "$best_exact" "$best_exactfloor" "$(ratio "$best_exact" "$best_exactfloor")"
printf '| `tavo-calc --exact -` / `tavo-calc -` | %s s | %s s | %s |\n' "$best_exact" "$best_calc" "$(ratio "$best_exact" "$best_calc")"
printf '| `tavo-calc --exact -` / `GeodSolve -i` | %s s | %s s | %s |\n' "$best_exact" "$best_geodsolve" "$(ratio "$best_exact" "$best_geodsolve")"
printf '| reading, splitting and writing the lines alone / `tavo-calc -` | %s s | %s s | %s |\n' "$best_copy" "$best_calc" "$(ratio "$best_copy" "$best_calc")"
printf '| `tavo-calc --jobs 1 -` / `--jobs 2 -` on cores %s (%s) | %s s | %s s | %s |\n' "$cores" "$jobs_same" "$best_jobs1" "$best_jobs2" "$(ratio "$best_jobs1" "$best_jobs2")"
printf '| one call `tavo-calc FN31pr JO01aa` / `GeodSolve` for one pair | %s ms | %s ms | %s |\n' \
  "$(awk -v t="$best_one" 'BEGIN { printf "%.2f", t * 5 }')" "$(awk -v t="$best_onegeod" 'BEGIN { printf "%.2f", t * 5 }')" \
  "$(ratio "$best_one" "$best_onegeod")"
printf '| `tavo-calc -` maximum resident memory, 10^5 / 10^6 lines | %s KiB | %s KiB | %s |\n' "$rss_1e5" "$rss_1e6" \
  "$(awk -v a="$rss_1e5" -v b="$rss_1e6" 'BEGIN { printf "%.2f", b / a }')"
printf '| `tavo-calc --adif` / its floor `tavo_adif_floor` (%s), 10^6 records | %s s | %s s | %s |\n' "$adif_same" \
  "$best_adif" "$best_adiffloor" "$(ratio "$best_adif" "$best_adiffloor")"
printf '| `tavo-calc --adif` maximum resident memory, 10^6 records | %s KiB | | |\n' "$rss_adif"
