# What follows an output's end in the same article is read by every
# decoder: a yEnc file after a uu or an xx file's end line (uudeview
# decodes both), right after the end line too; a yEnc or base64 start
# while a uu output is still open ends that output (its end line never
# came) and is decoded.  An article that still holds a yEnc begin line
# that no decoder could take keeps its parts.  Beside each, the clean
# posting of one file, decoded and deleted.
command -v uuencode >/dev/null || { echo "needs uuencode (sharutils)" >&2; exit 77; }
command -v uuenview >/dev/null || { echo "needs uuenview (uudeview)" >&2; exit 77; }
py=/usr/bin/python3
[ -x $py ] || py=$(command -v python3) || { echo "needs python3" >&2; exit 77; }
mkdir -p ../ref
payload 3000 ../ref/a.bin
payload 2000 ../ref/b.bin
(cd ../ref && uuencode a.bin a.bin > a.uue && uuenview -x a.bin > a.xxe 2>/dev/null && uuenview -y b.bin > b.yenc 2>/dev/null &&
  uuencode -m b.bin b.bin > b.b64)

row "the clean posting: one uu file, decoded, deleted at /d"
art post 'a.bin (1/1)' < ../ref/a.uue
printf '' | z /d '*'; files; same a.bin a.bin

row "a uu file and, after its end line and an empty line, a yEnc file: both decoded, the article deleted"
fresh
{ cat ../ref/a.uue; echo; cat ../ref/b.yenc; } | art post 'two files (1/1)'
printf '' | z /d '*'; files; same a.bin a.bin; same b.bin b.bin

row "the yEnc begin line right after the uu end line"
fresh
{ cat ../ref/a.uue ../ref/b.yenc; } | art post 'two files (1/1)'
printf '' | z /d '*'; files; same a.bin a.bin; same b.bin b.bin

row "an xx file (uuenview -x) and after it a yEnc file"
fresh
{ cat ../ref/a.xxe; echo; cat ../ref/b.yenc; } | art post 'two files (1/1)'
printf '' | z /d '*'; files; same a.bin a.bin; same b.bin b.bin

row "a uu file whose end line was lost, then a yEnc file: the uu output ends there, the yEnc one is decoded, the article kept"
fresh
{ grep -v '^end$' ../ref/a.uue; cat ../ref/b.yenc; } | art post 'two files (1/1)'
printf '' | z /d '*'; files; same b.bin b.bin

row "the same with a begin-base64 file (uuencode -m) after the uu data"
fresh
{ grep -v '^end$' ../ref/a.uue; cat ../ref/b.b64; } | art post 'two files (1/1)'
printf '' | z /d '*'; files; same b.bin b.bin

row "a yEnc begin line without a size after the uu file: nothing can read its data, the article is kept"
fresh
{ cat ../ref/a.uue; echo; sed 's/^=ybegin line=128 size=2000 /=ybegin line=128 /' ../ref/b.yenc; } | art post 'two files (1/1)'
printf '' | z /d '*'; files; same a.bin a.bin

row "a yEnc begin line with neither size nor name after it: passed over by every decoder, the article is kept"
fresh
{ cat ../ref/a.uue; echo; sed 's/^=ybegin line=128 size=2000 name=b.bin/=ybegin line=128/' ../ref/b.yenc; } | art post 'two files (1/1)'
printf '' | z /d '*'; files; same a.bin a.bin
