# Naming the output file: the C/K question about a shortened name, the O/R
# question about an existing one (try numbers, log texts), keys typed ahead,
# input that ends at a question, and symbolic links of the output name.
source "$FIX/decode/uu.sh"
article() { { printf 'begin 644 %s\n' "$1"; data pic; printf '`\nend\n'; } > x; }

row "a shortened name kept (k)"
article verylongname.jpeg
printf 'k' | z /l /o x x
files; show zorv.log

row "a shortened name changed (c) to a typed name that exists, then overwritten; keys typed ahead"
fresh
article verylongname.jpeg
echo old > new.dat
printf 'cnew.dat\no' | z /l /o x x
files; show zorv.log; same new.dat pic

row "input ends at the C/K question: the shortened name is kept"
fresh
article verylongname.jpeg
z /o x x </dev/null
files

row "refused keys are passed over at both questions"
fresh
article verylongname.jpeg
echo old > veryname.jpe
printf 'x\003KqO' | z /o x x
same veryname.jpe pic

row "an existing name, renamed twice to names that exist too, then overwritten"
fresh
article pic.gif
for f in pic.gif a.dat b.dat; do echo "old $f" > $f; done
printf 'ra.dat rb.dat\no' | z /l /o x x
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
