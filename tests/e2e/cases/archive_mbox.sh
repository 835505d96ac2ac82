# mbox files as Python's mailbox module writes them (and by hand, for the
# forms it does not write): each article takes part in the ordering like a
# file, its parts in any order and beside plain files; the report and the
# log name an article by its file and place; an mbox of several articles is
# never changed or deleted and is named once as kept.
source "$FIX/yenc.sh"
MB="python3 $FIX/mbox.py"
mkdir ../o ../e
payload 25000 ../o/pic.bin
cp ../o/pic.bin ../e/ && (cd ../e && uuenview -u -200 -o pic.bin >/dev/null 2>&1 && rm pic.bin)
payload 3000 ../o/y.bin
uuy ../o/y.bin 0 ../e
# A yEnc file whose first data line begins "From " (bytes 28 72 69 67 246),
# and one whose first data line begins ">From ".
python3 -c 'import random,sys; sys.stdout.buffer.write(bytes([28,72,69,67,246]) + random.Random(5).randbytes(2000))' > ../o/from.bin
python3 -c 'import random,sys; sys.stdout.buffer.write(bytes([20,28,72,69,67,246]) + random.Random(6).randbytes(2000))' > ../o/quoted.bin
uuy ../o/from.bin 0 ../e
uuy ../o/quoted.bin 0 ../e
mkdir ../a
for k in 1 2 3; do (cd ../a && art pic.$k "pic.bin ($k/3)" < ../e/pic.00$k); done
(cd ../a && art y.1 '"y.bin" yEnc (1/1)' < ../e/y.001)
(cd ../a && art from.1 '"from.bin" yEnc (1/1)' < ../e/from.001)
(cd ../a && art quoted.1 '"quoted.bin" yEnc (1/1)' < ../e/quoted.001)
FROM='From poster@example.org Mon Apr  3 10:00:00 1995'

row "a uu posting in the order 3, 1, 2 and a yEnc posting in one mbox: decoded, the mbox kept at Y"
$MB all.mbox ../a/pic.3 ../a/y.1 ../a/pic.1 ../a/pic.2
printf 'ny' | z '*'
verdict ../o/pic.bin pic.bin
verdict ../o/y.bin y.bin
$MB ../all.copy ../a/pic.3 ../a/y.1 ../a/pic.1 ../a/pic.2
cmp -s all.mbox ../all.copy && echo "all.mbox: unchanged"
files

fresh
row "mboxo quoting: a yEnc data line that begins From is quoted in the mbox and read back"
grep -c '^From ' ../a/from.1
$MB m.mbox ../a/from.1 ../a/y.1
grep -c '^>From ' m.mbox
printf 'nn' | z '*'
verdict ../o/from.bin from.bin

fresh
row "mboxrd quoting: a data line >From is quoted once more, and one level is undone"
grep -c '^>From ' ../a/quoted.1
$MB m.mbox --form mboxrd ../a/quoted.1 ../a/from.1
grep -c '^>>From ' m.mbox
printf 'nn' | z '*'
verdict ../o/quoted.bin quoted.bin
verdict ../o/from.bin from.bin

fresh
row "mboxo: a data line that begins >From is real data, one that begins From is quoted by the mailer: both exact"
# Python's mbox writer quotes a body line "From " and leaves ">From " as
# it is, so both lines stand in the mbox as ">From ": one level undone is
# right for the first, wrong for the second, whose part CRC then fails and
# it is read again as it stands.
$MB m.mbox ../a/quoted.1 ../a/from.1
grep -c '^>From ' m.mbox
printf 'nn' | z '*'
verdict ../o/quoted.bin quoted.bin
verdict ../o/from.bin from.bin

fresh
fresh
if posix_row "the same mbox as a member of a tar.gz: read again there too, both exact" "the Windows build has no archive reader"; then
$MB ../m.mbox ../a/quoted.1 ../a/from.1
tar -czf m.tar.gz -C .. m.mbox
printf 'nn' | z '*'
verdict ../o/quoted.bin quoted.bin
verdict ../o/from.bin from.bin
fi

