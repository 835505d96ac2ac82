# BinHex 4.0 as macutils' binhex writes it: a data fork alone, both forks
# (the resource fork beside the data fork as NAME.rsrc, through the naming
# rules), a posting in three parts with headers, text and a signature
# between them, and damage: a changed character in a part (a CRC fails),
# the last part missing, a stream with no marker line.
for tool in binhex hexbin; do
  command -v $tool >/dev/null || { echo "needs $tool (macutils)" >&2; exit 77; }
done
py=/usr/bin/python3
[ -x $py ] || py=$(command -v python3) || { echo "needs python3" >&2; exit 77; }
mkdir -p ../ref
# The payloads: random bytes with runs in them (the run-length encoding,
# 0x90 bytes among them), and a MacBinary file of both forks for binhex.
$py - <<'PY'
import random, struct
random.seed(33)
def payload(n):
    out = bytearray()
    while len(out) < n:
        k = random.randrange(4)
        out += bytes([random.choice([0x90, 0, 0xff, random.randrange(256)])]) * random.randrange(1, 300) if k == 0 \
            else random.randbytes(random.randrange(1, 200))
    return bytes(out[:n])
data = payload(20000)
open('../ref/data.bin', 'wb').write(data)
name, fork, rsrc = b'Read Me', payload(3000), payload(5000)
h = bytearray(128)
h[1] = len(name); h[2:2 + len(name)] = name; h[65:69] = b'TEXT'; h[69:73] = b'ttxt'
h[83:87] = struct.pack('>I', len(fork)); h[87:91] = struct.pack('>I', len(rsrc))
pad = lambda b: b + bytes(-len(b) % 128)
open('../ref/both.mb', 'wb').write(bytes(h) + pad(fork) + pad(rsrc))
open('../ref/fork.data', 'wb').write(fork)
open('../ref/fork.rsrc', 'wb').write(rsrc)
PY
(cd ../ref && binhex -d data.bin) > ../enc
binhex < ../ref/both.mb > ../both
# The second decoder agrees with the payloads.
(mkdir -p ../check && cd ../check && hexbin -3 ../both && hexbin -d ../enc &&
  cmp -s Read_Me.data ../ref/fork.data && cmp -s Read_Me.rsrc ../ref/fork.rsrc && cmp -s data.bin.data ../ref/data.bin) ||
  { echo "hexbin does not give the payloads back" >&2; exit 1; }
# parts [TEXT NAME]: the encoded text (../enc, data.bin) in three articles,
# with headers, text and a signature between them.
parts() {
  local enc=${1:-../enc} name=${2:-data.bin}
  local third=$(($(wc -l < "$enc") / 3))
  { head -n "$third" "$enc"; printf '\n-- \nThanks\n'; } | art p.1 "$name (1/3)"
  { printf 'Part two follows.\n\n'; sed -n "$((third + 1)),$((2 * third))p" "$enc"; printf '\n-- \nHi\n'; } | art p.2 "$name (2/3)"
  { printf 'The rest:\n\n'; tail -n +"$((2 * third + 1))" "$enc"; } | art p.3 "$name (3/3)"
}

row "one article, as binhex writes it (a data fork alone): decoded, the article deleted at y"
art x 'data.bin (1/1)' < ../enc
printf 'yy' | z '*'; files; same data.bin data.bin

row "the same with CR LF line ends"
fresh; art x 'data.bin (1/1)' < ../enc; perl -pi -e 's/\n/\r\n/' x
printf 'yy' | z '*'; files; same data.bin data.bin

row "both forks: the data fork, and the resource fork beside it as Read_Me.rsrc (renamed to 8.3, kept); the article deleted at y"
fresh; art x 'Read Me (1/1)' < ../both
printf 'yky' | z /8 '*'; files; same Read_Me fork.data; same Read_Me.rsr fork.rsrc

row "three parts with headers, text and a signature between them: joined, the parts deleted at y"
fresh; parts
printf 'yy' | z '*'; files; same data.bin data.bin

row "a character changed in the middle part: the data fork's CRC fails, damaged, status 4, the parts kept"
fresh; parts
perl -pi -e 's/^(.{20})(.)/$1 . ($2 eq "A" ? "B" : "A")/e if $. == 20' p.2
printf 'yy' | z '*'; files

row "the resource fork's last line changed: the data fork proven, the resource fork damaged, the article kept"
fresh; art x 'Read Me (1/1)' < ../both
perl -pi -e 's/^(.{10})(.)/$1 . ($2 eq "A" ? "B" : "A")/e if eof' x
printf 'yy' | z '*'; files

row "both forks in three parts: both decoded, the parts deleted at y"
fresh; parts ../both 'Read Me'
printf 'yy' | z '*'; files; same 'Read Me' fork.data; same 'Read Me.rsrc' fork.rsrc

row "the same with the resource fork's last line changed: every part kept (the resource fork needs the first part's header)"
fresh; parts ../both 'Read Me'
perl -pi -e 's/^(.{10})(.)/$1 . ($2 eq "A" ? "B" : "A")/e if /:$/' p.3
printf 'yy' | z '*'; files

row "a MIME mail with an application/mac-binhex40 part: the stream in it decoded"
fresh
{ printf 'MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary="xx"\n\n--xx\nContent-Type: text/plain\n\nHere it is.\n\n'
  printf -- '--xx\nContent-Type: application/mac-binhex40; name="data.bin"\n\n'; cat ../enc; printf -- '--xx--\n'; } | art x 'data.bin'
z /o x x </dev/null; files; same data.bin data.bin

row "the last part missing: no closing colon, the parts kept"
fresh; parts; rm p.3
printf 'yy' | z '*'; files

row "no marker line: a first line whose header holds its CRC starts the stream"
fresh; grep -v '^(This file' ../enc | art x 'data.bin'
z /o x x </dev/null; files; same data.bin data.bin

row "no marker line and a header that fails its CRC: not BinHex, nothing decoded"
fresh; grep -v '^(This file' ../enc | perl -pe 's/^:(.{3})(.)/":$1" . ($2 eq "A" ? "B" : "A")/e' | art x 'data.bin'
z /o x x </dev/null; files
