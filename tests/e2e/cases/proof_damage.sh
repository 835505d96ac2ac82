# Damaged data lines: postings damaged the way transports, servers and
# readers damage them are found, repaired where the damage is known, and
# their parts kept, while a complete posting beside them is deleted; and
# clean postings of every shape are never taken for damaged.  Each row
# answers n at the question about suspects and y at the closing question.
source "$FIX/decode/uu.sh"
command -v uuencode >/dev/null || { echo "needs uuencode (sharutils)" >&2; exit 77; }
py=/usr/bin/python3
[ -x $py ] || py=$(command -v python3) || { echo "needs python3" >&2; exit 77; }

beside() { { printf 'begin 644 b45.bin\n'; data b45; printf '`\nend\n'; } | art ok.1 'b45.bin (1/1)'; }
# payload SIZE FILE: SIZE bytes of fixed pseudo-random data.
# b2a NAME < DATA: the whole encoded file as Python's binascii.b2a_uu
# writes it (zero as a blank), with its begin line, terminator and end line.
b2a() {
  $py -c '
import binascii, sys
data = sys.stdin.buffer.read()
out = sys.stdout.buffer
out.write(b"begin 644 " + sys.argv[1].encode() + b"\n")
for at in range(0, len(data), 45):
    out.write(binascii.b2a_uu(data[at:at + 45]))
out.write(binascii.b2a_uu(b"") + b"end\n")' "$1"
}
# lines FILE FROM TO: lines FROM to TO of FILE.
lines() { sed -n "$2,$3p" "$1"; }
# differs FILE ORIGINAL: how a decoded file stands to the original.
differs() {
  local n m
  n=$(stat -c %s -- "$1") m=$(stat -c %s -- "$2")
  if cmp -s -- "$1" "$2"; then echo "$1: the original, byte for byte ($n bytes)"; return; fi
  if [ "$n" -lt "$m" ] && cmp -s -n "$n" -- "$1" "$2"; then echo "$1: the first $n of the original's $m bytes"; return; fi
  printf '%s: %s of %s bytes; ' "$1" "$n" "$m"
  cmp -l -- "$1" "$2" 2>/dev/null | awk 'NR == 1 { lo = $1 } { hi = $1; n++ } END { printf "%d differ, offsets %d to %d\n", n, lo - 1, hi - 1 }'
}

row "trailing blanks stripped from 3 of 40 lines of Python's binascii (zero as a blank): repaired byte for byte, both parts kept"
fresh; beside
# Lines 7, 20 (the last of the first part) and 40 (the last before the
# terminator) end in a zero value, and so in a blank; no other line does.
$py -c '
import random, sys
random.seed(19)
d = bytearray(random.randbytes(1800))
for k in range(40):
    d[45 * k + 44] = d[45 * k + 44] & 0xC0 if k + 1 in (7, 20, 40) else d[45 * k + 44] | 1
sys.stdout.buffer.write(d)' > ../orig
b2a pic.bin < ../orig > ../clean
echo "lines ending in a blank, before the transport: $(grep -c ' $' ../clean)"
sed 's/ *$//' ../clean > ../enc
lines ../enc 1 21 | art s.1 'pic.bin (1/2)'
{ lines ../enc 22 43; printf '\n-- \nposter\n'; } | art s.2 'pic.bin (2/2)'
printf 'ny' | z /l '*'; differs pic.bin ../orig; show zorv.log; files

row "one character lost from one data line: 3,000 bytes, as GNU uudecode and uudeview give, the rest in place"
fresh; beside
payload 3000 ../orig
uuencode ../orig pic.bin | awk 'NR == 22 { $0 = substr($0, 1, 30) substr($0, 32) } { print }' > ../enc
art c.1 'pic.bin (1/1)' < ../enc
printf 'ny' | z '*'; differs pic.bin ../orig
mkdir ../gnu && (cd ../gnu && uudecode ../enc && printf 'GNU uudecode: ' && differs pic.bin ../orig)
if command -v uudeview >/dev/null; then
  mkdir ../uuv && (cd ../uuv && uudeview -i -a -q ../enc >/dev/null 2>&1; printf 'uudeview: ' && differs pic.bin ../orig)
fi
files

row "a wire-format dump (CR LF, a data line beginning with a dot stored with two): exact, the parts kept"
fresh; beside
payload 149 ../orig
uuencode ../orig pic.bin > ../enc
echo "lines beginning with a dot: $(grep -c '^\.' ../enc)"
wire() { sed 's/^\./../; s/$/\r/'; printf '.\r\n'; }
lines ../enc 1 3 | wire | art w.1 'pic.bin (1/2)'
lines ../enc 4 7 | wire | art w.2 'pic.bin (2/2)'
echo "stored with two: $(grep -c '^\.\.' w.2)"
printf 'ny' | z '*'; differs pic.bin ../orig; files

