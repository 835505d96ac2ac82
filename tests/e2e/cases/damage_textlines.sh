# An all-caps text line that begins with "M" right after a part's data (no
# empty line between) is text when it is well short of a full line and more
# lines that are no data follow it in the same article, and the posting
# writes 0 as a backquote (as GNU uuencode does): the posting decodes and is
# deleted.  A line that ends its article (a part cut inside its last line
# too), one close to full length, or one in a posting that writes 0 as a
# blank (a transport may have stripped its trailing blanks) stays damage.
command -v uuencode >/dev/null || { echo "needs uuencode (sharutils)" >&2; exit 77; }
py=/usr/bin/python3
[ -x $py ] || py=$(command -v python3) || { echo "needs python3" >&2; exit 77; }
mkdir -p ../ref
$py -c 'import random,sys; random.seed(5); sys.stdout.buffer.write(random.randbytes(9000))' > ../ref/pic.bin
(cd ../ref && uuencode pic.bin pic.bin > pic.uue)
# post UUE AFTER1 [AFTER2]: the encoded file in two parts (GNU uuencode's
# lines 1-100 and the rest), AFTER1 printed right after the first part's
# data, AFTER2 after the second part's end line.
post() {
  { sed -n 1,100p "$1"; printf '%b' "$2"; } | art p1 'pic.bin (1/2)'
  { sed -n '101,$p' "$1"; printf '%b' "${3:-}"; } | art p2 'pic.bin (2/2)'
}

row "the clean posting: decoded, deleted"
post ../ref/pic.uue '\n-- \nposter\n'
printf '' | z /d '*'; files; same pic.bin pic.bin

row "MORE IN PART 2 right after the first part's data, a signature after it, MERRY CHRISTMAS! after the end line: text, decoded, deleted"
fresh; post ../ref/pic.uue 'MORE IN PART 2\n\n-- \nposter\n' 'MERRY CHRISTMAS!\n'
tail -5 p1
printf '' | z /d '*'; files; same pic.bin pic.bin

row "MERRY CHRISTMAS! and MIKE, then a note without an empty line before it"
fresh; post ../ref/pic.uue 'MERRY CHRISTMAS!\nMIKE\nmore tomorrow\n'
printf '' | z /d '*'; files; same pic.bin pic.bin

row "MIKE as the last line of the first part, nothing after it: damage as before, kept"
fresh; post ../ref/pic.uue 'MIKE\n'
printf '' | z /d '*'; files

row "the first part cut inside its last data line (41 characters left), nothing after it: damage, kept"
fresh
{ sed -n 1,99p ../ref/pic.uue; sed -n 100p ../ref/pic.uue | head -c 41; } | art p1 'pic.bin (1/2)'
sed -n '101,$p' ../ref/pic.uue | art p2 'pic.bin (2/2)'
printf '' | z /d '*'; files

row "a line close to full length (55 characters) before the signature: damage, kept"
fresh; post ../ref/pic.uue 'MORE OF THIS POSTING FOLLOWS IN THE SECOND PART, STAY T\n\n-- \nposter\n'
printf '' | z /d '*'; files

row "a posting that writes 0 as a blank: its trailing blanks may have been stripped, so MORE IN PART 2 stays damage, kept"
fresh; tr '`' ' ' < ../ref/pic.uue > ../ref/blank.uue
post ../ref/blank.uue 'MORE IN PART 2\n\n-- \nposter\n'
printf '' | z /d '*'; files
