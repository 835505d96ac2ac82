# Obfuscated yEnc postings, beside the clean posting: uuenview's three
# parts of one file with name=, size= and total= made random in every
# article while part= and =ypart stay right.  Such parts are one file only
# when one posting (by its subject) carries them, their ranges tile and
# their part CRCs hold; the output is proven only by the whole file's CRC.
source "$FIX/yenc.sh"
mkdir ../o ../e ../g
payload 60000 ../o/f.bin
payload 60000 ../o/g.bin 7
uuy ../o/f.bin 200 ../e
uuy ../o/g.bin 200 ../g
# post DIR SUBJECT [CRC] [FIRST]: the parts of DIR as articles p.1 to p.3
# (p.FIRST on: q.1 ...), each with its own random name=, size= and total=;
# CRC "nocrc" leaves out the whole file's crc32=.
post() {
  for k in 1 2 3; do
    perl -pe '
      BEGIN { srand('"$k"' * 977 + ("'"${5:-p}"'" eq "q" ? 31 : 0)); $n = join "", map { ("a".."z", 0..9)[int rand 36] } 1..12;
              $s = 1000 + int rand 900000; $t = 2 + int rand 40 }
      s/^(=ybegin part=\d+) line=(\d+) size=\d+ name=.*$/$1 total=$t line=$2 size=$s name=$n/;
      s/ crc32=\S+// if "'"${3:-}"'" eq "nocrc";' "../$1/${4:-f}.00$k" | art ${5:-p}.$k "$2 ($k/3)"
  done
}

row "the clean posting: verified, the parts deleted at y"
for k in 1 2 3; do art p.$k "f.bin yEnc ($k/3)" < ../e/f.00$k; done
printf 'ny' | z '*'; verdict ../o/f.bin f.bin; files

row "obfuscated, the whole file's crc32= right: one output, proven, the parts deleted at y"
fresh; post e 'x7Gq2kPz yEnc'
grep -ah '^=ybegin' p.*
printf 'ny' | z '*'
for o in $(ls | grep -v '^p\.'); do verdict ../o/f.bin $o; done; files

row "obfuscated, every size= below its part's end: one output as long as the ranges reach, proven, the parts deleted at y"
fresh; post e 'x7Gq2kPz yEnc'
perl -pi -e 's/^(=ybegin .*) size=\d+ /$1 size=777 /' p.*
grep -ah '^=ybegin' p.2
printf 'ny' | z '*'
for o in $(ls | grep -v '^p\.'); do verdict ../o/f.bin $o; done; files

row "obfuscated without crc32=: one output, decoded but not proven, the parts kept"
fresh; post e 'x7Gq2kPz yEnc' nocrc
printf 'ny' | z '*'
for o in $(ls | grep -v '^p\.'); do verdict ../o/f.bin $o; done; files

row "obfuscated, a bit of part 2 changed: its CRC fails, not proven, the parts kept"
fresh; post e 'x7Gq2kPz yEnc'
flip p.2 10
printf 'ny' | z '*'; files

row "two obfuscated postings (two subjects), whole: one output each, proven, the parts deleted at y"
fresh; post e 'x7Gq2kPz yEnc'; post g 'Rw9dLm3s yEnc' '' g q
printf 'ny' | z '*'
for o in $(ls | grep -v '^[pq]\.'); do verdict ../o/f.bin $o; verdict ../o/g.bin $o; done; files

row "parts 1 and 2 of one obfuscated posting, part 3 of another (two subjects), the suspects decoded: not joined across, the parts kept"
fresh; post e 'x7Gq2kPz yEnc'; post g 'Rw9dLm3s yEnc' '' g q
rm p.3 q.1 q.2
printf 'yy' | z '*'; files

row "obfuscated, part 2 posted with part 1's range: overlapping ranges not joined, the parts kept"
fresh; post e 'x7Gq2kPz yEnc'
cp ../e/f.001 ../e/f.009
perl -pi -e 's/^=ybegin part=1 /=ybegin part=2 /; s/^=yend size=(\d+) part=1 /=yend size=$1 part=2 /' ../e/f.009
post e 'x7Gq2kPz yEnc' '' f
perl -pe 's/^(=ybegin part=\d+) line=(\d+) size=\d+ name=.*$/$1 total=5 line=$2 size=424242 name=zzzzzzzzzzzz/' ../e/f.009 | art p.2 'x7Gq2kPz yEnc (2/3)'
printf 'ny' | z '*'; files

if command -v par2 >/dev/null; then
row "obfuscated without crc32=, the file's PAR2 set beside it: proven by the set, named by it, the parts deleted at y"
fresh; post e 'x7Gq2kPz yEnc' nocrc
(cd ../o && par2 create -q -q -s4096 -c1 -n1 f.par2 f.bin >/dev/null)
cp ../o/f.par2 .
printf 'ny' | z 'p.*'; verdict ../o/f.bin f.bin; files
fi

row "a clean posting whose first part's =ypart end is past its size= (the same name and size in every part): decoded, not proven, the parts kept"
fresh; for k in 1 2 3; do art p.$k "f.bin yEnc ($k/3)" < ../e/f.00$k; done
perl -pi -e 's/^=ypart begin=1 end=25600/=ypart begin=1 end=65600/' p.1
printf 'ny' | z '*'; ranges ../o/f.bin f.bin 1-60000; files
