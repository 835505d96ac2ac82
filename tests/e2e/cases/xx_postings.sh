# xxencoded postings as uuenview -x writes them: a begin line, data lines
# in the xx alphabet ("h" for a full line of 45 bytes), "+" and the end
# line.  Multi-part postings are ordered by their subjects and joined as uu
# postings are; the output is named, asked about and proven as for uu.
command -v uuenview >/dev/null || { echo "needs uuenview (uudeview)" >&2; exit 77; }
py=/usr/bin/python3
[ -x $py ] || py=$(command -v python3) || { echo "needs python3" >&2; exit 77; }
mkdir -p ../ref
# post NAME SIZE LINES: the payload xxencoded by uuenview in parts of LINES
# lines, each part an article "NAME (k/n)" named by its part (art.1, ...).
post() {
  payload "$2" "../ref/$1"
  rm -rf ../enc && mkdir ../enc && cp "../ref/$1" ../enc/
  (cd ../enc && uuenview -x -"$3" -od . "$1" >/dev/null 2>&1)
  local parts=(../enc/*.[0-9][0-9][0-9]) n k=0
  [ ${#parts[@]} -gt 0 ] || parts=(../enc/*.xxe)
  n=${#parts[@]}
  for f in "${parts[@]}"; do k=$((k + 1)); art "art.$k" "$1 ($k/$n)" < "$f"; done
}

row "two parts, decoded in the order of their subjects, the parts deleted at y"
post two.bin 13500 200
mv art.1 zz.1; mv art.2 aa.2
ls
printf 'yy' | z '*'; files; same two.bin two.bin

row "four parts"
fresh; post four.bin 31500 200
printf 'yy' | z /l '*'; files; show zorv.log; same four.bin four.bin

row "one article: a short file (its only line a short one), and an empty one"
fresh; printf 'Hi!\n' > ../ref/hi.txt; : > ../ref/empty.txt
(cd ../ref && uuenview -x hi.txt; uuenview -x empty.txt) | art x 'two small files'
cat x; z /o x x </dev/null; files; same hi.txt hi.txt; same empty.txt empty.txt

row "a long name: the 8.3 form and its question, as for uu (c and a new name)"
fresh; payload 100 ../ref/averylongname.data
(cd ../ref && uuenview -x averylongname.data) | art x 'long name'
printf 'cnew.bin\n' | z /8 /o x x; files; same new.bin averylongname.data

row "the long name without /8: kept as it stands, no question"
z /o x x </dev/null; files; same averylongname.data averylongname.data

row "a uu posting with text lines after its begin line, one of them beginning with h: it stays uu"
fresh; payload 90 ../ref/u.bin
{ printf 'begin 644 u.bin\nhere it is, have fun\nhhhhhhhh\n'; (cd ../ref && uuencode u.bin u.bin) | sed 1d; } > x
z /o x x </dev/null; files; same u.bin u.bin
