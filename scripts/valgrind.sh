#!/bin/bash
# Runs every end-to-end case with the binary under valgrind's memcheck
# (full leak check) and reports each case's result and the errors found.
# Exits non-zero when a case fails or memcheck reports anything.
#   scripts/valgrind.sh [CASE.sh...]
set -u
cd "$(dirname "$0")/.."
command -v valgrind >/dev/null || { echo "needs valgrind (apt-get install valgrind)" >&2; exit 1; }
build=build/valgrind
cmake --preset default -B "$build" -DZORV_TESTS=OFF >/dev/null && cmake --build "$build" -j8 >/dev/null ||
  { echo "build failed" >&2; exit 1; }

export ZORV_VERSION=$(sed -n 's/^ZORV_VERSION:INTERNAL=//p' "$build/CMakeCache.txt")
work=$(mktemp -d "${TMPDIR:-/tmp}/zorv-valgrind.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/logs"; chmod 1777 "$work" "$work/logs"   # the permission cases run as nobody
# The cases run the binary through this EXEC_PREFIX: memcheck, one log per
# run (made by whoever runs it, nobody included).
cat > "$work/memcheck" <<WRAP
#!/bin/bash
log=\$(mktemp "$work/logs/run.XXXXXXXX") || exit 125
exec valgrind -q --leak-check=full --show-leak-kinds=definite,indirect,possible \\
  --errors-for-leak-kinds=definite,indirect,possible --log-file="\$log" "\$@"
WRAP
chmod 755 "$work/memcheck"
export EXEC_PREFIX="$work/memcheck"

cases=("$@")
[ ${#cases[@]} -eq 0 ] && cases=(tests/e2e/cases/*.sh)
status=0
for c in "${cases[@]}"; do
  before=$(ls "$work/logs" | wc -l)
  start=$(date +%s)
  out=$(bash tests/e2e/run_case.sh "$build/zorv" "$c" 2>&1); rc=$?
  runs=$(( $(ls "$work/logs" | wc -l) - before ))
  case $rc in 0) r=ok ;; 77) r=skipped ;; *) r=FAILED; status=1 ;; esac
  printf '%-28s %-8s %4d runs %4ds\n' "$(basename "$c" .sh)" "$r" "$runs" "$(( $(date +%s) - start ))"
  [ "$r" = FAILED ] && echo "$out" | head -20
done
errors=$(find "$work/logs" -type f -size +0 | wc -l)
echo "memcheck: $(ls "$work/logs" | wc -l) runs of zorv, $errors with errors or leaks"
for f in $(find "$work/logs" -type f -size +0 | head -5); do echo "--- $f"; head -40 "$f"; done
[ "$errors" -eq 0 ] || status=1
exit $status
