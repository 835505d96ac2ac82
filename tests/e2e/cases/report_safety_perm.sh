# The OK list and the deletion where the user may not do everything, run
# as the unprivileged user nobody: an OK list of another user that cannot
# be replaced, a read-only one that can, and parts that cannot be deleted.
# Nothing is deleted that the run's own list does not name, and every part
# that stays although it was to go is reported, with status 3.
need_nobody
source "$FIX/decode/uu.sh"
post() {
  { printf 'begin 644 pic.gif\n'; line pic 1; line pic 2; line pic 3; } | art q.1 'pic.gif (1/2)'
  { line pic 4; line pic 5; line pic 6; printf '`\nend\n'; } | art q.2 'pic.gif (2/2)'
}
nobody() { as_nobody "$ZORV" "$@"; echo "[exit $?]"; }
# victim: an unrelated file, and an OK list naming it.
victim() { echo "precious" > victim.doc; printf 'victim.doc\n' > zorv_ok.log; chmod 444 zorv_ok.log; }

row "a shared sticky directory, another user's read-only zorv_ok.log naming an unrelated file: it can be neither emptied nor replaced, the run stops before decoding, nothing touched"
chmod 1777 .; victim; as_nobody bash -c "source '$E2E_LIB'; source '$FIX/decode/uu.sh'; $(declare -f post); post"
printf 'n' | nobody /d '*'
files; show zorv_ok.log

row "the user's own read-only zorv_ok.log naming an unrelated file: it cannot be emptied, an empty list replaces it without a word, the new list that, only the parts go"
fresh; chmod 777 .; as_nobody bash -c "source '$E2E_LIB'; source '$FIX/decode/uu.sh'; $(declare -f post victim); post; victim"
printf 'nl' | nobody '*'
files; show zorv_ok.log
nobody /r </dev/null; files

row "a read-only directory, /r: each part that stays is reported, and the list"
fresh; chmod 755 .; echo one > p.1; echo two > p.2; printf 'p.1\np.2\n' > zorv_ok.log; chmod 555 .
nobody /r </dev/null
chmod 755 .; files

row "the directory made read-only while the run waits at the closing question, answer y: the list cannot take its name, nothing deleted"
fresh; chmod 777 .; as_nobody bash -c "source '$E2E_LIB'; source '$FIX/decode/uu.sh'; $(declare -f post); post"
mkfifo "$SCRATCH/keys"; chmod 666 "$SCRATCH/keys"
as_nobody "$ZORV" '*' <"$SCRATCH/keys" >"$SCRATCH/first" 2>&1 &
pid=$!
exec 3>"$SCRATCH/keys"
printf 'n' >&3
waitfor 'Delete Suspected'
chmod 555 .; printf 'y' >&3; exec 3>&-
wait $pid; st=$?; cat "$SCRATCH/first"; echo "[exit $st]"
chmod 777 .; files

row "parts of another user in a sticky directory, /d: decoded, each part reported"
fresh; chmod 1777 .; post
printf 'n' | nobody /d '*'
files

row "parts of another user in a sticky directory, answer y: decoded, each part reported"
fresh; chmod 1777 .; post
printf 'ny' | nobody '*'
files
chmod 755 .
