#!/bin/sh
# The benchmark report: builds tavo_bench in release mode, runs it (each
# ratio is measured side by side in this one run), then counts the
# instructions per call of InverseGeodesic and LatLonToGrid with callgrind.
set -eu
cd "$(dirname "$0")"
sh scripts/deps.sh test
dir=build/bench
mkdir -p build
if ! { cmake -S . -B $dir -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTAVO_BUILD_BENCH=ON &&
       cmake --build $dir -j"$(nproc)" --target tavo_bench tavo_callgrind tavo-calc; } >build/bench.log 2>&1; then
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

# tavo-calc against GeodSolve, its memory and an ADIF log.
sh bench/calc_bench.sh $dir/calc/tavo-calc

# tavo-calc --adif: memory and time against the size of the log.
sh bench/adif_bench.sh $dir/calc/tavo-calc
