# A list run in which an output could not be made or written keeps the
# parts of that output's posting, named, with "/d" and at the closing
# question; the other postings' parts follow the rules of their own, and
# only they are left in the OK list for a later "/r".  Exit status 3.  A
# name that cannot be created as it stands is offered another one instead.
source "$FIX/decode/uu.sh"
post() {
  fresh
  { printf 'begin 644 pic.gif\n'; line pic 1; line pic 2; line pic 3; } | art p1 'pic.gif (1/2)'
  { line pic 4; line pic 5; line pic 6; printf '`\nend\n'; } | art p2 'pic.gif (2/2)'
}

row "the output name is held by a directory: another name offered at the naming question"
post; mkdir pic.gif; printf 'nkl' | z /l '*'; files; show zorv.log; show zorv_ok.log

row "the same with /d: the parts deleted"
post; mkdir pic.gif; printf 'nk' | z /d '*'; files

if posix_row "a write that fails (file-size limit)" "ulimit"; then
fresh
seq 100000 | head -c 3000 > big.bin
uuencode big.bin big.bin > big.uue; rm big.bin
head -n 30 big.uue | art p1 'big.bin (1/2)'; tail -n +31 big.uue | art p2 'big.bin (2/2)'; rm big.uue
(serverup; ulimit -f 1; printf 'n' | z /d '*') | cat; files | sed 's/big.bin 1024 .*/big.bin 1024 (cut at the limit)/'
fi
