#!/bin/sh
# tavo-calc --adif's memory and time against the log's size: the maximum
# resident memory (GNU time) and the processor time for logs of 10^4 and 10^6
# records and one of 500 MB, from a file, from a pipe (spooled to a
# temporary file) and rewritten in place, and for a crafted log whose one
# record holds a 400 MB comment.  Times are processor seconds (user and
# system) of the whole command.  With a second program (an older
# tavo-calc) the same logs are run through it too, alternately, and the
# ratio of the best times per record is given.
#   bench/adif_bench.sh TAVO-CALC [OLD-TAVO-CALC]
set -eu
calc=$1
old=${2:-}
for p in calc old; do
  eval "v=\$$p"
  case "$v" in
    "" | /*) ;;
    *) eval "$p=\"\$(pwd)/\$v\"" ;;
  esac
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
rounds=3

# n records with both squares, as a logging program writes them.
log() {
  awk -v n="$1" 'BEGIN { srand(7); split("A B C D E F G H I J K L M N O P Q R", f, " ")
    split("A B C D E F G H I J K L M N O P Q R S T U V W X", s, " ")
    print "Generated for the benchmark"; print "<ADIF_VER:5>3.1.4 <PROGRAMID:4>BNCH <EOH>"
    for (i = 0; i < n; i++) {
      my = f[int(rand()*18)+1] f[int(rand()*18)+1] int(rand()*10) int(rand()*10) s[int(rand()*24)+1] s[int(rand()*24)+1]
      to = f[int(rand()*18)+1] f[int(rand()*18)+1] int(rand()*10) int(rand()*10) s[int(rand()*24)+1] s[int(rand()*24)+1]
      printf "<CALL:6>W%05d <QSO_DATE:8>20261222 <TIME_ON:4>1200 <BAND:3>20M <MODE:3>SSB <FREQ:6>14.200 <RST_SENT:2>59 <RST_RCVD:2>57 <MY_GRIDSQUARE:6>%s <GRIDSQUARE:6>%s <EOR>\n", i % 100000, my, to
    } }'
}
log 10000 >"$work/1e4.adi"
log 1000000 >"$work/1e6.adi"
# About 500 MB: the 10^6-record log, 3.7 times over, without its header.
cp "$work/1e6.adi" "$work/500mb.adi"
tail -n +3 "$work/1e6.adi" >"$work/body"
while [ "$(wc -c <"$work/500mb.adi")" -lt 500000000 ]; do cat "$work/body" >>"$work/500mb.adi"; done
rm -f "$work/body"
# One record whose COMMENT is 400 MB of text.
{
  printf '<MY_GRIDSQUARE:6>FN31pr <GRIDSQUARE:6>JO01aa <COMMENT:400000000>'
  head -c 400000000 /dev/zero | tr '\0' 'x'
  printf ' <EOR>\n'
} >"$work/crafted.adi"

# "KiB seconds" of one run, its output thrown away: the maximum resident
# memory and the processor time (user and system), which a machine shared
# with other work disturbs less than the wall time.
measure() {
  /usr/bin/time -f '%M %U %S' sh -c "$1" sh "$2" "$3" 2>&1 >/dev/null | tail -n 1 |
    awk '{ printf "%s %.2f\n", $1, $2 + $3 }'
}
best() { printf '%s\n' "$@" | sort -n | head -n 1; }

echo "tavo-calc --adif, maximum resident memory (largest of $rounds) and processor time (best of $rounds):"
printf '| log | records | bytes | from a file | from a pipe | --in-place |'
[ -n "$old" ] && printf ' older program, from a file | time per record, this / older |'
echo
for name in 1e4 1e6 500mb crafted; do
  file="$work/$name.adi"
  records=$(grep -o '<EOR>' "$file" | wc -l)
  bytes=$(wc -c <"$file")
  row="| $name | $records | $bytes |"
  for how in file pipe inplace old; do
    case $how in
      file) script='"$1" --adif "$2" 2>/dev/null' program=$calc ;;
      pipe) script='cat "$2" | "$1" --adif 2>/dev/null' program=$calc ;;
      inplace) script='cp "$2" "$2.copy" && "$1" --adif --in-place "$2.copy" 2>/dev/null' program=$calc ;;
      old) [ -n "$old" ] || continue; script='"$1" --adif "$2" 2>/dev/null' program=$old ;;
    esac
    kib="" times=""
    i=0
    while [ $i -lt $rounds ]; do
      set -- $(measure "$script" "$program" "$file")
      kib="$kib $1" times="$times $2"
      i=$((i + 1))
    done
    # shellcheck disable=SC2086
    k=$(printf '%s\n' $kib | sort -n | tail -n 1)
    # shellcheck disable=SC2086
    t=$(best $times)
    row="$row $k KiB, $t s |"
    [ "$how" = file ] && this=$t
    [ "$how" = old ] && ratio=$(awk -v a="$this" -v b="$t" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
  done
  [ -n "$old" ] && row="$row $ratio |"
  echo "$row"
  rm -f "$file.copy"
done
