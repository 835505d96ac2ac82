# tar and zip archives of articles, made with Python's tarfile and zipfile:
# read once, each member an article (an mbox member the articles it holds),
# the parts of a posting across archives and plain files; member names are
# never used; the archives are never changed or deleted; an archive that
# expands too far, or that cannot be read, is refused in one line and kept.
source "$FIX/yenc.sh"
[ "${ZORV_WINDOWS:-0}" = 1 ] && { echo "the Windows build has no archive reader (see win_archive)" >&2; exit 77; }
MB="python3 $FIX/mbox.py"
mkdir ../o ../e ../a
payload 25000 ../o/pic.bin
cp ../o/pic.bin ../e/ && (cd ../e && uuenview -u -200 -o pic.bin >/dev/null 2>&1 && rm pic.bin)
payload 3000 ../o/y.bin
uuy ../o/y.bin 0 ../e
for k in 1 2 3; do (cd ../a && art pic.$k "pic.bin ($k/3)" < ../e/pic.00$k); done
(cd ../a && art y.1 '"y.bin" yEnc (1/1)' < ../e/y.001)
# pack OUT MODE NAME=FILE...: a tar (MODE w, w:gz, w:bz2, w:xz) or, for
# MODE zip, a zip file of those members.
pack() {
  python3 - "$@" <<'PY'
import bz2, gzip, io, lzma, sys, tarfile, zipfile
out, mode, members = sys.argv[1], sys.argv[2], [m.split("=", 1) for m in sys.argv[3:]]
# Fixed times and owners, so that the same members give the same bytes.
if mode == "zip":
    with zipfile.ZipFile(out, "w") as z:
        for name, path in members:
            z.writestr(zipfile.ZipInfo(name, (1995, 4, 3, 10, 0, 0)), open(path, "rb").read(), zipfile.ZIP_DEFLATED)
else:
    buf = io.BytesIO()
    with tarfile.open(fileobj=buf, mode="w", format=tarfile.USTAR_FORMAT) as t:
        for name, path in members:
            data = open(path, "rb").read()
            info = tarfile.TarInfo(name)
            info.size, info.mtime, info.mode = len(data), 797000000, 0o644
            t.addfile(info, io.BytesIO(data))
    data = buf.getvalue()
    data = {"w": lambda d: d, "w:gz": lambda d: gzip.compress(d, mtime=0), "w:bz2": bz2.compress,
            "w:xz": lzma.compress}[mode](data)
    open(out, "wb").write(data)
PY
}

row "a posting across a tar.gz, a zip and a plain file, member names that climb out: /d deletes the plain part only"
pack arts.tar.gz w:gz ../../evil/p3=../a/pic.3 pic.1=../a/pic.1
pack arts.zip zip /etc/passwd=../a/y.1
cp ../a/pic.2 p2
z /d '*' </dev/null
verdict ../o/pic.bin pic.bin
verdict ../o/y.bin y.bin
files
ls .. | grep -c evil

fresh
row "tar, tar.bz2 and tar.xz, each with one part: decoded, and every archive kept at Y"
pack a.tar w p1=../a/pic.1
pack b.tar.bz2 w:bz2 p2=../a/pic.2
pack c.tar.xz w:xz p3=../a/pic.3
printf 'ny' | z '*'
verdict ../o/pic.bin pic.bin
files

fresh
row "an mbox inside a tar is read as the articles it holds"
$MB ../box ../a/pic.3 ../a/y.1 ../a/pic.1
pack mail.tar w box=../box p2=../a/pic.2
printf 'ny' | z /l '*'
verdict ../o/pic.bin pic.bin
verdict ../o/y.bin y.bin
grep '^Filename' zorv.log

fresh
row "an archive that expands too far, and a damaged one, are refused in one line each and kept"
python3 -c 'import sys; sys.stdout.buffer.write(bytes(20 << 20))' > ../zeros
pack bomb.tar.gz w:gz zeros=../zeros
pack cut.tar.gz w:gz p1=../a/pic.1 p2=../a/pic.2
head -c 3000 cut.tar.gz > t && mv t cut.tar.gz
cp ../a/y.1 y1
printf 'ny' | z '*'
verdict ../o/y.bin y.bin
files
