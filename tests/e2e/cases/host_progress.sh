# A long read at a terminal (a pseudo-terminal) shows how far it is: once a
# file has taken about a second, its "Reading........" line is redrawn in
# place with the share of its bytes read, and while an mbox is split, with
# the articles found so far.  Through a pipe nothing of it shows.
# The reads are made slow by a small library preloaded into zorv, which
# holds every large read of a file back for a while (POSIX only).
PTY="python3 $(dirname "$E2E_LIB")/pty_run.py"
python3 -c 'import os; os.close(os.openpty()[0])' 2>/dev/null || { echo "no pseudo-terminal here" >&2; exit 77; }
command -v cc >/dev/null || { echo "needs cc" >&2; exit 77; }
source "$FIX/yenc.sh"
MB="python3 $FIX/mbox.py"

if posix_row "a slow mbox: the split and the long article show how far they are; the rest as a fast run shows it" "LD_PRELOAD"; then
cat > ../slow.c <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>
/* Every read of a file of 128 KiB or more waits 120 ms first. */
ssize_t read(int fd, void *buf, size_t n) {
    static ssize_t (*real)(int, void *, size_t);
    if (!real) real = (ssize_t (*)(int, void *, size_t))dlsym(RTLD_NEXT, "read");
    if (fd > 2 && n >= 128 * 1024) {
        struct timespec t = {0, 120 * 1000 * 1000};
        nanosleep(&t, 0);
    }
    return real(fd, buf, n);
}
C
cc -shared -fPIC -o ../slow.so ../slow.c -ldl || exit 1
LIB=$(cd .. && pwd)/slow.so
mkdir ../o ../e ../a
payload 4000000 ../o/big.bin
uuy ../o/big.bin 0 ../e
(cd ../a && art big.1 '"big.bin" yEnc (1/1)' < ../e/big.001)
printf 'Subject: thanks\n\nno data here\n' > ../a/note
$MB big.mbox ../a/big.1 ../a/note
# The console bytes without the blanks that clear a progress line.
keys() { $PTY keys "$@" | perl -pe 's/\r +\r/\r/g'; }
slow() { env LD_PRELOAD="$LIB" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$@"; }
cp big.mbox ../keep.mbox
keys "$ZORV" '(Y/N) ?=>n' -- '*' > ../fast.out
verdict ../o/big.bin big.bin
rm -f big.bin; cp ../keep.mbox big.mbox
(export LD_PRELOAD="$LIB" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
 keys "$ZORV" '(Y/N) ?=>n' -- '*' > ../slow.out)
verdict ../o/big.bin big.bin
rm -f big.bin; cp ../keep.mbox big.mbox
# What the redrawn lines said, and the output without them.
python3 - ../slow.out ../fast.out <<'PY'
import re, sys
slow, fast = (open(p, encoding="latin-1", newline="").read() for p in sys.argv[1:3])
line = re.compile(r"Reading\.{8} (\S+) (\d+)%(?:, (\d+) Articles)?\r")
seen = {}
for m in line.finditer(slow):
    seen.setdefault(m.group(1), []).append((int(m.group(2)), None if m.group(3) is None else int(m.group(3))))
for name, shown in sorted(seen.items()):
    shares = [s for s, _ in shown]
    counts = [a for _, a in shown]
    ok = all(0 <= s <= 100 for s in shares) and shares == sorted(shares) and shares[0] < shares[-1]
    print("%s: %s, shares %s" % (name, "redrawn more than once" if len(shown) > 1 else "drawn once",
                                 "rising within 0..100%" if ok else "WRONG: %r" % shares))
    if counts[0] is None:
        print("%s: no article count" % name if all(a is None for a in counts) else "%s: WRONG counts %r" % (name, counts))
    else:
        print("%s: articles found %s" % (name, "never fall, at most 2" if counts == sorted(counts) and counts[-1] <= 2 else "WRONG: %r" % counts))
rest = line.sub("", slow)
print("the rest as the fast run shows it" if rest == fast else "the rest DIFFERS from the fast run")
print("the fast run redraws nothing" if not line.search(fast) else "the fast run REDRAWS")
PY
echo "--- the fast run"
cat ../fast.out

fi

if posix_row "the same slow mbox through a pipe: the output as ever, no share shown" "LD_PRELOAD"; then
rm -f big.bin; cp ../keep.mbox big.mbox
printf 'n' | slow "$ZORV" '*' > ../piped.out 2>&1; echo "[exit $?]"
rm -f big.bin; cp ../keep.mbox big.mbox
printf 'n' | "$ZORV" '*' > ../fastpiped.out 2>&1
cmp -s ../piped.out ../fastpiped.out && echo "the same bytes as a fast run"
grep -c '%' ../piped.out
cat ../piped.out
verdict ../o/big.bin big.bin
files
fi
