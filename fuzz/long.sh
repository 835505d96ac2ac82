#!/bin/bash
# A long fuzz session: every target for SECONDS seconds in the background,
# each with JOBS worker processes, crashes, hangs and leaks recorded (and
# the session going on past them).  The targets are copied first, so that
# rebuilding meanwhile does not disturb the run.  Results gather in
# build/fuzz/long/<target>/ (log, corpus, artifacts).
#   fuzz/long.sh SECONDS [JOBS]
set -u
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/long.sh SECONDS [JOBS]}
jobs=${2:-2}
cmake --preset fuzz >/dev/null && cmake --build --preset fuzz >/dev/null || { echo "fuzz build failed" >&2; exit 1; }
base=$(pwd)/build/fuzz/long
mkdir -p "$base/bin"
source fuzz/targets.sh
for t in "${fuzz_targets[@]}"; do
  cp build/fuzz/fuzz/fuzz_$t "$base/bin/"
  mkdir -p "$base/$t/corpus" "$base/$t/artifacts"
  (cd "$base/$t" && nohup "$base/bin/fuzz_$t" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
     -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -dict="$base/../../../fuzz/zorv.dict" \
     -artifact_prefix="$base/$t/artifacts/" -print_final_stats=1 \
     corpus "$base/../../../fuzz/corpus/$t" >log 2>&1 &)
done
echo "started: $(date -u +%H:%M:%S), $seconds s; logs in $base/<target>/log"
