# The five articles of the ordering's worked example, with the picture's
# data in them: part 1 holds the begin line and two data lines, part 2 two
# more, part 3 the last full line, the short line, the terminator and the
# end line; a5.txt is a second copy of part 2, posted a day later.  The
# answer to the suspects question is y, then n; the closing question is
# answered l, which keeps the OK list to be shown.
source "$FIX/decode/uu.sh"
articles() {
  { printf 'begin 644 pic.gif\n'; line pic 1; line pic 2; printf '\n-- \nposter\n'; } |
    art a1.txt 'pic.gif (1/3)' 'Mon, 3 Apr 95 10:00:00 GMT'
  { printf 'More of it:\n\n'; line pic 5; line pic 6; printf '`\nend\n\n'; } |
    art a2.txt 'pic.gif (3/3)' 'Mon, 3 Apr 95 10:02:00 GMT'
  { line pic 3; line pic 4; printf '\n'; } | art a3.txt 'pic.gif (2/3)' 'Mon, 3 Apr 95 10:01:00 GMT'
  printf 'Just saying hello.\n' | art a4.txt 'hello' 'Mon, 3 Apr 95 09:00:00 GMT'
  { line pic 3; line pic 4; printf '\n'; } | art a5.txt 'pic.gif (2/3)' 'Tue, 4 Apr 95 08:00:00 GMT'
}

row "answered y: the suspects are decoded after the complete run"
articles
z /l '*.*' <<<yl
show zorv_ok.log; show zorv.log; same pic.gif pic; files

row "answered n: only the complete run"
fresh; articles
z /l '*.*' <<<nl
show zorv_ok.log; show zorv.log; same pic.gif pic
