# A soak: 2,000 articles of 100 postings, each posting split into 20 parts
# by a real encoder (uuenview, which writes "(k/n)" subjects), the article
# files named in shuffled order.  Ten postings lose a part; ten others have
# one part posted twice, the copy a day later.  The suspects are not
# decoded (n); the OK list is kept (l) to be checked.  Every complete
# posting must decode byte-exact, every incomplete one must be reported.
python3 - <<'PY'
import random, subprocess, os
from concurrent.futures import ThreadPoolExecutor
os.makedirs("src", exist_ok=True)
def encode(p):
    data = random.Random(p).randbytes(20 * 9000 - 1000 - p)
    name = "file%03d.bin" % p
    with open("src/" + name, "wb") as f: f.write(data)
    out = "src/post%03d.txt" % p
    subprocess.run(["uuenview", "-u", "-200", "-p", "alt.binaries.test", "-s", "post %03d" % p, "src/" + name],
                   env=dict(os.environ, INEWS="cat >> " + out), check=True)
    parts = open(out, "rb").read().split(b"Newsgroups: ")[1:]
    return [b"Newsgroups: " + a for a in parts]
with ThreadPoolExecutor(8) as ex: posts = list(ex.map(encode, range(100)))
assert all(len(parts) == 20 for parts in posts)
rng = random.Random(2026)
articles = []  # (posting, part, date, text)
for p, parts in enumerate(posts):
    for k, text in enumerate(parts, 1):
        t = p * 60 + k
        articles.append((p, k, "Mon, 3 Apr 1995 %02d:%02d:%02d GMT" % (t // 3600, t // 60 % 60, t % 60), text))
missing = {(p, rng.randint(1, 20)) for p in range(10)}
articles = [a for a in articles if (a[0], a[1]) not in missing]
# A doubled first or last part completes its run in the first pass with
# one of the two copies, as the subject sort happens to order them; a
# doubled middle part breaks the run, and the second pass, by date, takes
# the original.
for p in range(10, 20):
    k = rng.randint(2, 19)
    articles.append((p, k, "Tue, 4 Apr 1995 08:%02d:00 GMT" % (p - 10), posts[p][k - 1]))
names = ["art%04d" % n for n in range(len(articles))]
rng.shuffle(names)
with open("src/expect_suspects", "w") as sus, open("src/expect_ok", "w") as ok:
    for name, (p, k, date, text) in zip(names, articles):
        with open(name, "wb") as f:
            f.write(b"From: poster@example.org\nDate: " + date.encode() + b"\n" + text)
        (sus if p < 10 or date.startswith("Tue") else ok).write(name + "\n")
print("articles:", len(articles))
PY
mv src "$SCRATCH/src"; S="$SCRATCH/src"

printf 'nl' | "$ZORV" '*.*' > "$SCRATCH/console"; echo "[exit $?]"
C="$SCRATCH/console"
good=0; bad=0; left=0
for p in $(seq 0 99); do
  f=$(printf 'file%03d.bin' "$p")
  if [ "$p" -lt 10 ]; then [ -e "$f" ] || left=$((left + 1))
  elif cmp -s "$f" "$S/$f"; then good=$((good + 1)); else bad=$((bad + 1)); echo "$f differs or is missing"; fi
done
echo "complete postings decoded byte-exact: $good, wrong: $bad; incomplete ones left undecoded: $left"
echo "decoded files announced: $(grep -o 'The UUDeCoded File is [a-z0-9.]*' "$C" | sort -u | wc -l)"
grep -o '^FILE => [a-z0-9]*' "$C" | sed 's/FILE => //' | sort > "$SCRATCH/suspects"
echo "suspects reported: $(wc -l < "$SCRATCH/suspects")"
sort "$S/expect_suspects" | diff - "$SCRATCH/suspects" && echo "the suspects are exactly the parts of the incomplete postings and the copies"
astext zorv_ok.log | sort | diff <(sort "$S/expect_ok") - && echo "the OK list names exactly the parts of the complete postings: $(wc -l < zorv_ok.log)"
