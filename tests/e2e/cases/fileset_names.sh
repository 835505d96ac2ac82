# A pattern run takes every file that the pattern matches, whatever bytes
# its name holds and whatever it begins with; only names beginning with "."
# stay out.  The bounds of the walk belong to the range run alone.
# Each article here has the same subject and date, so the sort leaves them
# in the order of the listing and the report of suspects shows that order.
source "$FIX/decode/uu.sh"
same() { for f in "$@"; do art "$f" "same" </dev/null; done; }
post() { { printf 'begin 644 %s\n' "$2"; data b45; printf '`\nend\n'; } | art "$1" "$2 (1/1)"; }

row "names beginning with a blank, with tildes, one ending in ~: every one listed, none taken for the end"
same ' blank.01' '~~~~~~~~~' 'readme.~~~' zebra.01 .hidden.01 '~~~~~~~~.~~~'
z '*' <<<n
z '*.*' <<<n

if posix_row "names beginning with a tab, UTF-8 and Latin-1 letters, CJK: every one listed, sorted by byte" "names that wine maps"; then
fresh
same "$(printf '\ttab.01')" "$(printf '\303\274ber.01')" "$(printf '\374ber.02')" "$(printf '\346\227\245\346\234\254.01')" \
  "$(printf '\303\226lbild.txt')" zebra.01
z '*' <<<n
z '*.01' <<<n
fi

if posix_row "über.01 and zebra.01: both decoded, both in the log's sorted list" "names that wine maps"; then
fresh
post "$(printf '\303\274ber.01')" u.bin; post zebra.01 z.bin
printf 'nn' | z /l '*'
show zorv.log
files
fi

row "zorv * (the shell's names) lists them as '*' does"
fresh
same ' blank.01' '~~~~~~~~~' 'readme.~~~' zebra.01
z * <<<n

row "the range run keeps its bounds, in byte order: from a to z"
fresh
same ' blank.01' '~~~~~~~~~' 'readme.~~~' zebra.01 a.01 zz.01
z /o a z <<<n

row "the range run's list ends with its names too: a file named ~~~~~~~~.~~~ and the last name are walked, the log never"
fresh
same a.01 '~~~~~~~~.~~~' '~~~~~~~~~' zorv.log
z /o a '~~~~~~~~~~' <<<n
