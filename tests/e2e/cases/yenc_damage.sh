# Damaged yEnc postings: each output keeps its size and every good byte at
# its place; the verdict says what is wrong, the exit status is 4, and no
# part of an output that is not proved whole is deleted.  A corrupt copy
# of a part gives way to a good one, a part saved in two files is joined
# by its running offset, and a wire dump's dot-stuffing is undone.
source "$FIX/yenc.sh"
mkdir ../o
payload 60000 ../o/big.bin
uuy ../o/big.bin 200 ../e

row "a part missing: its bytes stay zeros, the file keeps its size"
art p.1 '"big.bin" yEnc (1/3)' < ../e/big.001
art p.3 '"big.bin" yEnc (3/3)' < ../e/big.003
printf 'y' | z '*.*'
ranges ../o/big.bin big.bin 1-25600 25601-51200 51201-60000
files

fresh
row "a bad CRC in part 2: written, the parts kept at Y, in the log too"
for k in 1 2 3; do art p.$k "\"big.bin\" yEnc ($k/3)" < ../e/big.00$k; done
flip p.2 20
printf 'ny' | z /l '*.*'
ranges ../o/big.bin big.bin 1-25600 25601-51200 51201-60000
files
astext zorv.log | grep -a 'yEnc\|UUDeCoded File is'

fresh
row "a corrupt copy of part 2 first, a good one after it"
art p.1 '"big.bin" yEnc (1/3)' 'Mon, 3 Apr 95 10:00:01 GMT' < ../e/big.001
art p.2 '"big.bin" yEnc (2/3)' 'Mon, 3 Apr 95 10:00:02 GMT' < ../e/big.002
flip p.2 20
art p.2r '"big.bin" yEnc (2/3)' 'Mon, 3 Apr 95 10:00:03 GMT' < ../e/big.002
art p.3 '"big.bin" yEnc (3/3)' 'Mon, 3 Apr 95 10:00:04 GMT' < ../e/big.003
printf 'y' | z '*.*'
verdict ../o/big.bin big.bin

fresh
row "part 2 saved in two files, each with its headers"
art p.1 'big.bin yEnc' 'Mon, 3 Apr 95 10:00:01 GMT' < ../e/big.001
head -n 100 ../e/big.002 | art p.2a 'big.bin yEnc' 'Mon, 3 Apr 95 10:00:02 GMT'
tail -n +101 ../e/big.002 | art p.2b 'big.bin yEnc' 'Mon, 3 Apr 95 10:00:03 GMT'
art p.3 'big.bin yEnc' 'Mon, 3 Apr 95 10:00:04 GMT' < ../e/big.003
printf 'y' | z '*.*'
verdict ../o/big.bin big.bin

fresh
row "a wire dump: lines beginning with a dot came doubled; and the same saved by a reader"
# Data that gives many lines beginning "." and "..", from an encoder that
# leaves a leading dot unescaped.
python3 -c 'import random; r=random.Random(5); open("../o/dots.bin","wb").write(bytes(4 if r.random() < 0.3 else r.randrange(256) for _ in range(20000)))'
$YPY ../o/dots.bin dots.bin 10000 ../e/dump --careless --stuff --crlf
$YPY ../o/dots.bin dots.bin 10000 ../e/saved --careless
echo "lines beginning \"..\": $(cat ../e/dump.* | LC_ALL=C grep -ac '^\.\.') in the dump, $(cat ../e/saved.* | LC_ALL=C grep -ac '^\.\.') as saved"
for k in 1 2; do { cat ../e/dump.$k; printf '.\r\n'; } | art w.$k "\"dots.bin\" yEnc ($k/2)"; done
printf 'nn' | z '*.*'
verdict ../o/dots.bin dots.bin
rm dots.bin w.*
for k in 1 2; do art s.$k "\"dots.bin\" yEnc ($k/2)" < ../e/saved.$k; done
printf 'nn' | z '*.*' | grep yEnc
verdict ../o/dots.bin dots.bin

fresh
row "a part cut off at its file's end, a uu posting in the next file: the part ends there, the uu file decodes"
head -n 150 ../e/big.001 | art p.1 'big.bin yEnc' 'Mon, 3 Apr 95 10:00:01 GMT'
payload 500 ../o/uu.bin
uuencode ../o/uu.bin uu.bin | art u.1 'uu.bin' 'Mon, 3 Apr 95 10:00:02 GMT'
printf 'y' | z '*.*'
verdict ../o/uu.bin uu.bin
