# yEnc postings as uuenview writes them decode byte for byte, each file
# into one output placed by its parts' offsets and proved by their sizes
# and CRCs; the verified outputs' parts are deleted at Y.
source "$FIX/yenc.sh"
mkdir ../o
payload 3000 ../o/one.bin
payload 60000 ../o/big.bin
payload 290000 ../o/a.bin
payload 30000 ../o/b.bin
uuy ../o/one.bin 0 ../e
for f in big a b; do uuy ../o/$f.bin 200 ../e; done

row "a single-part post"
art s.1 '"one.bin" yEnc (1/1)' < ../e/one.001
printf 'ny' | z '*.*'
verdict ../o/one.bin one.bin
files

fresh
row "a multi-part post in order, Y deletes its parts"
for k in 1 2 3; do art p.$k "\"big.bin\" yEnc ($k/3)" < ../e/big.00$k; done
printf 'ny' | z '*.*'
verdict ../o/big.bin big.bin
files

fresh
row "out of order: parts without numbers, decoded by their dates 3, 1, 2"
art p.1 'big.bin yEnc' 'Mon, 3 Apr 95 10:00:02 GMT' < ../e/big.001
art p.2 'big.bin yEnc' 'Mon, 3 Apr 95 10:00:03 GMT' < ../e/big.002
art p.3 'big.bin yEnc' 'Mon, 3 Apr 95 10:00:01 GMT' < ../e/big.003
printf 'y' | z '*.*'
verdict ../o/big.bin big.bin
files

fresh
row "CR LF line ends, subjects with the part number before yEnc"
for k in 1 2 3; do art p.$k "big.bin ($k/3) yEnc" < ../e/big.00$k; crlf p.$k; done
printf 'nn' | z '*.*'
verdict ../o/big.bin big.bin

fresh
row "two files in one posting, as posting programs name their subjects (parts 1 to 12 sort in order)"
for k in $(seq 12); do art a.$k "[1/2] - \"a.bin\" yEnc ($k/12)" < ../e/a.$(printf %03d $k); done
for k in 1 2; do art b.$k "[2/2] - \"b.bin\" yEnc ($k/2)" < ../e/b.00$k; done
printf 'nl' | z '*.*'
verdict ../o/a.bin a.bin
verdict ../o/b.bin b.bin
show zorv_ok.log

fresh
row "a size that is a whole number of parts: uuenview's empty last part carries the file's CRC"
payload 51200 ../o/even.bin
uuy ../o/even.bin 200 ../e
grep -a '^=y' ../e/even.003
for k in 1 2 3; do art e.$k "\"even.bin\" yEnc ($k/3)" < ../e/even.00$k; done
printf 'nn' | z '*.*'
verdict ../o/even.bin even.bin

fresh
row "a set's single-part file, its subject giving its place in the set: a suspect, decoded by its own numbers"
art s.3 '[3/10] - "one.bin" yEnc 3000 bytes' < ../e/one.001
printf 'y' | z '*.*'
verdict ../o/one.bin one.bin
files
