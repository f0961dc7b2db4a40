#!/bin/sh
# Fuzz one target for a bounded time, starting from its seed corpus.
#   run_fuzzer.sh FUZZER SEEDS ARTIFACTS SECONDS MAX_LEN [LIBFUZZER_OPTION...]
# Every seed is run first, so a crashing input once added to the seeds fails
# at once.  Inputs the run finds go to a temporary corpus that is removed
# afterwards: the seeds in the repository never change.  An input that
# crashes, breaks a property or runs over 10 seconds is kept in ARTIFACTS.
set -eu
fuzzer=$1 seeds=$2 artifacts=$3 seconds=$4 max_len=$5
shift 5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$artifacts"
"$fuzzer" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$artifacts/$(basename "$fuzzer")-" "$@" "$work" "$seeds"
