# Trees with /s: a news spool and a maildir walked below the current
# directory, the pattern on the files' own names at every level, hidden
# directories, links to directories and a maildir's tmp passed over, names
# given as plain paths, the outputs in the current directory; /r walks a
# listed path one directory at a time and follows no link.
source "$FIX/yenc.sh"
MB="python3 $FIX/mbox.py"
mkdir ../o ../e ../a
payload 25000 ../o/pic.bin
cp ../o/pic.bin ../e/ && (cd ../e && uuenview -u -200 -o pic.bin >/dev/null 2>&1 && rm pic.bin)
payload 3000 ../o/y.bin
uuy ../o/y.bin 0 ../e
for k in 1 2 3; do (cd ../a && art pic.$k "pic.bin ($k/3)" < ../e/pic.00$k); done
(cd ../a && art y.1 '"y.bin" yEnc (1/1)' < ../e/y.001)
tree() { echo "--- tree"; LC_ALL=C find . -mindepth 1 | LC_ALL=C sort; }

row "a spool tree: the parts in three directories, decoded here, deleted at Y"
mkdir -p news/comp/binaries news/alt
cp ../a/pic.2 news/comp/binaries/12345
cp ../a/pic.1 news/alt/7
cp ../a/pic.3 news/comp/99
printf 'ny' | z /s '*'
verdict ../o/pic.bin pic.bin
tree

fresh
row "without /s only the current directory is read"
mkdir sub; cp ../a/y.1 sub/1
printf 'n' | z '*'
tree

fresh
if posix_row "hidden directories and links to directories are passed over; the pattern applies at every level" "ln -s"; then
mkdir -p spool/a .hidden real
cp ../a/pic.1 spool/a/p.1; cp ../a/pic.2 spool/a/p.2; cp ../a/pic.3 spool/p.3
cp ../a/pic.3 .hidden/p.3; cp ../a/pic.3 real/p.3; mv real ../real; ln -s ../real linked; ln -s spool again
cp ../a/y.1 spool/a/y.txt
printf 'ny' | z /s 'p.*'
verdict ../o/pic.bin pic.bin
tree
fi

fresh
if posix_row "a maildir with a Maildir++ folder and an mbox below: tmp is passed over, the mbox kept" "maildir names hold a colon"; then
mkdir -p Mail/cur Mail/new Mail/tmp Mail/.Sent/cur Mail/.Sent/new Mail/.Sent/tmp
cp ../a/pic.1 'Mail/cur/1700000000.1.host:2,S'
cp ../a/pic.2 Mail/new/1700000001.2.host
cp ../a/pic.3 Mail/tmp/1700000002.3.host
$MB Mail/.Sent/cur/box ../a/pic.3 ../a/y.1
printf 'ny' | z /s '*'
verdict ../o/pic.bin pic.bin
verdict ../o/y.bin y.bin
tree
fi

fresh
row "/s with /o is refused"
z /s /o a b </dev/null

fresh
if posix_row "the OK list names plain paths; /r deletes nothing through a directory swapped for a link" "ln -s"; then
mkdir -p d/one d/two
cp ../a/pic.1 d/one/1; cp ../a/pic.2 d/two/2; cp ../a/pic.3 d/3
printf 'nl' | z /s '*' >/dev/null
show zorv_ok.log
mv d/two ../two; ln -s ../../two d/two
z /r </dev/null
tree
ls ../two
fi

fresh
row "/r on an edited list: a path that climbs out is passed over"
mkdir sub; echo keep > ../outside; echo x > sub/x
printf '%s\n' sub/../../outside ./sub/x sub//x /sub/x > zorv_ok.log
z /r </dev/null
tree; cat ../outside
