# The checks that articles carry are used, and a body that shows no end
# proves nothing: a Content-MD5 (as mpack writes it) is checked against the
# decoded bytes, a mismatch being damaged data; an article whose whole body
# is one base64 attachment is whole only when its last line shows the end
# of the data (shorter than the others, or padded); fragments of a partial
# message that disagree on their total leave the file they make unproven.
# Each beside its clean posting, decoded and deleted.
command -v mpack >/dev/null || { echo "needs mpack" >&2; exit 77; }
py=/usr/bin/python3
[ -x $py ] || py=$(command -v python3) || { echo "needs python3" >&2; exit 77; }
mkdir -p ../ref
# split SIZE: mpack's message/partial fragments of file.bin (SIZE random
# bytes) in ../frag/part.01 ..., their ids fixed.
split() {
  payload "$1" ../ref/file.bin
  rm -rf ../frag && mkdir ../frag
  (cd ../frag && cp ../ref/file.bin . && mpack -s 'the file' -m 3500 -o part file.bin && rm file.bin)
  perl -pi -e 's/<[0-9]+\.[0-9]+\@[^>]*>/<msg\@example.org>/g; s/id="[^"]*"/id="frag.1\@example.org"/' ../frag/part.*
}
# single SIZE SUBJECT: an article whose body is file.bin (SIZE random bytes)
# as one base64 attachment (Python's email: 76-character lines).
single() {
  payload "$1" ../ref/file.bin
  $py - "$2" <<'PY' > post
import sys
from email.message import EmailMessage
m = EmailMessage()
m['From'] = 'poster@example.org'
m['Subject'] = sys.argv[1]
m.set_content(open('../ref/file.bin', 'rb').read(), maintype='application', subtype='octet-stream', filename='file.bin')
sys.stdout.buffer.write(m.as_bytes())
PY
}

row "five fragments with a Content-MD5 (mpack): joined, checked, the fragments deleted at /d"
split 12000
ls ../frag; grep -h '^Content-MD5' ../frag/part.*
cp ../frag/part.* .
printf '' | z /d '*'; files; same file.bin file.bin

row "the same with one base64 line lost from the third fragment: damaged data, every fragment kept"
fresh; cp ../frag/part.* .
perl -ni -e 'print unless $. == 12' part.03
printf '' | z /d '*'; files

row "one mpack message whose data had one character changed (still good base64): damaged data, kept"
fresh; payload 3000 ../ref/file.bin
(cd ../frag && rm -f part.* && cp ../ref/file.bin . && mpack -s 'the file' -o one file.bin && rm file.bin)
perl -pi -e 's/^Subject: the file$/Subject: the file (1\/1)/; s/<[0-9]+\.[0-9]+\@[^>]*>/<msg\@example.org>/g' ../frag/one
perl -pe 's/^([A-Za-z0-9+\/])([A-Za-z0-9+\/]{71})$/($1 eq "A" ? "B" : "A").$2/e if $. == 20' ../frag/one > post
printf '' | z /d '*'; files

row "a Content-MD5 that is no digest is passed over: the message decodes as one without it"
fresh
perl -pe 's/^Content-MD5: .*/Content-MD5: not a digest/' ../frag/one > post
printf '' | z /d '*'; files; same file.bin file.bin

row "a quoted-printable text attachment whose Content-MD5 is of its canonical form (CR LF line ends): checked, deleted"
fresh
printf 'caf\xc3\xa9 au lait\nsecond line = two\n' > ../ref/notes.txt
$py - <<'PY' > post
import base64, hashlib, sys
from email.message import EmailMessage
text = open('../ref/notes.txt', 'rb').read()
m = EmailMessage()
m['From'] = 'poster@example.org'
m['Subject'] = 'notes (1/1)'
m.set_content(text, maintype='text', subtype='plain', cte='quoted-printable', disposition='attachment', filename='notes.txt')
m['Content-MD5'] = base64.b64encode(hashlib.md5(text.replace(b'\n', b'\r\n')).digest()).decode()
sys.stdout.buffer.write(m.as_bytes())
PY
printf '' | z /d '*'; files; same notes.txt notes.txt

row "one base64 attachment as the article's whole body, its last line short: decoded, deleted"
fresh; single 22801 'file (1/1)'
tail -2 post
printf '' | z /d '*'; files; same file.bin file.bin

row "the same cut at a line boundary (300 of its 401 lines): the last line is full, nothing shows the end, the article kept"
fresh; single 22801 'file (1/1)'
head -n "$(( $(grep -n '^$' post | head -1 | cut -d: -f1) + 300 ))" post > cut && mv cut post
printf '' | z /d '*'; files

row "a whole body of 22800 bytes (400 full lines, no padding): nothing shows its end either, kept"
fresh; single 22800 'file (1/1)'
printf '' | z /d '*'; files; same file.bin file.bin

row "a whole body whose last line is padded: decoded, deleted"
fresh; single 22799 'file (1/1)'
tail -1 post
printf '' | z /d '*'; files; same file.bin file.bin

# frags TOTAL1 TOTAL2 TOTAL3: a message (Python's email) holding file.bin
# as a base64 attachment, closed by its boundary, and a long note after
# it, split by hand into three message/partial fragments part.01 to
# part.03, the third holding the note alone; each fragment says the total
# given ("-": none).  Fragments 1 and 2 hold the whole file.
frags() {
  $py - "$@" <<'PY'
import sys
from email.message import EmailMessage
m = EmailMessage()
m['From'] = 'poster@example.org'
m['Subject'] = 'the file'
m.set_content('The file follows.\n')
m.add_attachment(open('../ref/file.bin', 'rb').read(), maintype='application', subtype='octet-stream', filename='file.bin')
m.set_boundary('zorv-test-boundary')
m.epilogue = ''.join('note line %d: thanks to everyone who reposted\n' % k for k in range(40))
lines = m.as_bytes().splitlines(keepends=True)
close = next(k for k, l in enumerate(lines) if l.startswith(b'--') and l.rstrip().endswith(b'--'))
pieces = [lines[:close // 2], lines[close // 2:close + 1], lines[close + 1:]]
for k, (piece, total) in enumerate(zip(pieces, sys.argv[1:4]), 1):
    t = '' if total == '-' else ' total=%s;' % total
    with open('part.%02d' % k, 'wb') as f:
        f.write(('From: poster@example.org\nSubject: the file (%02d/03)\nMIME-Version: 1.0\n'
                 'Content-Type: message/partial; number=%d;%s id="set.1@example.org"\n\n' % (k, k, t)).encode())
        f.write(b''.join(piece))
PY
}

row "three fragments, the third holding only a note after the file: joined, decoded, all deleted"
fresh; payload 5000 ../ref/file.bin
frags 3 3 3
grep -h 'number=' part.*; tail -2 part.02; tail -1 part.03
printf '' | z /d '*'; files; same file.bin file.bin

row "the first saying total=2, the second no total, the third total=3: joined from the first two, then found to disagree, all kept"
fresh; frags 2 - 3
printf '' | z /d '*'; files; same file.bin file.bin

row "the first total=2, the second total=3: the set disagrees when it completes, all kept"
fresh; frags 2 3 3
printf '' | z /d '*'; files; same file.bin file.bin

row "total=2 on all three: the third's number lies above the total, all kept"
fresh; frags 2 2 2
printf '' | z /d '*'; files; same file.bin file.bin
