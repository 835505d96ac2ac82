#!/bin/bash
# Builds the Debian package with the package workflow and checks it without
# installing anything: its file list and control fields, the binary and the
# manual page taken out of it into a scratch tree (the binary shows its help,
# the page renders), and the page free of groff warnings.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "package check: $*" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zorv-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

rm -f build/package/*.deb
cmake --workflow --preset package --fresh >"$scratch/workflow.log" 2>&1 || {
  cat "$scratch/workflow.log" >&2; fail "cmake --workflow --preset package failed"; }
debs=()
for f in build/package/*.deb; do [ -e "$f" ] && debs+=("$f"); done
[ ${#debs[@]} -eq 1 ] || fail "expected one .deb under build/package/, found ${#debs[@]}"
deb=${debs[0]}
echo "package: $deb"

# The page as the build made it (doc/zorv.1.in with the version): any
# groff warning fails.
made=build/package/zorv.1
lint=$(groff -man -ww -z "$made" 2>&1) || fail "groff failed on $made"
[ -z "$lint" ] || fail "groff warns about $made:"$'\n'"$lint"

# Contents: both paths, the program executable.
contents=$(dpkg-deb -c "$deb")
echo "$contents"
for path in ./usr/bin/zorv ./usr/share/man/man1/zorv.1.gz; do
  grep -qE "^[-rwx]{10} .* ${path//./\\.}\$" <<<"$contents" || fail "$path missing from the package"
done
grep -qE '^-rwxr-xr-x .* \./usr/bin/zorv$' <<<"$contents" || fail "usr/bin/zorv is not executable"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zorv ] || fail "Package is not zorv"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)', not utils"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Description | wc -l)" -ge 2 ] || fail "no long description"
grep -q 'libc6' <<<"$(field Depends)" || fail "Depends does not name libc6: '$(field Depends)'"

dpkg-deb -x "$deb" "$scratch/root"
bin="$scratch/root/usr/bin/zorv"
page="$scratch/root/usr/share/man/man1/zorv.1.gz"

# The program: stripped, and it shows its help screen in an empty directory.
if readelf -S "$bin" | grep -q '\.symtab'; then fail "usr/bin/zorv is not stripped"; fi
mkdir "$scratch/work"
help=$(cd "$scratch/work" && "$bin" '/?' </dev/null) || fail "zorv /? ended with status $?"
for line in \
  " Usage  : Zorv [option(s)] <filename/wildcard> [filename <= use only with /o ]" \
  " /l - It will Create a Log File ZORV.LOG to report the Decode Process." \
  " /o - It will Use Two Index Filename as the Range of those Input File"; do
  grep -qxF -- "$line" <<<"$help" || fail "help screen lacks: $line"
done
[ -z "$(ls -A "$scratch/work")" ] || fail "zorv /? left files behind"

# The page: the same text as the one the build made, and it renders without a warning.
gzip -t "$page" || fail "zorv.1.gz is not a valid gzip file"
zcat "$page" | cmp -s - "$made" || fail "the packaged page differs from $made"
rendered=$(zcat "$page" | groff -man -Tutf8 -ww 2>"$scratch/groff.err") || fail "groff could not render the page"
[ ! -s "$scratch/groff.err" ] || fail "groff warns while rendering:"$'\n'"$(cat "$scratch/groff.err")"
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS QUESTIONS "EXIT STATUS" FILES EXAMPLES NOTES SECURITY "SEE ALSO"; do
  grep -qx "$heading" <<<"$(sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g' <<<"$rendered")" ||
    fail "the rendered page has no $heading section"
done
echo "package check passed: $(basename "$deb") ($(stat -c %s "$deb") bytes)"