row "one part saved as two files, the second without headers: joined as the rest of the part, unproven, every part kept"
fresh; beside
payload 2000 ../orig
uuencode ../orig pic.bin > ../enc
lines ../enc 1 13 | art p.1 'pic.bin (1/4)'
lines ../enc 14 20 | art p.2 'pic.bin (2/4)'
lines ../enc 21 25 > p.2b
lines ../enc 26 37 | art p.3 'pic.bin (3/4)'
lines ../enc 38 49 | art p.4 'pic.bin (4/4)'
printf 'ny' | z /l '*'; differs pic.bin ../orig; show zorv.log; files

row "a text line beginning with end in a middle part, data after it in the same part: text, the output whole, the parts deleted at y"
fresh; beside
payload 5000 ../orig
uuencode ../orig pic.bin > ../enc
lines ../enc 1 41 | art e.1 'pic.bin (1/3)'
{ lines ../enc 42 78; printf 'endless thanks to all posters\n'; lines ../enc 79 81; } | art e.2 'pic.bin (2/3)'
lines ../enc 82 116 | art e.3 'pic.bin (3/3)'
printf 'ny' | z '*'; differs pic.bin ../orig; files

# What is not damage: headers, text before a part's data ("Here is part
# 2:", and a line shaped like data too), signatures and text after the
# data (a signature mark right after the last data line too), a text line
# before the terminator, empty lines, terminators and end lines, CR LF,
# and a short last line that begins with two dots as it should (its first
# data character is a dot).
row "clean postings of GNU uuencode with text around their data: nothing flagged, every part deleted"
fresh
payload 2295 ../orig
uuencode ../orig pic.bin > ../enc
{ printf 'Here is the file:\n\n'; lines ../enc 1 18; printf -- '-- \nposter, at home\n'; } | art g.1 'pic.bin (1/3)'
{ printf 'Here is part 2:\nFILE 2 OF 3\n'; lines ../enc 19 35; printf '\n-- \nposter\n'; } | sed 's/$/\r/' | art g.2 'pic.bin (2/3)'
{ printf '\n\nHere is part 3:\n'; lines ../enc 36 52; printf "That's all\n"; lines ../enc 53 54
  printf '\nthanks for watching\n'; } | art g.3 'pic.bin (3/3)'
$py -c 'import random,sys; random.seed(104); d = bytearray(random.randbytes(104)); d[90] = 0x38; sys.stdout.buffer.write(d)' > ../dot
uuencode ../dot dot.bin | tee ../dotenc | art d.1 'dot.bin (1/1)'
echo "the short line of dot.bin begins with $(sed -n 4p ../dotenc | cut -c1-2)"
printf 'ny' | z /l '*'; differs pic.bin ../orig; differs dot.bin ../dot; show zorv.log; files

row "an encoder that adds one character to every line, zero as a blank: nothing flagged"
fresh
payload 1000 ../orig
b2a pic.bin < ../orig | awk 'NR > 1 && !/^end/ && length($0) > 1 { $0 = $0 "`" } { print }' > ../enc
awk '{ print length($0) }' ../enc | sort -n | uniq -c | awk '{ printf "%s lines of %s; ", $1, $2 } END { print "" }'
lines ../enc 1 12 | art x.1 'pic.bin (1/2)'
lines ../enc 13 26 | art x.2 'pic.bin (2/2)'
printf 'ny' | z '*'; differs pic.bin ../orig; files

row "xxencoding, one character lost from one data line: the same rules in the xx alphabet, the parts kept"
fresh; beside
payload 1500 ../orig
mkdir ../xx && cp ../orig ../xx/pic.bin && (cd ../xx && uuenview -x pic.bin) > ../enc
awk 'NR == 12 { $0 = substr($0, 1, 20) substr($0, 22) } { print }' ../enc > ../dam
echo "the line damaged: $(sed -n 12p ../dam | cut -c1) and $(($(sed -n 12p ../dam | wc -c) - 2)) characters"
n=$(wc -l < ../dam)
lines ../dam 1 16 | art x.1 'pic.bin (1/2)'
lines ../dam 17 "$n" | art x.2 'pic.bin (2/2)'
printf 'ny' | z '*'; differs pic.bin ../orig; files
