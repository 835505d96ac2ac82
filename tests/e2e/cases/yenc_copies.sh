# Copies of yEnc parts and files that share a name: a range of an output
# is proven only by the bytes written there, never by what a later part
# claims.  A copy is compared with the verified parts it covers; one that
# differs is another file (or damage), and the articles of both stay.  A
# second file of the same name that comes while the first still waits for
# parts is decoded earlier in this run; a part far past the bytes written
# is not written.  Each row stands beside its clean posting, which still
# decodes and whose parts still go.
source "$FIX/yenc.sh"
mkdir ../o
payload 60000 ../o/a.bin
payload 60000 ../o/b.bin 7
payload 40000 ../o/c.bin
uuy ../o/a.bin 200 ../e
# The other file under the same name: in the same parts, and in parts of
# other sizes.
mkdir ../e/b ../e/b2
cp ../o/b.bin ../e/b/a.bin && (cd ../e/b && uuenview -y -200 -o a.bin >/dev/null 2>&1 && rm a.bin)
cp ../o/b.bin ../e/b2/a.bin && (cd ../e/b2 && uuenview -y -250 -o a.bin >/dev/null 2>&1 && rm a.bin)
nocrc32() { perl -pi -e 's/^(=yend.*) crc32=[0-9a-f]+/$1/' -- "$@"; }
# ypart DATA NAME SIZE BEGIN END [FIRST]: a part's body for bytes
# BEGIN-END (from 1) of the file whose bytes from FIRST (1 unless given) DATA
# holds, its own pcrc32 right, the file's size= as given.
ypart() {
  python3 - "$@" <<'PY'
import binascii, sys
data, name, size, b, e = open(sys.argv[1], "rb").read(), sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
first = int(sys.argv[6]) if len(sys.argv) > 6 else 1
piece = data[b - first:e - first + 1]
out = [b"=ybegin part=2 line=128 size=%d name=%s" % (size, name.encode()), b"=ypart begin=%d end=%d" % (b, e)]
line = bytearray()
for x in piece:
    c = (x + 42) & 255
    if c in (0, 10, 13, 61) or (not line and c in (9, 32, 46)):
        line += bytes([61, (c + 64) & 255])
    else:
        line.append(c)
    if len(line) >= 128:
        out.append(bytes(line)); line = bytearray()
if line: out.append(bytes(line))
out.append(b"=yend size=%d part=2 pcrc32=%08x" % (len(piece), binascii.crc32(piece) & 0xFFFFFFFF))
sys.stdout.buffer.write(b"\n".join(out) + b"\n")
PY
}

row "the clean posting: decoded, its parts deleted"
for k in 1 2 3; do art p.$k "\"a.bin\" yEnc ($k/3)" < ../e/a.00$k; done
printf '' | z /d '*.*'
verdict ../o/a.bin a.bin
files

fresh
row "the same posting twice: the copies match what was written (duplicates are suspects, never deleted)"
for k in 1 2 3; do art p.$k "\"a.bin\" yEnc ($k/3)" < ../e/a.00$k; art q.$k "\"a.bin\" yEnc ($k/3)" < ../e/a.00$k; done
printf 'y' | z /d '*.*'
verdict ../o/a.bin a.bin
files

fresh
row "two files under one name= and size=, the first without crc32=: the second gets an output of its own (R), both pass"
for k in 1 2 3; do art p.$k "\"a.bin\" yEnc ($k/3)" 'Mon, 3 Apr 95 10:00:01 GMT' < ../e/a.00$k; done
nocrc32 p.3
for k in 1 2 3; do art q.$k "\"a.bin\" yEnc ($k/3)" 'Mon, 3 Apr 95 11:00:01 GMT' < ../e/b/a.00$k; done
printf 'yrb.bin\n' | z /d '*.*'
verdict ../o/a.bin a.bin
verdict ../o/b.bin b.bin
files

