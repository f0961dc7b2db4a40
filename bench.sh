#!/bin/sh
# The benchmark report: builds tavo_bench in release mode, runs it (each
# ratio is measured side by side in this one run), then counts the
# instructions per call of InverseGeodesic and LatLonToGrid with callgrind.
set -eu
cd "$(dirname "$0")"
sh scripts/deps.sh bench
dir=build/bench
mkdir -p build
if ! { cmake -S . -B $dir -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTAVO_BUILD_BENCH=ON &&
       cmake --build $dir -j"$(nproc)" --target tavo_bench tavo_callgrind tavo-calc tavo_batch_floor tavo_adif_floor tavo_format_check tavo_call_list; } >build/bench.log 2>&1; then
  cat build/bench.log >&2
  exit 1
fi
$dir/bench/tavo_bench "$@"

# Instructions per call: the difference of two runs of different lengths
# removes the start-up.
count() {
  out=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file="$out" $dir/bench/tavo_callgrind "$1" "$2" >/dev/null 2>&1
  total=$(grep '^summary:' "$out" | awk '{print $2}')
  rm -f "$out"
  echo "$total"
}
echo
printf '%-44s %s\n' "callgrind instructions per call" ""
for what in inverse grid; do
  small=$(count $what 1000)
  large=$(count $what 11000)
  case $what in
    inverse) name="InverseGeodesic" ;;
    grid) name="LatLonToGrid" ;;
  esac
  printf '%-44s %10d\n' "$name" $(( (large - small) / 10000 ))
done

# FormatFixed against its printf form on 30,000,000 random values: the
# texts that differ (none) and the time per call.
echo
$dir/bench/tavo_format_check

# tavo-calc against its floor, PROJ's geod and GeodSolve, --jobs, one call,
# its memory and an ADIF log.
sh bench/calc_bench.sh $dir/calc/tavo-calc $dir/bench/tavo_batch_floor $dir/bench/tavo_adif_floor

# tavo-calc --adif: memory and time against the size of the log.
sh bench/adif_bench.sh $dir/calc/tavo-calc

# tavo-calc --call on 10^6 calls from standard input against the batch on
# 10^6 points.
sh bench/call_bench.sh $dir/calc/tavo-calc $dir/bench/tavo_call_list
