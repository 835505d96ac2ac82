# The Windows build alone: names that Windows keeps for its devices, as
# begin-line names, typed names, articles and OK-list entries, are never
# opened, created or deleted (an output is offered a safe name instead); a ":" in a typed name (an alternate data
# stream) makes it no name of this directory; the log and the OK list are
# Windows text files (CR LF), and "/r" reads an OK list with either line
# end.
need_windows
source "$FIX/decode/uu.sh"
enc() { printf 'begin 644 %s\n' "$1"; data b45; printf '`\nend\n\n'; }
post() { { printf 'begin 644 %s\n' "$2"; data "$3"; printf '`\nend\n'; } | art "$1" "$2 (1/1)"; }

row "begin-line names: paths, a drive, device names in any case and with an extension (safe names offered), 300 characters, control characters, bytes above 127"
mkdir -p up/down; cd up/down
{ enc ../../x; enc /etc/x; enc 'C:\x'; enc con; enc NUL.txt; enc Aux; enc com1; enc LPT9.bin; enc 'prn .gif'
  enc "$(head -c 300 /dev/zero | tr '\0' n)"
  enc "$(printf '\033[2J\001\tred.gif')"; enc "$(printf '\351t\351.gif')"; enc "$(printf '\377\376')"; } > x
printf 'kkkkkkkkkk' | z /8 /l /o x x
files; show zorv.log
for f in ____._x _etc_x C__x nnnnnnnn __2J_red.gif _t_.gif __; do same "$f" b45; done
cd ../..; find . | LC_ALL=C sort | grep -v '^./up/down/'

row "device names, a name with a colon and one ending in a dot typed at the rename and the shortened-name questions: a safe name offered for each"
fresh
{ enc verylongname.jpeg; enc pic.gif; enc pic.gif; enc pic.gif; enc pic.gif; } > x
echo "old pic" > pic.gif
printf 'ccon.txt\nkrnul\nkrx:y.bin\nkrlpt1\nkrend.\nk' | z /8 /o x x
files; ls -a | grep -c ':' || true

# Without /8 a name is kept when Windows holds it safely: its path dropped
# ("\" and ":" are path characters here), made safe and asked about when
# it is a device name, holds one of <>"|?* or ends in a dot, or is longer
# than 255 UTF-16 units.
row "without /8: paths with backslashes and drives dropped, device names, reserved characters, trailing dots, 300 characters cut to 255"
fresh
{ enc '..\..\a'; enc 'C:\dir\b'; enc 'D:c'; enc con; enc NUL.txt; enc 'prn .gif'; enc 'a<b>c|d?e*f"g.txt'; enc 'name.'
  enc 'dots...'; enc "$(head -c 300 /dev/zero | tr '\0' n).bin"; enc "$(head -c 251 /dev/zero | tr '\0' m).bin"
  enc 'my file.txt'; enc "$(printf '\303\251t\303\251.gif')"; } > x
printf 'kkkkkkk' | z /l /o x x
files; show zorv.log

row "without /8: typed names: a reserved character and a trailing dot asked about again, a stream name cannot be created"
fresh
enc .profile > x
printf 'ca|b.txt\nc x:y.bin\ncend.\nk' | z /o x x
files; ls -a | grep -c ':' || true

row "a begin line naming con.txt among good postings, /d: con_.txt offered and kept, every posting decoded, its parts deleted"
fresh
post a.01 con.txt pic; post b.01 b90.bin b90; post c.01 b45.bin b45
printf 'nk' | z /d '*.*'
files; same con_.txt pic

row "device names as the article of a one-file run, and in an OK list: never opened, never deleted"
fresh
echo "a part" > a.01
z /o nul nul </dev/null
z /o CON.txt CON.txt </dev/null
printf 'con\nNUL.txt\naux\na.01\n' > zorv_ok.log
z /r
files

row "the log and the OK list written with CR LF, read back by /r"
fresh
post a.01 pic.gif pic; post b.01 b90.bin b90; echo "not a part" > c.01
printf 'nl' | z /l '*.*'
rawshow zorv.log; rawshow zorv_ok.log
rm -f pic.gif b90.bin zorv.log
z /r
files

row "/r with the OK list of a POSIX build (LF) and of a Windows build (CR LF)"
fresh
echo one > a.01; echo two > b.01; echo three > c.01; printf 'a.01\nb.01\n' > zorv_ok.log
z /r
files
echo one > a.01; echo two > b.01; printf 'a.01\r\nb.01\r\n' > zorv_ok.log
z /r
files

row "subjects with ESC, BEL and ENQ through a pipe: the console keeps every byte, as the log does"
fresh
printf 'From: poster@example.org\nSubject: pic \033]0;owned\007 \033[6n\005 now\nDate: Mon\n\n' > n.01
printf 'begin 644 a.bin\n#86)C\n`\nend\n' >> n.01
printf y | z /l '*.*' | cat -v
grep -c "$(printf '\033]0;owned\007')" zorv.log

