# Outputs checked against the PAR2 sets made by Debian's par2 beside them:
# verified (a uu posting then proves its parts), damaged (the slices
# counted), repaired by par2 when the set's recovery blocks suffice, an
# obfuscated name restored; PAR2 files damaged, of another set, hostile.
source "$FIX/yenc.sh"
command -v par2 >/dev/null || { echo "needs par2" >&2; exit 77; }
command -v uuencode >/dev/null || { echo "needs uuencode (sharutils)" >&2; exit 77; }
mkdir ../o
payload 60000 ../o/big.bin
payload 9000 ../o/small.dat
uuy ../o/big.bin 200 ../e
# par2c NAME BLOCKS FILE...: a set of slices of 4096 bytes with BLOCKS
# recovery blocks, made in ../o.
par2c() {
  local name=$1 blocks=$2
  shift 2
  (cd ../o && rm -f "$name".*par2 && par2 create -q -q -s4096 -c"$blocks" -n1 "$name.par2" "$@" >/dev/null)
}
# posted NAME: big.bin's parts 1 and 3 as articles (part 2 is missing).
posted() { for k in 1 3; do art p.$k "\"$1\" yEnc ($k/3)" < ../e/big.00$k; done; }

if posix_row "a yEnc posting with a part missing, enough recovery blocks beside it: repaired by par2, exact; the set's other file, never posted, rebuilt" "the Windows build runs no programs"; then
par2c big 12 big.bin small.dat
posted big.bin
cp ../o/big.par2 ../o/big.vol*.par2 .
printf 'yn' | z '*.*'
verdict ../o/big.bin big.bin
verdict ../o/small.dat small.dat
files
fi

fresh
row "too few recovery blocks: the hole is kept, the line says how many blocks are short"
par2c big 3 big.bin
posted big.bin
cp ../o/big.par2 ../o/big.vol*.par2 .
printf 'yn' | z '*.*'
verdict ../o/big.bin big.bin

fresh
if posix_row "without par2 on PATH (only a relative entry holds one): the blocks a repair needs are said" "wine itself needs PATH"; then
par2c big 8 big.bin
posted big.bin
cp ../o/big.par2 ../o/big.vol*.par2 .
mkdir bin && ln -s "$(command -v par2)" bin/par2
printf 'yn' | PATH=bin:/nonexistent z '*.*'
verdict ../o/big.bin big.bin
fi

fresh
row "a uu posting verified by the .par2 file beside it (not an input): its parts are deleted with /d"
par2c small 1 small.dat
uuencode ../o/small.dat small.dat | split -l 110 - u.
n=0; for f in u.*; do n=$((n + 1)); art post.$n "small.dat ($n/2)" < $f; rm $f; done
cp ../o/small.par2 .
printf 'y' | z /d 'post.*'
verdict ../o/small.dat small.dat
files

fresh
row "an obfuscated name: the set (an input named index.idx) names the output, which takes that name"
par2c big 8 big.bin
for k in 1 2 3; do art p.$k "\"W1uv7rY043t9\" yEnc ($k/3)" < <(sed 's/name=big.bin/name=W1uv7rY0/' ../e/big.00$k); done
cp ../o/big.par2 index.idx
printf 'yn' | z '*.*'
verdict ../o/big.bin big.bin
files

fresh
row "the set's PAR2 file posted among the articles, a packet of it damaged: the sound copies in its volume serve"
par2c big 8 big.bin
for k in 1 2 3; do art p.$k "\"big.bin\" yEnc ($k/3)" < ../e/big.00$k; done
cp ../o/big.par2 ../e/idx && perl -pi -e 's/big\.bin/bXg.bin/' ../e/idx
(cd ../e && uuenview -y -o idx >/dev/null 2>&1)
art q.1 '"idx" yEnc (1/1)' < ../e/idx.001
cp ../o/big.vol*.par2 .
printf 'n' | z '*.*'

fresh
row "a .par2 file of another set: the output is not matched, nothing said"
par2c other 1 small.dat
for k in 1 2 3; do art p.$k "\"big.bin\" yEnc ($k/3)" < ../e/big.00$k; done
cp ../o/other.par2 .
printf 'n' | z '*.*'

fresh
row "a hostile .par2 file (a name with ../, counts and lengths that lie): nothing written outside, nothing believed, the yEnc check contradicted"
python3 - <<'PY'
import hashlib, struct
def pkt(setid, kind, body, length=None):
    rest = setid + kind + body
    return b"PAR2\0PKT" + struct.pack("<Q", length or 32 + len(rest)) + hashlib.md5(rest).digest() + rest
data = open("../o/big.bin", "rb").read()
head = hashlib.md5(data[:16384]).digest()
tail = head + struct.pack("<Q", len(data))
name = b"../../escaped.bin"
fid = hashlib.md5(tail + name).digest()
body = struct.pack("<QI", 4096, 1) + fid
sid = hashlib.md5(body).digest()
out = pkt(sid, b"PAR 2.0\0Main\0\0\0\0", body)
out += pkt(sid, b"PAR 2.0\0FileDesc", fid + b"\x11" * 16 + tail + name + b"\0" * 3)
out += pkt(sid, b"PAR 2.0\0Main\0\0\0\0", struct.pack("<QI", 4096, 0xFFFFFFFF) + fid)
out += pkt(sid, b"PAR 2.0\0RecvSlic", b"\0" * 8, 1 << 62)
out += pkt(sid, b"PAR 2.0\0IFSC\0\0\0\0", fid + b"\0" * 7)
open("evil.par2", "wb").write(out)
PY
for k in 1 2 3; do art p.$k "\"big.bin\" yEnc ($k/3)" < ../e/big.00$k; done
printf 'nn' | z '*.*'
ls .. | grep -c escaped
files

fresh
row "under /8, an obfuscated name whose set's name is long and stands already: the 8.3 question, the overwrite question, the log"
payload 5000 ../o/long-holiday-name.bin
par2c long 1 long-holiday-name.bin
uuy ../o/long-holiday-name.bin 0 ../e
art p.1 '"Xq7" yEnc (1/1)' < <(sed 's/name=long-holiday-name.bin/name=Xq7/' ../e/long-holiday-name.001)
cp ../o/long.par2 .
echo old > longname.bin
printf 'nkon' | z /8 /l '*.*'
verdict ../o/long-holiday-name.bin longname.bin
show zorv.log
files

fresh
row "an obfuscated name restored to its set's long name as it stands"
art p.1 '"Xq7" yEnc (1/1)' < <(sed 's/name=long-holiday-name.bin/name=Xq7/' ../e/long-holiday-name.001)
cp ../o/long.par2 .
printf 'nn' | z '*.*'
verdict ../o/long-holiday-name.bin long-holiday-name.bin
files
