# What standard input can do to a run: end at each question in turn, be
# closed (with standard output too), or bring random bytes.  Whatever comes,
# nothing is overwritten without an o, and only the parts the run itself
# listed as decoded are deleted.
# Each run of "p*" posts verylongname.jpeg (shortened, so the C/K question)
# in three parts, beside a note without a Subject line (a suspect, so the
# Y/N question), and an existing veryname.jpe (so the O/R question).
source "$FIX/decode/uu.sh"
post() {
  fresh
  { printf 'begin 644 verylongname.jpeg\n'; line pic 1; line pic 2; } | art p.3 'verylongname.jpeg (1/3)'
  { line pic 3; line pic 4; } | art p.1 'verylongname.jpeg (2/3)'
  { line pic 5; line pic 6; printf '`\nend\n'; } | art p.2 'verylongname.jpeg (3/3)'
  printf 'From: someone@example.org\n\nthanks for the picture\n' > pnote
  [ "${1:-}" = new ] || echo "an older picture" > veryname.jpe
}

# Input that ends takes n at the suspects, k at the shortened name and l at
# the closing question; at the existing file and at a name to be typed it
# stops the run: status 2, nothing overwritten, no OK list left.
for keys in '' 'n' 'nk' 'nkr' 'nkrnew.jpe\n' 'nkrnew.jpe'; do
  row "input ends after $(printf '%q' "$keys")"
  post; printf "$keys" | z /8 'p*'; files; same veryname.jpe pic; same new.jpe pic
done

if posix_row "standard input and output closed: input ends, and no console text reaches the log or the OK list" "closed standard streams"; then
post new
( "$ZORV" /8 /l 'p*' <&- >&-; echo "[exit $?]" )
files; show zorv.log; show zorv_ok.log; same veryname.jpe pic
fi

row "standard input closed, /d: the parts are decoded and deleted, the suspect kept"
post new
z /8 /d 'p*' <&-
files; same veryname.jpe pic

# Random bytes as keys: the same bytes on every run (an MD5 chain), 0 to 255.
random_keys() { for k in $(seq 1 "$1"); do printf '%s' "$k" | md5sum | cut -c1-32; done | xxd -r -p; }
for n in 2 8 64; do
  row "$((n * 16)) random bytes as keys"
  post; random_keys $n | z /8 /l 'p*'; files; same veryname.jpe pic
done