fresh
# damage MBOX: one data byte changed on the line after the first ">From ".
damage() { perl -pi -e 'if ($next) { substr($_, 3, 1) = chr(ord(substr($_, 3, 1)) ^ 1); $next = 0 } $next = 1 if /^>From / && !$seen++' "$1"; }
row "a mailer-quoted From line in a damaged yEnc part (its length right, its CRC wrong): not read again, nothing proven"
$MB m.mbox ../a/from.1 ../a/y.1
damage m.mbox
printf 'nn' | z '*'
verdict ../o/from.bin from.bin

fresh
row "a real >From data line in a damaged yEnc part (a byte short): read again, its CRC still wrong, the second reading stands"
$MB m.mbox ../a/quoted.1 ../a/y.1
damage m.mbox
printf 'nn' | z '*'
verdict ../o/quoted.bin quoted.bin

fresh
row "From me to you after a text line, and after an empty line, without a date: no message begins there"
{
  printf '%s\nSubject: pic.bin (1/3)\n\nHello,\nFrom me to you\n\nFrom me to you, with love\n\n' "$FROM"
  cat ../e/pic.001; printf '\n'
  printf '%s\nSubject: pic.bin (2/3)\n\n' "$FROM"; cat ../e/pic.002; printf '\n'
  printf '%s\nSubject: pic.bin (3/3)\n\n' "$FROM"; cat ../e/pic.003
} > hand.mbox
printf 'nn' | z '*'
verdict ../o/pic.bin pic.bin

fresh
row "Content-Length: a body holding an unquoted From line after an empty line stays one message"
{
  printf 'Cover text\n\n%s\n\n' "$FROM"; cat ../e/pic.001
} > ../body1
(cd ../a && art c.1 'pic.bin (1/3)' < ../body1)
$MB cl.mbox --form mboxcl ../a/c.1 ../a/pic.2 ../a/pic.3
grep -c '^Content-Length: ' cl.mbox
printf 'nn' | z '*'
verdict ../o/pic.bin pic.bin

fresh
row "the same without Content-Length: the From line after the empty line begins a message"
{ printf '%s\n' "$FROM"; cat ../a/c.1; printf '\n'; } > nocl.mbox
$MB ../rest.mbox ../a/pic.2 ../a/pic.3 && cat ../rest.mbox >> nocl.mbox
printf 'nn' | z '*'
verdict ../o/pic.bin pic.bin

fresh
row "an mbox beside plain files holding other parts of the same posting: the plain part goes at Y, the mbox stays"
$MB parts.mbox ../a/pic.3 ../a/pic.1
cp ../a/pic.2 p2
printf 'ny' | z '*'
verdict ../o/pic.bin pic.bin
files

fresh
row "/d and /l: the log lists the articles by their places; an incomplete posting is a suspect article"
$MB parts.mbox ../a/pic.3 ../a/pic.1 ../a/y.1
cp ../a/pic.2 p2
head -c 2000 ../e/pic.001 > ../cut; (cd ../a && art lone 'other.bin (1/2)' < ../cut)
$MB more.mbox ../a/lone ../a/from.1
printf 'n' | z /d /l '*'
show zorv.log
files

fresh
row "a file of one article that begins with a From line is one article, deleted on proof as today"
{ printf '%s\n' "$FROM"; cat ../a/y.1; } > single
printf 'ny' | z '*'
verdict ../o/y.bin y.bin
files

fresh
row "a partial message whose fragments (mpack's) stand in an mbox in the order 3, 1, 2: joined and decoded"
if command -v mpack >/dev/null; then
  mkdir -p ../frag && cp ../o/y.bin ../frag/file.bin
  (cd ../frag && mpack -s 'the file' -m 1500 -o part file.bin && rm file.bin)
  perl -pi -e 's/<[0-9]+\.[0-9]+\@[^>]*>/<msg\@example.org>/g; s/id="[^"]*"/id="frag.1\@example.org"/' ../frag/part.*
  ls ../frag
  # Written as a mail program appends mail (Python's mailbox rewrites a
  # message/partial's body as it parses it).
  for k in 3 1 2; do printf '%s\n' "$FROM"; sed 's/^From />From /' ../frag/part.0$k; echo; done > frag.mbox
  printf 'yn' | z '*'
  verdict ../o/y.bin file.bin
else
  echo "mpack missing"
fi
