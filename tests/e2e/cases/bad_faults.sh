# Faults while a list run with /d writes: a file-size limit (SIGXFSZ
# ignored, so writes past it fail) hit by an output, by the log and by the
# OK list; an output name held by a directory; a link of the output name.
# Each is reported, the run goes on, the exit status is 3 where something
# could not be written, and no article is deleted unless every output that
# read it, and every output that took data from its posting, was written
# whole.
source "$FIX/decode/uu.sh"
full=$(line pic 1)
# small NAME PREFIX COUNT: COUNT one-part postings of 45 bytes each.
small() { for k in $(seq -w 1 "$3"); do
  { printf 'begin 644 %s%s.bin\n' "$2" "$k"; data b45; printf '`\nend\n'; } | art "$1$k" "$2$k.bin (1/1)"; done; }
# quiet: the console without the progress lines of every article.
quiet() { tr '\r' '\n' | grep -v '^Reading\|^Start to Write\|^The UUDeCoded File is\|^ *$'; }

if posix_row "an output passes the file-size limit: reported once and named, its parts kept, the other posting decoded and deleted" "ulimit"; then
{ printf 'begin 644 big.bin\n'; yes "$full" | head -n 1000; } | art a.1 'big.bin (1/2)'
{ yes "$full" | head -n 1000; printf '`\nend\n'; } | art a.2 'big.bin (2/2)'
{ printf 'begin 644 pic.gif\n'; data pic; printf '`\nend\n'; } | art b.1 'pic.gif (1/1)'
( trap '' XFSZ; ulimit -f 40; printf 'n' | z /l /d '*' )
files; show zorv.log; same pic.gif pic
fi

if posix_row "the log passes the limit: reported once, the run goes on, the parts deleted as the outputs are whole" "ulimit"; then
fresh; small p s 120
( trap '' XFSZ; ulimit -f 4; printf 'n' | z /l /d '*' ) | quiet
files | grep -v '^file s[0-9]*\.bin 45 3c643e9f$'; ls | grep -c '^s[0-9]*\.bin$'
fi

if posix_row "the OK list passes the limit: reported, the list removed, no part deleted" "ulimit"; then
fresh; small part.long.name. t 120
( trap '' XFSZ; ulimit -f 1; printf 'n' | z /d '*' ) | quiet
echo "parts left: $(ls | grep -c '^part')"; ls | grep -c '^t[0-9]*\.bin$'; ls | grep -v '^part\|^t[0-9]*\.bin$'
fi

row "an output name held by a directory: another name offered and kept, both postings decoded and deleted"
fresh; mkdir pic.gif
{ printf 'begin 644 pic.gif\n'; data pic; printf '`\nend\n'; } | art a.1 'pic.gif (1/1)'
{ printf 'begin 644 b90.bin\n'; data b90; printf '`\nend\n'; } | art b.1 'b90.bin (1/1)'
printf 'no' | z /d '*'
files; same b90.bin b90

if posix_row "a link of the output name to a file outside, overwritten: the link replaced, the parts deleted" "ln -s"; then
fresh; echo "outside, keep me" > ../outside; ln -s "$SCRATCH/outside" pic.gif
{ printf 'begin 644 pic.gif\n'; data pic; printf '`\nend\n'; } | art a.1 'pic.gif (1/1)'
printf 'no' | z /d 'a.*'
files; same pic.gif pic; show ../outside
fi

if posix_row "named pipes as an article and as the output name: nothing waits on them, another output name offered" "mkfifo"; then
fresh; mkfifo pipe pic.gif
{ printf 'begin 644 pic.gif\n'; data pic; printf '`\nend\n'; } | art a.1 'pic.gif (1/1)'
z /o pipe pipe </dev/null
printf 'no' | z /d '*'
find . -mindepth 1 -printf '%y %s %P\n' | LC_ALL=C sort
fi