row "one run at a time: the lock is the file .zorv.lock while the first run waits, gone after it"
fresh
{ printf 'begin 644 b45.bin\n'; data b45; printf '`\nend\n'; } | art ok.1 'b45.bin (1/1)'
mkfifo "$SCRATCH/keys"
"$ZORV" '*' <"$SCRATCH/keys" >"$SCRATCH/first" 2>&1 &
first=$!
exec 3>"$SCRATCH/keys"
waitfor 'Decoded those'
printf 'ny' | z /d '*'
z /r </dev/null
files
printf 'ny' >&3; exec 3>&-
wait "$first"; echo "[first run: exit $?]"
files

row "the console itself, without the runner's folding: CR LF for each line feed, the progress lines' lone CR kept"
fresh
{ printf 'begin 644 b45.bin\n'; data b45; printf '`\nend\n'; } > x
"$(dirname "$E2E_LIB")/../wine/run.sh" "$ZORV_EXE" /o x x </dev/null | perl -pe 's/\r/^M/g; s/^Zorv Ver.*\n/\@BANNER\@\n/; s/^    The .*\n//'

row "hidden and system files are no input files: neither listed by a pattern nor by a range"
fresh
post a.01 pic.gif pic; post b.01 b90.bin b90; echo "desktop" > desktop.ini; echo "secret" > c.01
"$(dirname "$E2E_LIB")/../wine/run.sh" attrib +s desktop.ini >/dev/null
"$(dirname "$E2E_LIB")/../wine/run.sh" attrib +h b.01 >/dev/null
printf 'nn' | z '*'
rm pic.gif
printf 'nn' | z /o a z
files

# The POSIX build beside it, from the default build of the same tree.
posix=$(dirname "$ZORV_EXE")/../default/zorv
zp() { "$posix" "$@"; echo "[exit $?]"; }
row "the two builds in one directory: neither starts while the other waits at its question"
fresh
# A first run that wine started late, or that ended early, must not end the
# case with a write to a pipe that nobody reads: that row then differs.
trap '' PIPE
if [ -x "$posix" ]; then
  { printf 'begin 644 b45.bin\n'; data b45; printf '`\nend\n'; } | art ok.1 'b45.bin (1/1)'
  for first in windows posix; do
    echo "-- the $first build waits"
    rm -f "$SCRATCH/keys"; mkfifo "$SCRATCH/keys"
    if [ $first = windows ]; then
      "$ZORV" '*' <"$SCRATCH/keys" >"$SCRATCH/first" 2>&1 &
    else
      "$posix" '*' <"$SCRATCH/keys" >"$SCRATCH/first" 2>&1 &
    fi
    pid=$!
    exec 3>"$SCRATCH/keys"
    waitfor 'Decoded those'
    if [ $first = windows ]; then printf 'ny' | zp /d '*'; zp /r </dev/null
    else printf 'ny' | z /d '*'; z /r </dev/null; fi | grep -v '^Zorv Ver\|^    The'
    files
    printf 'nn' >&3; exec 3>&-
    wait "$pid"; echo "[first run: exit $?]"
    rm -f "$SCRATCH/keys" b45.bin
    files
  done
else
  echo "no POSIX build at $posix"
fi

row "patterns ignore letter case as Windows does, for every letter: ARTÍCULO*.TXT finds artículo1.txt"
fresh
post "$(printf 'art\303\255culo1.txt')" pic.gif pic; echo "other" > other.txt
printf 'nn' | z "$(printf 'ART\303\215CULO*.TXT')"
files

row "names with a drive are names with a directory: refused before anything is touched"
fresh
echo "a part" > x
z 'C:x' </dev/null
z 'C:*.*' </dev/null
z /o 'c:x' 'c:x' </dev/null
z /o x 'C:x' </dev/null
files

row "a read-only zorv_ok.log naming an unrelated file: replaced by an empty list without a word, the file it named stays"
fresh
post a.01 pic.gif pic; echo "precious" > victim.doc; printf 'victim.doc\r\n' > zorv_ok.log
"$(dirname "$E2E_LIB")/../wine/run.sh" attrib +r zorv_ok.log >/dev/null
printf 'nl' | z '*.01'
files; rawshow zorv_ok.log

row "the short name of the OK list's scratch file (_ZOR~I3L.NEW under wine) typed at the overwrite question: refused by what it opens, another name offered; the list stays the run's own"
fresh
{ printf 'begin 644 pic.gif\n'; data pic; printf '`\nend\n'; } | art a.01 'pic.gif (1/1)'
echo "an old picture" > pic.gif
printf 'nr_ZOR~I3L.NEW\nkl' | z a.01
files; rawshow zorv_ok.log

row "/r with an OK list naming Hidden and System files (a list from another build): they stay, the other part goes"
fresh
echo one > a.01; echo hidden > h.01; echo system > s.01
# attrib +X NAME, tried again until attrib shows it (a wine program may lose
# its server under load).
setattr() { local w; w="$(dirname "$E2E_LIB")/../wine/run.sh"
  for _ in 1 2 3 4 5; do "$w" attrib "+$1" "$2" >/dev/null; "$w" attrib "$2" | grep -qE "^[ARSHI ]*$1" && return; done
  echo "attrib +$1 $2 did not take"; }
setattr H h.01; setattr S s.01
printf 'h.01\ns.01\na.01\n' > zorv_ok.log
z /r
files
