# Hostile or broken article content: each row must give a clear message
# where one belongs, go on with the rest, and lose nothing.  Beside the bad
# article stands a good posting (the 245-byte sample in two parts, q.1 and
# q.2), which must still decode; "y" at the end deletes only its parts.
source "$FIX/decode/uu.sh"
good() {
  { printf 'begin 644 pic.gif\n'; line pic 1; line pic 2; line pic 3; } | art q.1 'pic.gif (1/2)'
  { line pic 4; line pic 5; line pic 6; printf '`\nend\n'; } | art q.2 'pic.gif (2/2)'
}
# junk N: N bytes of every value, NUL bytes and line feeds among them.
junk() { perl -e 'print map { chr(($_ * 167 + ($_ >> 8) * 13) % 256) } 0 .. $ARGV[0] - 1' "$1"; }
# long N: one line of N characters.
long() { head -c "$1" /dev/zero | tr '\0' x; }

row "an empty article, alone and in a list run"
: > e.1
z /o e.1 e.1 </dev/null
good; printf 'yy' | z '*'; files

row "binary junk with NUL bytes, alone and in a list run (decoded too)"
fresh; junk 8192 > j.1
z /o j.1 j.1 </dev/null
good; printf 'yy' | z '*'; files; same pic.gif pic

row "binary junk (without Ctrl-Z, which would end the article) around the begin and data lines"
fresh
{ junk 3000 | tr -d '\032'; printf '\nbegin 644 pic.gif\n'; data pic; printf '`\nend\n'; junk 3000 | tr -d '\032'; } > j.1
z /o j.1 j.1 </dev/null; files; same pic.gif pic

row "a line of 10 MiB before the begin line and another between the data lines"
fresh
{ long 10485760; printf '\nbegin 644 pic.gif\n'; line pic 1; line pic 2; line pic 3
  long 10485760; printf '\n'; line pic 4; line pic 5; line pic 6; printf '`\nend\n'; } > big
z /o big big </dev/null; same pic.gif pic

row "a line of 10 MiB without line feed ends the article"
fresh
{ printf 'begin 644 pic.gif\n'; data pic; printf '`\nend\n'; long 10485760; } > big
z /o big big </dev/null; same pic.gif pic

row "a header line of 10 MiB ends the header scan: the part becomes a suspect, decoded on y"
fresh; good
{ printf 'Path: '; long 10485760; printf '\nSubject: one.bin (1/1)\n\nbegin 644 one.bin\n'; data b45; printf '`\nend\n'; } > r.1
printf 'yy' | z '*'; files; same one.bin b45

row "a header of 10,000 lines: no Subject within its first lines, a suspect, decoded on y"
fresh; good
{ for k in $(seq 1 10000); do printf 'Received: from relay%05d.example.org\n' "$k"; done
  printf 'Subject: one.bin (1/1)\n\nbegin 644 one.bin\n'; data b45; printf '`\nend\n'; } > r.1
printf 'yy' | z '*'; files; same one.bin b45

row "a Subject of 10,000 digits: too long a line, the header scan ends there"
fresh; good
{ printf 'Subject: one.bin (1/%s)\n\nbegin 644 one.bin\n' "$(head -c 10000 /dev/zero | tr '\0' 7)"; data b45; printf '`\nend\n'; } > r.1
printf 'yy' | z '*'; files; same one.bin b45

row "a Subject whose widened part number would not fit the line, and part numbers above 32767"
fresh; good
digits=$(head -c 300 /dev/zero | tr '\0' 9)
{ printf 'Subject: one.bin (1/%s)\n\nbegin 644 one.bin\n' "$digits"; data b45; printf '`\nend\n'; } > r.1
{ printf 'begin 644 two.bin\n'; data b90; printf '`\nend\n'; } | art r.2 'two.bin (40000/40000)'
printf 'yl' | z /l '*'; files; show zorv_ok.log; same one.bin b45; same two.bin b90
grep -o 'SUBJECT => one.bin ([0-9]*/' zorv.log | awk '{ print length($0) }'

row "an old OK list naming paths outside the directory is replaced by the run's own"
fresh; good
mkdir sub; echo victim > "$SCRATCH/victim"; echo inside > sub/x
printf '%s\n' ../victim "$SCRATCH/victim" sub sub/x > zorv_ok.log
printf 'ny' | z /o a zz; files; files sub; files "$SCRATCH" | grep victim

row "an article that is a directory: not listed, and cannot be opened by name"
fresh; good; mkdir q.3 sub
printf 'yy' | z '*'; z /o sub sub </dev/null; files
