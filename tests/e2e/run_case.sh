#!/bin/bash
# Runs one end-to-end case: the case script runs in a fresh scratch directory
# with $ZORV naming the binary under test; its standard output, with the
# free text of the banner masked, must equal the .out file beside it.
#   run_case.sh ZORV CASE.sh            compare
#   run_case.sh ZORV CASE.sh --update   write CASE.out (review the diff!)
# A case that cannot run here exits with 77 and a reason on standard error.
set -u
zorv=$(readlink -f "$1")
case=$(readlink -f "$2")
expected="${case%.sh}.out"
here=$(dirname "$(readlink -f "$0")")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zorv-e2e.XXXXXX")
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
mkdir "$scratch/work"
actual="$scratch/actual"
(
  cd "$scratch/work" &&
  ZORV="$zorv" FIX="$here/fixtures" SCRATCH="$scratch" E2E_LIB="$here/lib.sh" \
    bash -c 'source "$E2E_LIB"; source "$0"' "$case"
) >"$scratch/raw" 2>"$scratch/stderr"
status=$?
perl -0pe 's/Zorv Ver 3\.0a[^\n]*\n    [^\n]*\n/\@BANNER\@\n/g' "$scratch/raw" >"$actual"

if [ "${3:-}" = "--update" ]; then
  cp "$actual" "$expected"
  echo "wrote $expected"
fi
if [ $status -eq 77 ]; then
  echo "skipped: $(cat "$scratch/stderr")"
  exit 77
fi
if [ $status -ne 0 ]; then
  echo "case script failed with status $status"
  cat "$scratch/stderr"
  exit 1
fi
if ! cmp -s "$actual" "$expected"; then
  echo "output differs from $expected:"
  diff -u --text "$expected" "$actual" | cat -A | head -200
  cat "$scratch/stderr"
  exit 1
fi
exit 0
