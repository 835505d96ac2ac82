# Permission faults, run as the unprivileged user nobody (root ignores file
# modes): a directory where nothing can be created (the OK list cannot be
# made: the run stops at once), an article that cannot be read, an existing
# output that cannot be written.  Each is reported, the run goes on, and no
# article is deleted that the run did not decode.
need_nobody
source "$FIX/decode/uu.sh"
post() {
  { printf 'begin 644 pic.gif\n'; line pic 1; line pic 2; line pic 3; } | art q.1 'pic.gif (1/2)'
  { line pic 4; line pic 5; line pic 6; printf '`\nend\n'; } | art q.2 'pic.gif (2/2)'
  { printf 'begin 644 b90.bin\n'; data b90; printf '`\nend\n'; } | art r.1 'b90.bin (1/1)'
}
nobody() { as_nobody "$ZORV" "$@"; echo "[exit $?]"; }

row "a read-only directory, a list run with /l and /d: the OK list cannot be made, the run stops before decoding, nothing touched"
post; chmod 555 .
printf 'n' | nobody /l /d '*'
chmod 777 .; files

row "an article that cannot be read, /d: a suspect that cannot be opened, kept; the rest decoded and deleted"
fresh; chmod 777 .; post; chmod 000 r.1
printf 'y' | nobody /d '*'
chmod 644 r.1; files; same pic.gif pic

row "an existing output that cannot be written, overwritten: it cannot be created, its parts kept, the other posting's deleted"
fresh; chmod 777 .; post; echo "not mine" > pic.gif; chmod 444 pic.gif
printf 'no' | nobody /d '*'
files; show pic.gif; same b90.bin b90
