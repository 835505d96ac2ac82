#!/bin/bash
# Builds zorv and runs it on the sample articles in a scratch copy: a picture
# posted in three parts (whose file names do not sort in part order) and one
# follow-up without data.  The questions are answered on standard input: "n"
# leaves the suspect follow-up out, the second "n" keeps the articles.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The program alone: a build directory of its own, without the tests.
cmake --preset default -S "$root" -B "$root/build/demo" -DZORV_TESTS=OFF >/dev/null
cmake --build "$root/build/demo" -j"$(nproc)" --target zorv >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/zorv-demo.XXXXXX")
cp "$root"/examples/articles/* "$work"
cd "$work"
echo "== zorv /l *.* in $work"
printf 'nn' | "$root/build/demo/zorv" /l '*.*'
echo
echo "== what was decoded"
ls -l "$work"
echo
echo "== zorv.log"
cat "$work/zorv.log"
echo
md5sum -c "$root/examples/sunset.png.md5"
