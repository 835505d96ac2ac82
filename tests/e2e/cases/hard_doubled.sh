# A uu part posted twice (reposts are common, and one copy may be
# damaged): the copy read is the one with no damaged line and the line
# count of the posting's other parts, whichever came first; one line says
# which.  When both copies are clean and give other bytes, the first is
# read, the output is not proven and every file is kept (status 4).  The
# suspect list shows the doubled part as it always did.  Each row has a
# clean posting beside it, which goes at y.
source "$FIX/yenc.sh"
command -v uuencode >/dev/null || { echo "needs uuencode (sharutils)" >&2; exit 77; }
mkdir ../o
payload 3000 ../o/pic.bin
uuencode ../o/pic.bin pic.bin > ../o/enc
payload 3000 ../o/other.bin 11
uuencode ../o/other.bin pic.bin > ../o/other
payload 300 ../o/b.bin 3
uuencode ../o/b.bin b.bin > ../o/beside
beside() { art a.1 'b.bin (1/1)' < ../o/beside; }
lines() { sed -n "$2,$3p" "$1"; }
same() { if cmp -s "$1" "$2"; then echo "$1: the original"; else echo "$1: differs ($(stat -c %s -- "$1") bytes)"; fi; }
# The encoded text (70 lines: the begin line, 67 data lines, the
# terminator, the end line) cut as posters cut it: post1 and post3 write
# parts 1 (lines 1-23) and 3 (46-70); copy NAME DATE [SOURCE] part 2
# (24-45), 22 data lines each but the last.
post1() { lines ../o/enc 1 23 | art p.1 'pic.bin (1/3)' 'Mon, 3 Apr 95 10:00:01 GMT'; }
post3() { lines ../o/enc 46 70 | art p.3 'pic.bin (3/3)' 'Mon, 3 Apr 95 10:00:09 GMT'; }
copy() { lines "${3:-../o/enc}" 24 45 | art "$1" 'pic.bin (2/3)' "$2"; }
# lose FILE: one character lost from its fifth data line.
lose() { awk '/^M/ { n++ } n == 5 && !done && /^M/ { $0 = substr($0, 1, 30) substr($0, 32); done = 1 } { print }' "$1" > ../t && mv ../t "$1"; }
# loselast FILE: the same in its last data line, a signature after it.
loselast() { awk '/^M/ { last = NR } { l[NR] = $0 } END { for (k = 1; k <= NR; k++) print (k == last ? substr(l[k], 1, 30) substr(l[k], 32) : l[k]); print "\n-- \nposter" }' "$1" > ../t && mv ../t "$1"; }

row "the clean posting: decoded, every part deleted at y"
beside; post1; copy p.2 'Mon, 3 Apr 95 10:00:02 GMT'; post3
printf 'ny' | z '*'; same pic.bin ../o/pic.bin; files

row "part 2 twice, the first copy with a damaged line: the second read, the output whole, its parts deleted at y, the damaged copy kept"
fresh; beside; post1; post3
copy p.2 'Mon, 3 Apr 95 10:00:02 GMT'; lose p.2
copy p.2r 'Mon, 3 Apr 95 10:00:03 GMT'
printf 'ny' | z /l '*'; same pic.bin ../o/pic.bin; astext zorv.log | grep -a 'Twice'; files

row "part 2 twice, the damaged copy posted later (the dates make a run of the first): the clean first copy read"
fresh; beside; post1; post3
copy p.2 'Mon, 3 Apr 95 10:00:02 GMT'
copy p.2r 'Tue, 4 Apr 95 10:00:00 GMT'; lose p.2r
printf 'ny' | z '*'; same pic.bin ../o/pic.bin; files

row "part 2 twice, the first copy cut short (fewer lines than its neighbours): the whole copy read"
fresh; beside; post1; post3
lines ../o/enc 24 39 | art p.2 'pic.bin (2/3)' 'Mon, 3 Apr 95 10:00:02 GMT'
copy p.2r 'Mon, 3 Apr 95 10:00:03 GMT'
printf 'ny' | z '*'; same pic.bin ../o/pic.bin; files

row "part 2 twice, the first copy's last data line damaged, a signature after it: the second read"
fresh; beside; post1; post3
copy p.2 'Mon, 3 Apr 95 10:00:02 GMT'; loselast p.2
copy p.2r 'Mon, 3 Apr 95 10:00:03 GMT'
printf 'ny' | z '*'; same pic.bin ../o/pic.bin; files

row "part 2 twice, both clean and the same: the first read, the parts deleted at y, the repost kept"
fresh; beside; post1; post3
copy p.2 'Mon, 3 Apr 95 10:00:02 GMT'
copy p.2r 'Mon, 3 Apr 95 10:00:03 GMT'
printf 'ny' | z '*'; same pic.bin ../o/pic.bin; files

row "part 2 twice, both clean and different: the first read, not proven, every file kept"
fresh; beside; post1; post3
copy p.2 'Mon, 3 Apr 95 10:00:02 GMT'
copy p.2r 'Mon, 3 Apr 95 10:00:03 GMT' ../o/other
printf 'ny' | z '*'; same pic.bin ../o/pic.bin; files

row "part 2 twice, the damaged copy first, y at the suspects: the clean copy read once, the damaged one read as a suspect and kept"
fresh; beside; post1; post3
copy p.2 'Mon, 3 Apr 95 10:00:02 GMT'; lose p.2
copy p.2r 'Mon, 3 Apr 95 10:00:03 GMT'
printf 'yy' | z '*'; same pic.bin ../o/pic.bin; files

row "the last part twice, the first copy without its end line: the copy with it read"
fresh; beside; post1; copy p.2 'Mon, 3 Apr 95 10:00:02 GMT'
lines ../o/enc 46 68 | art p.3 'pic.bin (3/3)' 'Mon, 3 Apr 95 10:00:09 GMT'
lines ../o/enc 46 70 | art p.3r 'pic.bin (3/3)' 'Mon, 3 Apr 95 10:00:10 GMT'
printf 'ny' | z '*'; same pic.bin ../o/pic.bin; files
