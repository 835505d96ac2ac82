# Partial messages (message/partial) as mpack splits a file: the fragments
# carry an id, a number and (on each, here) the total; they are joined in
# number order once all have come, then read as one message, whatever order
# their files stand in.  A set with a fragment missing is reported and
# kept, and nothing is decoded from it.
command -v mpack >/dev/null || { echo "needs mpack" >&2; exit 77; }
py=/usr/bin/python3
[ -x $py ] || py=$(command -v python3) || { echo "needs python3" >&2; exit 77; }
mkdir -p ../ref
$py -c 'import random,sys; random.seed(7); sys.stdout.buffer.write(random.randbytes(9000))' > ../ref/file.bin
# fragments: mpack's split of file.bin into ../frag/part.01 ... (four of them).
rm -rf ../frag && mkdir ../frag
(cd ../frag && cp ../ref/file.bin . && mpack -s 'the file' -m 3500 -o part file.bin && rm file.bin)
# The ids and message ids mpack makes from the time and the process: fixed here.
perl -pi -e 's/<[0-9]+\.[0-9]+\@[^>]*>/<msg\@example.org>/g; s/id="[^"]*"/id="frag.1\@example.org"/' ../frag/part.*

row "four fragments in order: joined, decoded, the fragments deleted at y"
ls ../frag; head -8 ../frag/part.01
cp ../frag/part.* .
printf 'yy' | z '*'; files; same file.bin file.bin

row "the fragments without part numbers in their subjects, in files named against their order (y: decode them)"
fresh
cp ../frag/part.01 d; cp ../frag/part.02 c; cp ../frag/part.03 b; cp ../frag/part.04 a
perl -pi -e 's/^Subject: the file \(0\d\/04\)$/Subject: the file/' a b c d
printf 'yy' | z '*'; files; same file.bin file.bin

row "a fragment missing: reported, nothing decoded, the fragments kept"
fresh; cp ../frag/part.01 ../frag/part.02 ../frag/part.04 .
printf 'yy' | z '*'; files
