# One run at a time in a directory: a second run, and "/r", while the first
# waits at a question, say so in one line and end with status 1 before
# touching anything.  While the first run works, zorv_ok.log is empty: its
# list has not taken the name yet.
source "$FIX/decode/uu.sh"
{ printf 'begin 644 b45.bin\n'; data b45; printf '`\nend\n'; } | art ok.1 'b45.bin (1/1)'
mkfifo "$SCRATCH/keys"
"$ZORV" '*' <"$SCRATCH/keys" >"$SCRATCH/first" 2>&1 &
first=$!
exec 3>"$SCRATCH/keys"
waitfor 'Decoded those'

if posix_row "a second run while the first waits at the question about suspects" "the Windows lock is a file of the directory"; then
printf 'ny' | z /d '*'; files
fi

if posix_row "/r while the first waits" "the Windows lock is a file of the directory"; then
z /r </dev/null; files
fi

row "the first run, answered afterwards"
printf 'ny' >&3; exec 3>&-
wait "$first"; st=$?
cat "$SCRATCH/first"; echo "[exit $st]"; files

row "after it, a run goes ahead"
printf 'n' | z 'none*'
