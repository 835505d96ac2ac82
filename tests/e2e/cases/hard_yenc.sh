# yEnc as posters break the draft, beside the clean posting: a 64-bit part
# CRC whose upper half is all ones, =ypart on the =ybegin line, =ypart
# begin=0 (refused with one line), a last part without =yend (and cut
# inside its last line), lines longer than line=, raw TABs and blanks at
# the lines' ends.  Three parts of 1000 bytes in three articles.
source "$FIX/yenc.sh"
command -v uuencode >/dev/null || { echo "needs uuencode (sharutils)" >&2; exit 77; }
mkdir ../o ../e ../t
payload 3000 ../o/f.bin
$YPY ../o/f.bin f.bin 1000 ../e/f --total
$YPY ../o/f.bin f.bin 1000 ../e/long --total --line 129
# A payload of which two bytes in five encode as a blank or a TAB.
python3 -c '
import random, sys
r = random.Random(33)
sys.stdout.buffer.write(bytes(r.choice((223, 246)) if r.random() < 0.4 else r.randrange(256) for _ in range(3000)))' > ../o/t.bin
$YPY ../o/t.bin t.bin 1000 ../t/t --total
# post DIR/BASE EDIT: the three parts as articles p.1 to p.3, the Perl
# expression EDIT applied to their lines.
post() {
  for k in 1 2 3; do perl -pe "$2" "../$1.$k" | art p.$k "f.bin ($k/3) yEnc"; done
}

row "the clean posting: verified, the parts deleted at y"
post e/f ''
printf 'ny' | z '*'; verdict ../o/f.bin f.bin; files

row "64-bit part CRCs (ffffffff and the CRC), no whole-file CRC: read as their lower half, verified, the parts deleted at y"
fresh; post e/f 's/pcrc32=([0-9a-f]{8})/pcrc32=ffffffff$1/; s/ crc32=\S+//'
grep -ah '^=yend' p.2
printf 'ny' | z '*'; verdict ../o/f.bin f.bin; files

row "the same with a bit of part 2 changed: its CRC fails, the parts kept"
fresh; post e/f 's/pcrc32=([0-9a-f]{8})/pcrc32=ffffffff$1/; s/ crc32=\S+//'
flip p.2 10
printf 'ny' | z '*'; files

row "=ypart on the =ybegin line of every part: verified, the parts deleted at y"
fresh; post e/f 's/^(=ybegin .*)\n$/$1 /'
grep -ah '^=ybegin' p.2
printf 'ny' | z '*'; verdict ../o/f.bin f.bin; files

row "=ypart begin=0 on the first part: that part refused with one line, its bytes missing, the parts kept"
fresh; post e/f 's/^=ypart begin=1 end=1000/=ypart begin=0 end=1000/'
printf 'ny' | z '*'; ranges ../o/f.bin f.bin 1-1000 1001-3000; files

row "the last part without =yend: decoded to its last line, unproven, the parts kept"
fresh; post e/f 's/^=yend size=1000 part=3 .*\n//'
printf 'ny' | z '*'; verdict ../o/f.bin f.bin; files

row "the same, its article cut inside its last line: decoded to the cut, the rest missing, the parts kept"
fresh; post e/f 's/^=yend size=1000 part=3 .*\n//'
truncate -s -40 p.3
printf 'ny' | z '*'; ranges ../o/f.bin f.bin 1-2961 2962-3000; files

row "lines of 129 and more characters under line=128: verified, the parts deleted at y"
fresh; post e/long 's/line=129/line=128/'
echo "longest line: $(awk '{ if (length($0) > m) m = length($0) } END { print m }' p.1)"
printf 'ny' | z '*'; verdict ../o/f.bin f.bin; files

row "raw TABs and blanks at the lines' ends: kept as data, verified, the parts deleted at y"
fresh; post t/t ''
echo "lines ending in a raw TAB or blank: $(cat p.* | LC_ALL=C grep -ac $'[ \t]$')"
printf 'ny' | z '*'; verdict ../o/t.bin t.bin; files

row "the same with CR LF line ends"
fresh; post t/t ''
for k in 1 2 3; do crlf p.$k; done
printf 'ny' | z '*'; verdict ../o/t.bin t.bin; files

row "a uu file, then a single-part yEnc post in the same article, right after the end line and after an empty line: both decoded"
fresh; $YPY ../o/f.bin f.bin 0 ../e/one
head -c 500 ../o/t.bin > ../o/u.bin
(cd ../o && uuencode u.bin u.bin) > ../e/u
{ cat ../e/u ../e/one.1; } | art x 'two files'
z /o x x </dev/null; verdict ../o/u.bin u.bin; verdict ../o/f.bin f.bin
rm -f u.bin f.bin
{ cat ../e/u; echo; cat ../e/one.1; } | art x 'two files'
z /o x x </dev/null; verdict ../o/u.bin u.bin; verdict ../o/f.bin f.bin
