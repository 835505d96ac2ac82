# The exit status is 0 only when every output written is proven whole;
# an output that is not says why in a line of its own, on the console and
# in the log.  A posting that lacks a part: declined, nothing unproven is
# written (0); answered Y, its output is written and not proven (4).
source "$FIX/decode/uu.sh"
post() { { printf 'begin 644 %s\n' "$2"; data "$3"; printf '`\nend\n'; } | art "$1" "$2 (1/1)"; }
lacking() {
  { printf 'begin 644 pic.gif\n'; line pic 1; line pic 2; } | art p.01 'pic.gif (1/3)'
  { line pic 5; line pic 6; printf '`\nend\n'; } | art p.03 'pic.gif (3/3)'
}

row "nothing decoded: 0"
echo "only text" > t.1
printf 'n' | z '*'

row "a posting lacking a part beside a whole one, the suspects declined: only proven outputs, 0"
fresh; post ok.1 b45.bin b45; lacking
printf 'nn' | z '*'; files

row "the same, the suspects answered Y: its output written, not proven, 4; the line in the log too, its parts kept"
fresh; post ok.1 b45.bin b45; lacking
printf 'yy' | z /l '*'; files; show zorv.log
