#!/bin/bash
# Runs the benchmark: zorv beside GNU uudecode, uudeview, busybox uudecode,
# munpack, cat and cp on the sets of bench/make_data.py, every output checked
# byte for byte, one table on standard output (progress on standard error).
#   bench/run.sh [--smoke] [--zorv PATH] [--data DIR] [--callgrind] [--remove] ...
# Without --zorv the default preset's build is used, brought up to date
# first.  bench/run.py --help lists every option.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
zorv=
args=()
while [ $# -gt 0 ]; do
  case $1 in
    --zorv) zorv=$2; shift 2 ;;
    --zorv=*) zorv=${1#--zorv=}; shift ;;
    *) args+=("$1"); shift ;;
  esac
done
if [ -z "$zorv" ]; then
  zorv=$root/build/default/zorv
  (cd "$root" && { [ -f build/default/CMakeCache.txt ] || cmake --preset default >/dev/null; } &&
    cmake --build --preset default -j4 --target zorv >/dev/null)
fi
for t in hyperfine uudecode uuencode uudeview uuenview munpack busybox python3 /usr/bin/time; do
  command -v "$t" >/dev/null || { echo "bench: $t is missing (bash scripts/deps.sh installs it)" >&2; exit 1; }
done
for a in "${args[@]}"; do
  if [ "$a" = --callgrind ] && ! command -v valgrind >/dev/null; then
    echo "bench: valgrind is missing (bash scripts/deps.sh installs it)" >&2; exit 1
  fi
done
exec python3 "$here/run.py" --zorv "$zorv" "${args[@]}"