fresh
row "the same as one posting (each part of the second file in the article of the first's), answered R: both pass, all deleted"
nocrc32 ../e/a.003
for k in 1 2 3; do { cat ../e/a.00$k; cat ../e/b/a.00$k; } | art p.$k "\"a.bin\" yEnc ($k/3)"; done
printf 'yrb.bin\n' | z /d '*.*'
verdict ../o/a.bin a.bin
verdict ../o/b.bin b.bin
files
uuy ../o/a.bin 200 ../e

fresh
row "the same answered O: the first output fails, every part kept"
for k in 1 2 3; do art p.$k "\"a.bin\" yEnc ($k/3)" 'Mon, 3 Apr 95 10:00:01 GMT' < ../e/a.00$k; done
nocrc32 p.3
for k in 1 2 3; do art q.$k "\"a.bin\" yEnc ($k/3)" 'Mon, 3 Apr 95 11:00:01 GMT' < ../e/b/a.00$k; done
printf 'yo' | z /d '*.*'
verdict ../o/b.bin a.bin
files

fresh
row "the same, the second file in parts of other sizes and with crc32=: no check passes, every article kept"
for k in 1 2 3; do art p.$k "\"a.bin\" yEnc ($k/3)" 'Mon, 3 Apr 95 10:00:01 GMT' < ../e/a.00$k; done
nocrc32 p.3
for k in 1 2; do art q.$k "\"a.bin\" yEnc ($k/2)" "Mon, 3 Apr 95 11:00:0$k GMT" < ../e/b2/a.00$k; done
printf 'y' | z /d '*.*'
verdict ../o/a.bin a.bin
files

fresh
row "a part claiming 25601-60000 with other bytes past 51200 and its own right pcrc32, before part 3"
python3 -c 'import sys; d=bytearray(open("../o/a.bin","rb").read()); d[51200:]=bytes(x^0x5a for x in d[51200:]); open("../o/a2.bin","wb").write(d)'
art p.1 '"a.bin" yEnc (1/3)' < ../e/a.001
ypart ../o/a2.bin a.bin 60000 25601 60000 | art p.2 '"a.bin" yEnc (2/3)'
art p.3 '"a.bin" yEnc (3/3)' < ../e/a.003
printf 'y' | z /d '*.*'
ranges ../o/a.bin a.bin 1-51200 51201-60000
files

fresh
row "the same part after part 3, which it covers: compared, and it differs"
art p.1 'a.bin yEnc' 'Mon, 3 Apr 95 10:00:01 GMT' < ../e/a.001
art p.3 'a.bin yEnc' 'Mon, 3 Apr 95 10:00:02 GMT' < ../e/a.003
ypart ../o/a2.bin a.bin 60000 25601 60000 | art p.2 'a.bin yEnc' 'Mon, 3 Apr 95 10:00:03 GMT'
printf 'y' | z /d '*.*'
ranges ../o/a.bin a.bin 1-51200 51201-60000
files

fresh
row "a corrupt copy of part 2 after the good one: the file is proven, the copy's article kept"
for k in 1 2 3; do art p.$k "\"a.bin\" yEnc ($k/3)" "Mon, 3 Apr 95 10:00:0$k GMT" < ../e/a.00$k; done
art q.2 '"a.bin" yEnc (2/3)' 'Mon, 3 Apr 95 10:00:04 GMT' < ../e/a.002
flip q.2 20
printf 'y' | z /d '*.*'
verdict ../o/a.bin a.bin
files

fresh
row "a corrupt copy of part 2 inside the article of part 1, the good one after: proven, the article with the unused copy kept"
cp ../e/a.002 ../bad.2 && flip ../bad.2 20
{ cat ../e/a.001; cat ../bad.2; } | art p.1 '"a.bin" yEnc (1/3)'
for k in 2 3; do art p.$k "\"a.bin\" yEnc ($k/3)" < ../e/a.00$k; done
printf 'y' | z /d '*.*'
verdict ../o/a.bin a.bin
files

