#!/bin/bash
# Builds the fuzz targets (the fuzz preset: clang, libFuzzer, address and
# undefined-behaviour sanitizers) and runs every target for SECONDS seconds,
# all at once, starting from the seeds in fuzz/corpus/<target>.  New inputs
# gather in build/fuzz/corpus/<target>, crashes in build/fuzz/artifacts/.
# Exits non-zero when a target found a crash, a hang, a leak or a broken
# invariant.
#   fuzz/run.sh SECONDS [TARGET...]
set -u
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift
targets=("$@")
source fuzz/targets.sh
[ ${#targets[@]} -eq 0 ] && targets=("${fuzz_targets[@]}")

ZORV_FUZZ_DEPS=1 bash scripts/deps.sh || exit 1
cmake --preset fuzz >/dev/null && cmake --build --preset fuzz >/dev/null || { echo "fuzz build failed" >&2; exit 1; }

out=build/fuzz
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$out/corpus/$t" "$out/artifacts/$t"
  "$out/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict=fuzz/zorv.dict -artifact_prefix="$out/artifacts/$t/" -print_final_stats=1 \
    "$out/corpus/$t" "fuzz/corpus/$t" >"$out/fuzz_$t.log" 2>&1 &
  pids+=($!)
done
status=0
for k in "${!targets[@]}"; do
  t=${targets[$k]}
  if wait "${pids[$k]}"; then
    printf '%-8s ok   %s\n' "$t" "$(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE)' "$out/fuzz_$t.log" | tail -1)"
  else
    status=1
    printf '%-8s FAIL (see %s)\n' "$t" "$out/fuzz_$t.log"
    grep -E 'ERROR|invariant|SUMMARY|Test unit written' "$out/fuzz_$t.log" | head -5
  fi
done
exit $status
