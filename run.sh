#!/bin/sh
# Build tavo (and tavo-calc beside it) and start tavo in this terminal, in
# the directory this was called from: TAVO.DAT is read and written there,
# not in the checkout.
#
# The build's own output goes to build/release.log.  When there is
# something to build, one line says so and shows cmake's percentage as the
# build goes on; when there is nothing to build, tavo starts with no output
# at all.  A failed build shows the last lines of the log.
set -eu
root=$(cd "$(dirname "$0")" && pwd -P)
(
  cd "$root"
  sh scripts/deps.sh run
  mkdir -p build
  log=build/release.log
  what="run.sh: building tavo (about half a minute the first time)"
  said=0
  : >"$log"
  if [ ! -f build/release/CMakeCache.txt ]; then
    printf '%s' "$what"
    said=1
    if ! cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >>"$log" 2>&1; then
      printf '\n'
      tail -n 25 "$log" >&2
      echo "run.sh: configuring the build failed; the whole log is in $root/$log" >&2
      exit 1
    fi
  fi
  # The build's output goes to the log; the line is said at the first step
  # that builds something, and after it cmake's latest percentage.  The
  # build is the whole of build/release, which this script configures with
  # the two programs alone (and what they need), so that the percentage is
  # one count over both: two goals would each count to 100% in turn.  The
  # shell reads the build's lines as they come; awk on a pipe (Debian's
  # mawk) would hold them until its buffer filled, and show nothing until
  # the end.
  status=$(mktemp)
  trap 'rm -f "$status"' EXIT
  { cmake --build build/release -j"$(nproc)" 2>&1; echo $? >"$status"; } | {
    shown=0
    while IFS= read -r line || [ -n "$line" ]; do
      printf '%s\n' "$line" >&3
      if [ "$said" = 0 ]; then
        case $line in
          *Building* | *Linking* | *Generating* | *"Re-running CMake"*)
            printf '%s' "$what"
            said=1
            ;;
        esac
      fi
      # "[ 42%] Building ...": the number between the bracket and "%]".
      case $line in
        "["*"%]"*)
          percent=${line%%\%]*}
          percent=${percent#\[}
          percent=${percent##* }
          case $percent in
            "" | *[!0-9]*) ;;
            *)
              if [ "$said" = 1 ] && [ "$percent" -gt "$shown" ]; then
                shown=$percent
                printf '\r%s: %d%%' "$what" "$percent"
              fi
              ;;
          esac
          ;;
      esac
    done
    if [ "$said" = 1 ]; then printf '\n'; fi
  } 3>>"$log"
  if [ "$(cat "$status")" != 0 ]; then
    tail -n 25 "$log" >&2
    echo "run.sh: the build failed; the whole log is in $root/$log" >&2
    exit 1
  fi
)
exec "$root/build/release/app/tavo"
