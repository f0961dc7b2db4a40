#!/bin/sh
# tavo-calc --call through standard input against the batch's speed for
# points, each a ratio measured side by side in this one run (best of
# alternate rounds), on 1,000,000 lines each:
#   * tavo-calc --call --from FN31pr - on calls made from Debian's cty.dat
#     in the mix of bench/call_mix.h (tavo_call_list), against
#     tavo-calc --from FN31pr - on random decimal points, one a line: the
#     same station, a row with its distance and bearings a line (the goal:
#     no more than 1.5 times the batch's time per line);
#   * tavo-calc --call - (the entity's columns, no station) against
#     tavo-calc - on the same single points (grid lat lon);
# then the share of calls answered and tavo-calc --call -'s maximum
# resident memory (GNU time).  Needs /usr/share/hamradio-files/cty.dat;
# says so and ends without it.
#   bench/call_bench.sh [TAVO-CALC [CALL-LIST]]   (default: builds build/bench)
set -eu
calc=${1:-}
list=${2:-}
case "$calc" in
  */*) [ "${calc#/}" != "$calc" ] || calc="$(pwd)/$calc" ;;
esac
case "$list" in
  */*) [ "${list#/}" != "$list" ] || list="$(pwd)/$list" ;;
esac
cd "$(dirname "$0")/.."
cty=/usr/share/hamradio-files/cty.dat
if [ ! -f "$cty" ]; then
  echo "call_bench.sh: needs $cty (Debian's package hamradio-files, scripts/deps.sh bench installs it); not run"
  exit 0
fi
if [ -z "$calc" ]; then
  sh scripts/deps.sh bench
  mkdir -p build
  if ! { cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTAVO_BUILD_BENCH=ON &&
         cmake --build build/bench -j"$(nproc)" --target tavo-calc tavo_call_list; } >build/call_bench.log 2>&1; then
    cat build/call_bench.log >&2
    exit 1
  fi
  calc=build/bench/calc/tavo-calc
fi
[ -n "$list" ] || list="$(dirname "$calc")/../bench/tavo_call_list"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
rounds=3
n=1000000

"$list" "$cty" $n 2026 >"$work/calls.txt"
awk -v n=$n 'BEGIN { srand(2026)
  for (i = 0; i < n; i++) printf "%.6f,%.6f\n", 180 * rand() - 90, 360 * rand() - 180 }' >"$work/points.txt"

# A run whose input has lines with no entity ends with status 1: the time
# counts all the same.
seconds() {
  start=$(date +%s%N)
  "$@" >/dev/null || true
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 )) | awk '{ printf "%.3f", $1 / 1000 }'
}
best() { printf '%s\n' "$@" | sort -n | head -n 1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

cmd_call='"$2" --call --from FN31pr - <"$1/calls.txt"'
cmd_batch='"$2" --from FN31pr - <"$1/points.txt"'
cmd_entity='"$2" --call - <"$1/calls.txt"'
cmd_point='"$2" - <"$1/points.txt"'
names="call batch entity point"
i=0
while [ $i -lt $rounds ]; do
  for name in $names; do
    eval "line=\$cmd_$name"
    t=$(seconds sh -c "$line" sh "$work" "$calc")
    eval "times_$name=\"\${times_$name:-} $t\""
  done
  i=$((i + 1))
done
for name in $names; do
  eval "set -- \$times_$name"
  eval "best_$name=$(best "$@")"
done

"$calc" --call --from FN31pr - <"$work/calls.txt" >"$work/calls.out" || true
lines=$(wc -l <"$work/calls.out")
errors=$(grep -c '^ERROR' "$work/calls.out" || true)
rss=$(/usr/bin/time -f %M "$calc" --call --from FN31pr - <"$work/calls.txt" 2>&1 >/dev/null | tail -n 1)
per_line() { awk -v t="$1" -v n=$n 'BEGIN { printf "%.0f", t * 1e9 / n }'; }

echo
echo "tavo-calc --call, best of $rounds alternate runs, 10^6 lines each ($(sed -n 's/.*=\(VER[0-9]*\).*/\1/p' "$cty" | head -n 1)):"
printf '| `tavo-calc --call --from FN31pr -` (10^6 calls) / `tavo-calc --from FN31pr -` (10^6 points) | %s s (%s ns a line) | %s s (%s ns a line) | %s |\n' \
  "$best_call" "$(per_line "$best_call")" "$best_batch" "$(per_line "$best_batch")" "$(ratio "$best_call" "$best_batch")"
printf '| `tavo-calc --call -` (no station) / `tavo-calc -` (single points) | %s s | %s s | %s |\n' \
  "$best_entity" "$best_point" "$(ratio "$best_entity" "$best_point")"
printf '| calls answered / lines (the rest ERROR rows: /MM, /AM, no prefix) | %s | %s | %s |\n' \
  "$((lines - errors))" "$lines" "$(ratio "$((lines - errors))" "$lines")"
printf '| `tavo-calc --call --from FN31pr -` maximum resident memory, 10^6 calls | %s KiB | | |\n' "$rss"
