# A part is deleted only when the file it helps to make is proven whole and
# it is still the file that was read.  Each row is a way to lose the only
# copy that zorv must not take: two halves of different postings joined by
# their part numbers, an output written over by a later one of this run, a
# part gone while zorv waits at the first question, a part replaced while it
# waits at the closing one or before a later "/r", and one output that
# fails among good ones (only its posting's parts stay).
source "$FIX/decode/uu.sh"
# three NAME SUBJECT: pic.gif in three parts NAME1 to NAME3.
three() {
  { printf 'begin 644 pic.gif\n'; line pic 1; line pic 2; } | art "${1}1" "$2 (1/3)"
  { line pic 3; line pic 4; } | art "${1}2" "$2 (2/3)"
  { line pic 5; line pic 6; printf '`\nend\n'; } | art "${1}3" "$2 (3/3)"
}
# waiting TEXT: waits until the run in the background has printed TEXT.
waiting() { waitfor "$1"; }
# background KEYS...: runs zorv '*' in the background, its keys through a
# pipe; `answer` sends more keys, `finish` ends its input and shows it.
background() { rm -f "$SCRATCH/keys"; mkfifo "$SCRATCH/keys"
  "$ZORV" "$@" <"$SCRATCH/keys" >"$SCRATCH/first" 2>&1 & pid=$!; exec 3>"$SCRATCH/keys"; }
answer() { printf '%s' "$1" >&3; }
finish() { exec 3>&-; wait $pid; local st=$?; cat "$SCRATCH/first"; echo "[exit $st]"; }

row "a.gif (1/2) and b.gif (2/2), each the rest of a posting missing a part, stand together: decoded as one, both kept"
{ printf 'begin 644 a.gif\n'; line pic 1; line pic 2; line pic 3; } | art x1 'a.gif (1/2)'
{ line pic 4; line pic 5; line pic 6; printf '`\nend\n'; } | art x2 'b.gif (2/2)'
printf 'ny' | z /l '*'; files; show zorv.log

row "O at the question about a file this run decoded: the line before it, the first output's part kept"
fresh
{ printf 'begin 644 pic.gif\n'; data b45; printf '`\nend\n'; } | art p1 'first pic.gif (1/1)'
{ printf 'begin 644 pic.gif\n'; data pic; printf '`\nend\n'; } | art q1 'second pic.gif (1/1)'
printf 'noy' | z /l '*'; files; same pic.gif pic; show zorv.log

row "R at that question: both outputs kept their names, both parts deleted"
fresh
{ printf 'begin 644 pic.gif\n'; data b45; printf '`\nend\n'; } | art p1 'first pic.gif (1/1)'
{ printf 'begin 644 pic.gif\n'; data pic; printf '`\nend\n'; } | art q1 'second pic.gif (1/1)'
printf 'nrpic2.gif\ny' | z '*'; files; same pic.gif b45; same pic2.gif pic

row "a listed part removed while zorv waits at the question about suspects: every part kept"
fresh; three p 'pic.gif'
background '*'; waiting 'Decoded those'
rm p2; answer 'ny'; finish; files

row "parts replaced while zorv waits at the closing question, answer y: each kept and named, the other deleted"
fresh; three p 'pic.gif'
background '*'; answer 'n'; waiting 'Delete Suspected'
# p2 written over in place; p3 replaced by a copy with its size and times.
printf 'not the part\n' > p2; cp -p p3 p3.new; mv p3.new p3
answer 'y'; finish; files

row "a part rewritten in place while zorv waits at the closing question, same size, its modification time put back: kept and named, the others deleted"
fresh; three p 'pic.gif'
background '*'; answer 'n'; waiting 'Delete Suspected'
touch -r p2 "$SCRATCH/times"; sed 's/pic.gif/PIC.GIF/' p2 > "$SCRATCH/p2.new"
dd if="$SCRATCH/p2.new" of=p2 conv=notrunc status=none; touch -r "$SCRATCH/times" p2
answer 'y'; finish; files

row "a part replaced before a later /r: kept and named, the others deleted"
fresh; three p 'pic.gif'
printf 'nl' | z '*'; show zorv_ok.log
sleep 0.1; printf 'not the part\n' > p2
z /r </dev/null; files

row "among good postings, one whose output cannot be created: only its parts kept, the rest deleted or listed for /r"
fresh; three p 'pic.gif'
{ printf 'begin 644 verylongname.jpeg\n'; line pic 1; } | art f1 'long.jpeg (1/2)'
{ line pic 2; printf '`\nend\n'; } | art f2 'long.jpeg (2/2)'
{ printf 'begin 644 b45.bin\n'; data b45; printf '`\nend\n'; } | art g1 'b45.bin (1/1)'
toolong=$(printf 'n%.0s' $(seq 256))
printf 'nc%s\nl' "$toolong" | z /8 '*' | sed "s/$toolong/(256 n)/g"; files; show zorv_ok.log
z /r </dev/null; files

row "begin lines naming \".\" and \"..\": \"_\" offered, then the shortened \"_\" renamed at the overwrite question"
fresh
{ printf 'begin 644 .\n'; data b45; printf '`\nend\n\nbegin 644 ..\n'; data b90; printf '`\nend\n'; } > x
printf 'kkrdots.bin\n' | z /8 /o x x; files; same _ b45; same dots.bin b90

row "a text line beginning with end (\"endless thanks\") between data lines of the middle part: text, the output goes on, the parts deleted at y"
fresh
{ printf 'begin 644 pic.gif\n'; line pic 1; line pic 2; } | art p1 'pic.gif (1/3)'
{ line pic 3; printf 'endless thanks to all posters\n'; line pic 4; } | art p2 'pic.gif (2/3)'
{ line pic 5; line pic 6; printf '`\nend\n'; } | art p3 'pic.gif (3/3)'
printf 'ny' | z '*'; files

row "a part 0 of text alone, read with no output open: the posting's parts deleted, the text kept"
fresh
printf 'Here is pic.gif, three parts follow.\n' | art p0 'pic.gif (0/3)'
three p 'pic.gif'
printf 'ny' | z '*'; files; same pic.gif pic
