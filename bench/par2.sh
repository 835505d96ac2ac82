#!/bin/bash
# PAR2 verification timed beside Debian's `par2 v`: N yEnc postings of
# SIZE MiB each (uuenview -y), one PAR2 set over their files (par2 create,
# slices of 1 MiB).  zorv decodes the articles with and without the set
# beside them (the difference is its verification: every output read
# once, the outputs in parallel); `par2 v` verifies the same files.  The
# inputs are in the page cache; the median of three runs each.
#   bench/par2.sh [N [SIZE]]        (default 20 outputs of 16 MiB)
set -eu
cd "$(dirname "$0")/.."
n=${1:-20} size=${2:-16}
zorv=$(readlink -f build/default/zorv)
for t in par2 uuenview python3; do command -v $t >/dev/null || { echo "needs $t" >&2; exit 1; }; done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/files" "$work/arts"
for k in $(seq -w 1 "$n"); do
  python3 -c 'import random,sys; sys.stdout.buffer.write(random.Random(int(sys.argv[2])).randbytes(int(sys.argv[1]) << 20))' "$size" "$k" \
    > "$work/files/f$k.bin"
  (cd "$work/files" && uuenview -y -o "f$k.bin" >/dev/null 2>&1 && mv f$k.001 "../arts/a$k")
done
(cd "$work/files" && par2 create -q -q -s1048576 -c$((n * size / 20 + 1)) -n1 set.par2 f*.bin >/dev/null)
median() { sort -n | sed -n 2p; }
timeit() {  # DIR CMD...: the median wall time of three runs, in seconds
  local dir=$1; shift
  for r in 1 2 3; do
    (cd "$dir" && rm -f f*.bin zorv_ok.log && /usr/bin/time -f %e "$@" </dev/null >/dev/null 2>"$work/t" ; tail -1 "$work/t")
  done | median
}
cp "$work/arts/"* "$work/files/"  # warm
mkdir "$work/plain" "$work/withset"
cp "$work/arts/"* "$work/plain/"; cp "$work/arts/"* "$work/files/set.par2" "$work/files/set.vol"*.par2 "$work/withset/"
plain=$(timeit "$work/plain" sh -c "printf yn | '$zorv' 'a*'")
withset=$(timeit "$work/withset" sh -c "printf yn | '$zorv' 'a*'")
(cd "$work/withset" && rm -f f*.bin zorv_ok.log && printf yn | "$zorv" 'a*' | grep -c "PAR2 Verified") > "$work/verified" || true
par2v=$( for r in 1 2 3; do (cd "$work/files" && /usr/bin/time -f %e par2 v -q set.par2 >/dev/null 2>"$work/t"; tail -1 "$work/t"); done | median)
md5=$( for r in 1 2 3; do /usr/bin/time -f %e md5sum "$work/files/f$(seq -w 1 "$n" | head -1).bin" >/dev/null 2>"$work/t"; tail -1 "$work/t"; done | median)
echo "outputs: $n of $size MiB; verified by zorv: $(cat "$work/verified")"
echo "zorv, no PAR2 files:   $plain s"
echo "zorv, with the set:    $withset s  (verification: $(python3 -c "print(round($withset - $plain, 2))") s)"
echo "par2 v:                $par2v s"
echo "md5sum of one output:  $md5 s"
