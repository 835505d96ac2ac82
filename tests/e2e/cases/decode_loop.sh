# The decode loop in the one-file run: data lines, terminators, the held
# short line, end and begin lines, long lines, carriage returns, Ctrl-Z.
# Each row decodes one article x and checks the files it left against the
# sample payloads.
source "$FIX/decode/uu.sh"
one() { z /o x x </dev/null; }

row "two encoded files in one article, text between them"
{ printf 'Subject: two files\n\nbegin 644 pic.gif\n'; data pic; printf '`\nend\n\nAnd the other one:\n'
  printf 'begin 644 b90.bin\n'; data b90; printf '`\nend\n'; } > x
z /l /o x x </dev/null
files; show zorv.log; same pic.gif pic; same b90.bin b90

row "three articles saved into one file: headers, signatures and blank lines between the parts"
fresh
{ printf 'From: poster@example.org\nSubject: pic.gif (1/3)\n\nbegin 644 pic.gif\n'; line pic 1; line pic 2
  printf '\n-- \nposter\n'
  printf 'From: poster@example.org\nSubject: pic.gif (2/3)\n\n'; line pic 3; line pic 4; printf '\n'
  printf 'From: poster@example.org\nSubject: pic.gif (3/3)\n\n'; line pic 5; line pic 6; printf '`\nend\n\n'; } > x
one; files; same pic.gif pic

# What may follow the short last line: every ending gives the whole file,
# the short line decoded once.  Only a line of other text between the short
# line and its end line drops the short line (the last row: 225 bytes).
for ending in '`\nend\n' '`\nend' 'end\n' '\nend\n' '\n\n`\nend\n' '`\n`\nend\n' '``\nend\n' ' \nend\n' \
              '`\n\nend\n' '`\nend\n`\n' 'thanks\nend\n'; do
  row "short line, then $ending"
  fresh
  { printf 'begin 644 pic.gif\n'; data pic; printf "$ending"; } > x
  one; same pic.gif pic
done

# A payload without a short line: the terminator follows a full line (or the
# begin line's successor directly) and must add nothing, whatever is held.
for n in 0 45 90; do
  row "$n bytes whose data follows a text line"
  fresh
  { printf 'begin 644 out.bin\nHello there\n'; data b$n; printf '`\nend\n'; } > x
  one; same out.bin b$n
  row "$n bytes whose data follows a begin line that gave up an open file"
  fresh
  { printf 'begin 644 first.bin\n'; line pic 1; printf 'begin 644 out.bin\n'; data b$n; printf '`\nend\n'; } > x
  z /l /o x x </dev/null; files; show zorv.log; same out.bin b$n
done

# A held line that looks like a short data line waits only for the lines
# right behind it: once full lines come after it, neither an empty line,
# nor the end line, nor a terminator takes it in.
for ending in '\nend\n' 'end\n' '`\nend\n'; do
  row "a text line shaped like a short line before 90 bytes of data, then $ending"
  fresh
  { printf 'begin 644 out.bin\n+1 from me, too!\n'; data b90; printf "$ending"; } > x
  one; same out.bin b90
done
row "a 20-byte short line before a full line, then an empty line and the end line: the full line only"
fresh
{ printf 'begin 644 out.bin\n'; line pic 6; line b45 1; printf '\nend\n'; } > x
one; same out.bin b45

row "full lines of 61 and 62 characters are decoded; an M line of 60 among them is damaged and repaired, one of 63 is not decoded"
fresh
m1=$(line b90 1); m2=$(line b90 2)
printf 'begin 644 out.bin\n%s\n%s\n%s\n%sx\n`\nend\n' "$m1" "${m1%?}" "${m1}xy" "$m2" > x
one; same out.bin b90

row "carriage returns before every line feed"
fresh
{ printf 'Subject: crlf\n\nbegin 644 pic.gif\n'; data pic; printf '`\nend\n\n'; } | sed 's/$/\r/' > x
one; same pic.gif pic

row "Ctrl-Z after the end line: nothing after it is read"
fresh
{ printf 'begin 644 pic.gif\n'; data pic; printf '`\nend\n\032\nbegin 644 never.bin\n'; data b45; printf '`\nend\n'; } > x
one; files; same pic.gif pic

row "Ctrl-Z inside the data ends the article there"
fresh
{ printf 'begin 644 pic.gif\n'; line pic 1; line pic 2; printf '\032'; line pic 3; printf '`\nend\n'; } > x
one; files

row "end line directly followed by a begin line: both files complete"
fresh
{ printf 'begin 644 pic.gif\n'; data pic; printf '`\nend\nbegin 644 b90.bin\n'; data b90; printf '`\nend\n'; } > x
z /l /o x x </dev/null; files; show zorv.log; same pic.gif pic; same b90.bin b90

row "a long header line before the begin line"
fresh
{ printf 'References: %s\nSubject: long\n\nbegin 644 pic.gif\n' "$(printf '<%05d@example.org> ' $(seq 1 40))"
  data pic; printf '`\nend\n'; } > x
one; same pic.gif pic

row "a long header line between the parts"
fresh
{ printf 'begin 644 pic.gif\n'; line pic 1; line pic 2; line pic 3
  printf '\nPath: %s\nSubject: pic.gif (2/2)\n\n' "$(printf 'relay%03d.example.org!' $(seq 1 60))"
  line pic 4; line pic 5; line pic 6; printf '`\nend\n'; } > x
one; same pic.gif pic

row "a long data line between data lines is held, not decoded, and counted as damaged"
fresh
{ printf 'begin 644 out.bin\n'; line b90 1; printf 'M%0600d\n' 0; line b90 2; printf '`\nend\n'; } > x
one; same out.bin b90

row "the begin line is the last line: the file stays open to the end of the run"
fresh
printf 'Subject: header only\n\nbegin 644 last.bin\n' > x
one; files

row "a begin line without line feed at the end"
fresh
printf 'text\nbegin 644 nolf.bin' > x
one; files

row "end lines without a begin line, and lines that are not begin lines"
fresh
printf 'Begin 644 a\nBEGIN 644 b\nbegin\nbegin644 c\nend\nendless text\nend\n' > x
one; files
