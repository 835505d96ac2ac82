# A part saved as two files (a reader that split a long article, a save
# cut short), the second without headers or without a Subject line: the
# file that goes on from where the part stopped is read as its rest.  A
# uu part is only joined with the file right after it in name order, and
# such an output is unproven (lines carry no offsets): every file is kept
# and the exit status is 4.  A yEnc part is joined with the file after it
# or with any other that ends that part, and its CRC proves the join.
# Each row has a clean posting beside it, which goes at y.
source "$FIX/yenc.sh"
command -v uuencode >/dev/null || { echo "needs uuencode (sharutils)" >&2; exit 77; }
mkdir ../o
payload 2000 ../o/pic.bin
uuencode ../o/pic.bin pic.bin > ../o/enc
payload 1500 ../o/other.bin 7
uuencode ../o/other.bin other.bin > ../o/other
payload 60000 ../o/big.bin
uuy ../o/big.bin 200 ../e
payload 300 ../o/b.bin 3
uuencode ../o/b.bin b.bin > ../o/beside
beside() { art a.1 'b.bin (1/1)' < ../o/beside; }
lines() { sed -n "$2,$3p" "$1"; }
same() { if cmp -s "$1" "$2"; then echo "$1: the original"; else echo "$1: differs ($(stat -c %s -- "$1") bytes)"; fi; }
# uu4 [CUT]: pic.bin in four parts p.1 to p.4 (13, 12, 12 and 12 lines);
# with CUT, part 2 stops after its seventh line and the rest is p.2b,
# without headers.
uu4() {
  lines ../o/enc 1 13 | art p.1 'pic.bin (1/4)'
  if [ -n "${1:-}" ]; then
    lines ../o/enc 14 20 | art p.2 'pic.bin (2/4)'
    lines ../o/enc 21 25 > p.2b
  else
    lines ../o/enc 14 25 | art p.2 'pic.bin (2/4)'
  fi
  lines ../o/enc 26 37 | art p.3 'pic.bin (3/4)'
  lines ../o/enc 38 49 | art p.4 'pic.bin (4/4)'
}

row "uu, the clean posting: decoded, every part deleted at y"
beside; uu4
printf 'ny' | z '*'; same pic.bin ../o/pic.bin; files

row "uu, part 2 saved as two files, the rest without headers right after it: joined, unproven, every file kept"
fresh; beside; uu4 cut
printf 'ny' | z /l '*'; same pic.bin ../o/pic.bin; astext zorv.log | grep -a 'Rest\|p.2b'; files

row "uu, the same with y at the suspects: the rest is read once, where it belongs"
fresh; beside; uu4 cut
printf 'yy' | z '*'; same pic.bin ../o/pic.bin; files

row "uu, the rest with a few headers but no Subject line: joined the same"
fresh; beside; uu4 cut
{ printf 'From: poster@example.org\nDate: Mon, 3 Apr 95 10:00:00 GMT\n\n'; cat p.2b; } > ../r && mv ../r p.2b
printf 'ny' | z '*'; same pic.bin ../o/pic.bin; files

row "uu, the last part cut before its end line, the rest (data, terminator, end line) in the next file: joined, unproven, kept"
fresh; beside
lines ../o/enc 1 25 | art p.1 'pic.bin (1/2)'
lines ../o/enc 26 44 | art p.2 'pic.bin (2/2)'
lines ../o/enc 45 49 > p.2b
printf 'ny' | z '*'; same pic.bin ../o/pic.bin; files

row "uu, the rest of part 2 under a name that does not follow it: not joined, a part cut short, every part kept"
fresh; beside; uu4 cut
mv p.2b z.rest
printf 'ny' | z '*'; same pic.bin ../o/pic.bin; files

row "uu, a file of another posting's data right after a middle part: joined (wrongly), shown damaged, every file kept"
fresh; beside; uu4
lines ../o/other 10 14 > p.2b
printf 'ny' | z '*'; same pic.bin ../o/pic.bin; files

row "uu, a file without a Subject that begins with text after a cut part: not joined, a part cut short, every part kept"
fresh; beside; uu4 cut
{ printf 'Some words first\n\n'; cat p.2b; } > ../r && mv ../r p.2b
printf 'ny' | z '*'; same pic.bin ../o/pic.bin; files

row "yEnc, the clean posting: checked, every part deleted at y"
fresh; beside
for k in 1 2 3; do art p.$k "\"big.bin\" yEnc ($k/3)" < ../e/big.00$k; done
printf 'ny' | z '*'; same big.bin ../o/big.bin; files

row "yEnc, part 2 saved as two files, the rest without headers right after it: joined, its CRC holds, the parts deleted at y"
fresh; beside
for k in 1 3; do art p.$k "\"big.bin\" yEnc ($k/3)" < ../e/big.00$k; done
head -n 120 ../e/big.002 | art p.2 '"big.bin" yEnc (2/3)'
tail -n +121 ../e/big.002 > p.2b
printf 'ny' | z '*'; same big.bin ../o/big.bin; files

row "yEnc, the rest of part 2 under a name far from it: found by its end line, joined, its CRC holds"
fresh; beside
for k in 1 3; do art p.$k "\"big.bin\" yEnc ($k/3)" < ../e/big.00$k; done
head -n 120 ../e/big.002 | art p.2 '"big.bin" yEnc (2/3)'
tail -n +121 ../e/big.002 > zz.rest
printf 'ny' | z '*'; same big.bin ../o/big.bin; files

row "yEnc, the rest of another posting's part 2 after a cut part 2: joined, its CRC fails, every part kept"
fresh; beside
for k in 1 3; do art p.$k "\"big.bin\" yEnc ($k/3)" < ../e/big.00$k; done
head -n 120 ../e/big.002 | art p.2 '"big.bin" yEnc (2/3)'
payload 60000 ../o/big2.bin 9
uuy ../o/big2.bin 200 ../e2
tail -n +121 ../e2/big2.002 > p.2b
printf 'ny' | z '*'; same big.bin ../o/big.bin; files

row "yEnc, a file ending another part after a cut part 2: not joined, part 2 short, every part kept"
fresh; beside
for k in 1 3; do art p.$k "\"big.bin\" yEnc ($k/3)" < ../e/big.00$k; done
head -n 120 ../e/big.002 | art p.2 '"big.bin" yEnc (2/3)'
tail -n +40 ../e/big.003 > p.2b
printf 'ny' | z '*'; same big.bin ../o/big.bin; files
