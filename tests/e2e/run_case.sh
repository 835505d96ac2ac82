#!/bin/bash
# Runs one end-to-end case: the case script runs in a fresh scratch directory
# with $ZORV naming the binary under test; its standard output, with the
# free text of the banner masked, must equal the .out file beside it.
#   run_case.sh ZORV CASE.sh            compare
#   run_case.sh ZORV CASE.sh --update   write CASE.out (review the diff!)
# A case that cannot run here exits with 77 and a reason on standard error.
# $ZORV in a case is tests/e2e/bin/zorv, which runs the binary through
# $EXEC_PREFIX when that is set (scripts/valgrind.sh sets it).
# The whole output must match byte for byte; when it does not, the rows that
# differ (each headed "### NAME" by the case's row helper) are named and
# shown one by one, or the whole diff when the difference is not in a row.
# A Windows build (ZORV ending in .exe) runs under wine: tests/wine/zorv.sh
# is its EXEC_PREFIX; the case sees ZORV_WINDOWS=1.
set -u
# The banner must give this version (ctest sets it from the build).
version=${ZORV_VERSION:?"run_case.sh: ZORV_VERSION must name the version that the banner gives"}
zorv=$(readlink -f "$1")
case=$(readlink -f "$2")
expected="${case%.sh}.out"
here=$(dirname "$(readlink -f "$0")")
windows=0
case $zorv in
  *.exe|*.EXE)
    windows=1
    export ZORV_EXE="$zorv"
    export EXEC_PREFIX="$(readlink -f "$here/../wine/zorv.sh")"
    ;;
esac
export ZORV_BIN="$zorv"
zorv="$here/bin/zorv"

# splitrows FILE DIR: the text before the first row heading goes to DIR/0,
# each row from its heading "### NAME" on to DIR/1, DIR/2, ... (bytes kept
# exactly); DIR/names holds the rows' names, DIR/lines the line of each
# heading.
splitrows() {
  mkdir -p "$2"
  perl -e '
    my ($file, $dir) = @ARGV;
    open(my $in, "<:raw", $file) or die "$file: $!";
    open(my $names, ">:raw", "$dir/names") or die;
    open(my $lines, ">:raw", "$dir/lines") or die;
    my $n = 0;
    open(my $out, ">:raw", "$dir/0") or die;
    while (my $l = <$in>) {
      if ($l =~ /^### (.*)$/) {
        close $out;
        $n++;
        open($out, ">:raw", "$dir/$n") or die;
        print $names "$1\n";
        print $lines "$.\n";
      }
      print $out $l;
    }
    close $out;
  ' "$1" "$2"
}

# rowdiff EXPECTED ACTUAL: names the rows whose output differs and shows the
# diff of each.  Fails, so that the caller shows the whole diff, when the row
# headings differ or a difference lies outside the rows.
rowdiff() {
  local e="$scratch/rows.expected" a="$scratch/rows.actual"
  splitrows "$1" "$e" && splitrows "$2" "$a" || return 1
  if ! cmp -s "$e/names" "$a/names"; then
    echo "the row headings differ (expected, actual):"
    diff --text "$e/names" "$a/names" | cat -A | head -40
    return 1
  fi
  if ! cmp -s "$e/0" "$a/0"; then
    echo "the output before the first row differs"
    return 1
  fi
  local total k differ=()
  total=$(wc -l <"$e/names")
  for ((k = 1; k <= total; k++)); do
    cmp -s "$e/$k" "$a/$k" || differ+=("$k")
  done
  [ ${#differ[@]} -gt 0 ] || return 1
  echo "${#differ[@]} of $total rows differ:"
  for k in "${differ[@]}"; do
    printf '  row "%s" (line %s of %s)\n' "$(sed -n "${k}p" "$e/names")" "$(sed -n "${k}p" "$e/lines")" \
      "$(basename "$1")"
  done
  for k in "${differ[@]}"; do
    printf '\n=== row "%s"\n' "$(sed -n "${k}p" "$e/names")"
    diff -u --text --label expected --label actual "$e/$k" "$a/$k" | cat -A | head -200
  done
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zorv-e2e.XXXXXX")
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
mkdir "$scratch/work"
actual="$scratch/actual"
(
  cd "$scratch/work" &&
  ZORV="$zorv" ZORV_WINDOWS=$windows FIX="$here/fixtures" SCRATCH="$scratch" E2E_LIB="$here/lib.sh" \
    bash -c 'source "$E2E_LIB"; source "$0"' "$case"
) >"$scratch/raw" 2>"$scratch/stderr"
status=$?
perl -0pe 'BEGIN { $v = quotemeta shift } s/Zorv Ver $v [^\n]*\n    [^\n]*\n/\@BANNER\@\n/g' "$version" "$scratch/raw" >"$actual"

if [ "${3:-}" = "--update" ]; then
  if [ -s "$scratch/posix_rows" ]; then
    echo "rows were left out on this build: update $expected with a POSIX build" >&2
    exit 1
  fi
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
# Rows left out on the Windows build (posix_row) leave the expectation too:
# each one's part runs from its heading to the next heading.
if [ -s "$scratch/posix_rows" ] && [ "${3:-}" != "--update" ]; then
  perl -0777 -e '
    open my $r, "<", $ARGV[0] or die; my %skip = map { ($_ => 1) } split /\n/, do { local $/; <$r> };
    open my $e, "<", $ARGV[1] or die; local $/; my $all = <$e>;
    my @parts = split /(?=\n### )/, $all;
    print grep { !(/\A\n### ([^\n]*)\n/ && $skip{$1}) } @parts;
  ' "$scratch/posix_rows" "$expected" > "$scratch/expected"
  cat "$scratch/posix_reasons"
  expected="$scratch/expected"
fi
if ! cmp -s "$actual" "$expected"; then
  echo "output differs from $expected:"
  rowdiff "$expected" "$actual" || diff -u --text "$expected" "$actual" | cat -A | head -200
  cat "$scratch/stderr"
  exit 1
fi
exit 0
