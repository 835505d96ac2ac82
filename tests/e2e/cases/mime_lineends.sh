# Articles whose lines end in a carriage return alone, as classic Mac OS
# wrote text files: a file with no line feed in its first 64 KiB and
# carriage returns in it is read with the carriage return as its line end,
# headers and data alike.  Beside them, a file with both (CR LF) and one
# with carriage returns inside lines of LF-ended text read as before.
source "$FIX/decode/uu.sh"
cr() { tr '\n' '\r'; }

row "a uu posting in two parts, every line ended by CR alone: ordered by subject, decoded, its parts deleted"
{ printf 'begin 644 pic.gif\n'; line pic 1; line pic 2; line pic 3; } | art q.2 'pic.gif (1/2)'
{ line pic 4; line pic 5; line pic 6; printf '`\nend\n'; } | art q.1 'pic.gif (2/2)'
for f in q.1 q.2; do cr < $f > t && mv t $f; done
printf 'yy' | z '*'; files; same pic.gif pic

row "the one-file run on such an article, its last line without a CR"
fresh
{ printf 'begin 644 pic.gif\n'; data pic; printf '`\nend'; } | art x 'pic.gif'
cr < x > t && mv t x
z /o x x </dev/null; files; same pic.gif pic

row "CR LF line ends, and carriage returns inside LF-ended lines, are read as before"
fresh
{ printf 'begin 644 pic.gif\n'; data pic; printf '`\nend\n'; } | art y 'pic.gif'
sed -i 's/$/\r/' y
{ printf 'begin 644 pic.gif\n'; data pic; printf '`\nend\n'; } | art x 'pic.gif'
perl -pi -e 's/^(Subject: .*)$/$1\r\r/' x
z /o x x </dev/null; same pic.gif pic; rm pic.gif
z /o y y </dev/null; same pic.gif pic

row "an xx posting and a MIME mail with CR line ends"
fresh
printf 'Hi!\n' > ../hi.txt
(cd .. && uuenview -x hi.txt) | art x 'hi.txt' 2>/dev/null
{ printf 'Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nhello\n--b\n'
  printf 'Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n'
  printf 'Content-Disposition: attachment; filename="m.bin"\n\nSGVsbG8g\nd29ybGQK\n--b--\n'; } > m
for f in x m; do cr < $f > t && mv t $f; z /o $f $f </dev/null; done
files; cat hi.txt m.bin