fresh
row "a second yEnc file of the same name (another size) after part 2, while the first waits for part 3: decoded earlier in this run; O fails the first, every part kept"
uuy ../o/c.bin 0 ../e/c
art p.1 '"a.bin" yEnc (1/3)' < ../e/a.001
{ cat ../e/a.002; echo; echo 'And another file:'; perl -pe 's/name=c\.bin/name=a.bin/' ../e/c/c.001; } | art p.2 '"a.bin" yEnc (2/3)'
art p.3 '"a.bin" yEnc (3/3)' < ../e/a.003
printf 'yo' | z /d /l '*.*'
verdict ../o/c.bin a.bin
files
show zorv.log

fresh
row "the same answered R: both decoded, all parts deleted"
art p.1 '"a.bin" yEnc (1/3)' < ../e/a.001
{ cat ../e/a.002; echo; echo 'And another file:'; perl -pe 's/name=c\.bin/name=a.bin/' ../e/c/c.001; } | art p.2 '"a.bin" yEnc (2/3)'
art p.3 '"a.bin" yEnc (3/3)' < ../e/a.003
printf 'yrc.bin\n' | z /d '*.*'
verdict ../o/a.bin a.bin
verdict ../o/c.bin c.bin
files

fresh
row "a 1,349-byte article claiming the last 1,000 bytes of a 1 TiB file: not written, kept; beside it a clean file"
payload 1000 ../o/t.bin
ypart ../o/t.bin t.bin 1099511627776 1099511626777 1099511627776 1099511626777 | art t.1 '"t.bin" yEnc (2/2)'
for k in 1 2 3; do art p.$k "\"a.bin\" yEnc ($k/3)" < ../e/a.00$k; done
echo "article: $(stat -c %s t.1) bytes"
printf 'y' | z /d '*.*'
verdict ../o/a.bin a.bin
files

fresh
if posix_row "1,100 incomplete yEnc files (answered Y) under a limit of 1,024 open files, a clean file after them" "open-file limits"; then
python3 - <<'PY'
import binascii, random
r = random.Random(3)
def body(name, size, data, part=None, b=1):
    piece = data
    head = "=ybegin part=%d line=128 size=%d name=%s\n=ypart begin=%d end=%d\n" % (part, size, name, b, b + len(piece) - 1) if part else "=ybegin line=128 size=%d name=%s\n" % (size, name)
    enc = bytearray()
    for x in piece:
        c = (x + 42) & 255
        enc += bytes([61, (c + 64) & 255]) if c in (0, 10, 13, 61, 46, 32, 9) else bytes([c])
    crc = binascii.crc32(piece) & 0xFFFFFFFF
    tail = "=yend size=%d part=%d pcrc32=%08x\n" % (len(piece), part, crc) if part else "=yend size=%d crc32=%08x\n" % (len(piece), crc)
    return head.encode() + bytes(enc) + b"\n" + tail.encode()
for k in range(1, 1101):
    name = "f%04d.bin" % k
    text = b"Subject: \"%s\" yEnc (1/2)\nFrom: poster@example.org\n\n" % name.encode() + body(name, 200, r.randbytes(100), 1)
    if k == 1100:
        clean = r.randbytes(3000)
        open("../clean.bin", "wb").write(clean)
        text += b"\nAnd a clean one:\n" + body("clean.bin", 3000, clean)
    open("a.%04d" % k, "wb").write(text)
PY
(serverup; ulimit -n 1024; printf 'y' | z '*.*') > ../run.txt
grep -ao '\[exit [0-9]*\]' ../run.txt
echo "Could not Create: $(grep -ac 'Could not Create' ../run.txt)"
echo "yEnc Check Failed: $(grep -ac 'yEnc Check Failed => f[0-9]*.bin: missing bytes 101-200' ../run.txt)"
grep -a 'clean.bin' ../run.txt | tr '\r' '\n' | grep -a 'clean'
echo "outputs of 200 bytes: $(find . -name 'f*.bin' -size 200c | wc -l)"
verdict ../clean.bin clean.bin
fi

fresh
row "a yEnc output whose name stands, the input ending at the question: the run stops, nothing deleted"
for k in 1 2 3; do art p.$k "\"a.bin\" yEnc ($k/3)" < ../e/a.00$k; done
echo old > a.bin
printf '' | z /d '*.*'
files
