# Naming the output file: the C/K question about a shortened name (with /8,
# which writes 8.3 names) and about a name that is not safe here, the O/R
# question about an existing one (try numbers, log texts), keys typed ahead,
# input that ends at a question, and symbolic links of the output name.
source "$FIX/decode/uu.sh"
article() { { printf 'begin 644 %s\n' "$1"; data pic; printf '`\nend\n'; } > x; }

row "a shortened name kept (k)"
article verylongname.jpeg
printf 'k' | z /8 /l /o x x
files; show zorv.log

row "a shortened name changed (c) to a typed name that exists, then overwritten; keys typed ahead"
fresh
article verylongname.jpeg
echo old > new.dat
printf 'cnew.dat\no' | z /8 /l /o x x
files; show zorv.log; same new.dat pic

row "input ends at the C/K question: the shortened name is kept"
fresh
article verylongname.jpeg
z /8 /o x x </dev/null
files

row "refused keys are passed over at both questions"
fresh
article verylongname.jpeg
echo old > veryname.jpe
printf 'x\003KqO' | z /8 /o x x
same veryname.jpe pic

row "an existing name, renamed twice to names that exist too, then overwritten"
fresh
article pic.gif
for f in pic.gif a.dat b.dat; do echo "old $f" > $f; done
printf 'ra.dat\nrb.dat\no' | z /l /o x x
files; show zorv.log; same b.dat pic

row "an existing name, renamed to a new one"
fresh
article pic.gif
echo old > pic.gif
printf 'r other.gif\n' | z /o x x
files; same other.gif pic

row "the existing name differs in letter case only: that file is overwritten"
fresh
article pic.gif
echo old > PIC.GIF
printf 'o' | z /o x x
files; same PIC.GIF pic

row "input ends at the O/R question: the run stops and nothing is overwritten"
fresh
article pic.gif
echo old > pic.gif
z /l /o x x </dev/null
files; show pic.gif; show zorv.log

row "input ends at the new name: the run stops and nothing is overwritten"
fresh
article pic.gif
echo old > pic.gif
printf 'r' | z /o x x
files; show pic.gif

# Without /8 a name is written as it stands when it is safe here: long,
# with blanks, UTF-8, many dots, letter case kept; no question.
row "names kept as they stand: long, blanks, UTF-8, many dots, a PAR2 index"
fresh
{ for n in verylongname.jpeg 'my file.txt' "$(printf '\303\251t\303\251 \345\206\231\347\234\237.JPG')" \
    my.holiday.photos.part01.rar set.par2 "$(head -c 251 /dev/zero | tr '\0' n).bin"; do
  printf 'begin 644 %s \r\n' "$n"; data pic; printf '`\nend\n\n'; done; } > x
z /l /o x x </dev/null
files; show zorv.log

row "with /8 the same names take their 8.3 form, the name ending at its first blank"
z /8 /o x x </dev/null
files

# A name that is not safe is made safe by the least change, and asked
# about: k keeps the safe name, c takes a typed line.
unsafe() {
  row "a name that is not safe, made safe: $1"
  fresh
  article "$2"
  printf 'k' | z /o x x
  files
}
unsafe "a dot file" .profile
unsafe "a leading dash" -rf
unsafe "an option of tar" '--checkpoint-action=exec=sh x.sh'
unsafe "a right-to-left override" "$(printf 'photo\342\200\256gpj.exe')"
unsafe "a zero-width space" "$(printf 'a\342\200\213b.txt')"
unsafe "an escape sequence" "$(printf 'red\033[2J.gif')"
unsafe "a C1 control in UTF-8" "$(printf 'a\302\205b')"
unsafe "a C1 control byte (CSI) in a name that is not UTF-8" "$(printf 'a\233b')"
unsafe "300 bytes: cut to 255, the extension kept" "$(head -c 300 /dev/zero | tr '\0' n).tar.gz"

row "a name made safe, changed (c) to a typed line with blanks; an unsafe typed name is asked about again"
fresh
article .profile
printf 'c  -my file.txt  \nc my profile.txt \n' | z /l /o x x
files; show zorv.log

row "an existing long name, renamed to a typed line with blanks"
fresh
article 'my holiday photo.jpeg'
echo old > 'my holiday photo.jpeg'
printf 'rmy holiday photo (2).jpeg\n' | z /o x x
files

row "the existing name differs in letter case only, a long name with blanks: that file is overwritten"
fresh
article 'My Holiday Photo.JPEG'
echo old > 'my holiday photo.jpeg'
printf 'o' | z /o x x
files

row "two outputs of one name in one run: the second is told it was decoded earlier"
fresh
{ printf 'begin 644 Holiday Photo.jpeg\n'; data pic; printf '`\nend\n'; printf 'begin 644 holiday photo.JPEG\n'; data pic; printf '`\nend\n'; } > x
printf 'rsecond photo.jpeg\n' | z /o x x
files

# A symbolic link of the output name counts as an existing file; when it is
# overwritten the link itself is replaced and its target is never touched.
if posix_row "a link of the output name to a file outside the directory, overwritten" "ln -s"; then
fresh
echo "outside, keep me" > ../outside.txt
ln -s ../outside.txt pic.gif
article pic.gif
printf 'o' | z /o x x
files; same pic.gif pic; show ../outside.txt
fi

if posix_row "a dangling link of the output name, overwritten" "ln -s"; then
fresh
rm -f ../nowhere
ln -s ../nowhere pic.gif
article pic.gif
printf 'o' | z /o x x
files; same pic.gif pic
if [ -e ../nowhere ] || [ -L ../nowhere ]; then echo "../nowhere exists"; else echo "../nowhere was not created"; fi
fi

if posix_row "a link of the output name, renamed" "ln -s"; then
fresh
echo "outside, keep me" > ../outside.txt
ln -s ../outside.txt pic.gif
article pic.gif
printf 'rnew.gif\n' | z /o x x
files; same new.gif pic; show ../outside.txt
fi
