# Normal and range runs end to end: the headers decide the order of the
# parts, whatever the file names say.  Keys: the suspects question, then
# the closing question (l keeps the OK list, so that it can be shown).
source "$FIX/decode/uu.sh"
# pic1, pic2, pic3 NAME [DATE]: the three parts of the picture.
pic1() { { printf 'begin 644 pic.gif\n'; line pic 1; line pic 2; printf '\n'; } | art "$1" 'pic.gif (1/3)' "${2:-Mon, 3 Apr 95 10:00:00 GMT}"; }
pic2() { { line pic 3; line pic 4; printf '\n'; } | art "$1" 'pic.gif (2/3)' "${2:-Mon, 3 Apr 95 10:01:00 GMT}"; }
pic3() { { line pic 5; line pic 6; printf '`\nend\n\n'; } | art "$1" 'pic.gif (3/3)' "${2:-Mon, 3 Apr 95 10:02:00 GMT}"; }

row "three parts whose file names do not sort in part order: no suspects, the question still asked"
pic1 c.01; pic2 a.01; pic3 b.01
z '*.*' <<<nl; show zorv_ok.log; same pic.gif pic

row "a missing part: both parts reported; on y decoded in date order, joined without the middle"
fresh; pic1 p.01; pic3 p.03
z '*.*' <<<yl; files

row "range a.01 to a.100: only the parts in the range are read; copies outside it double nothing"
fresh; pic1 a.02; pic2 a.1; pic3 a.099; printf 'notes\n' | art a.100 'notes'
pic1 a.002; pic2 a.2; pic3 b.01
z /l /o a.01 a.100 <<<nl; show zorv_ok.log; show zorv.log; same pic.gif pic

row "range B.01 a.100: no name in the range, no start, the question still asked"
rm pic.gif zorv_ok.log
z /l /o B.01 a.100 <<<y; show zorv.log; files | grep -c pic.gif

row "an old zorv.log and zorv_ok.log in a *.* run: listed and read like any article, as the run made them"
fresh; pic1 a.01; pic2 a.02; pic3 a.03
printf 'LOG File for UUDeCoded File(s):\n\nSubject: old (1/1)\n' > zorv.log; printf 'a.01\n' > zorv_ok.log
z /l '*.*' <<<nl; show zorv_ok.log; show zorv.log

row "the same directory in a range run: both left out, the OK list's place an empty name"
printf 'LOG File for UUDeCoded File(s):\n\nSubject: old (1/1)\n' > zorv.log; printf 'a.01\n' > zorv_ok.log
rm pic.gif
z /o a.01 zz <<<nl; show zorv_ok.log; same pic.gif pic

row "a Subject line as line 26 is read, as line 27 it is not"
fresh
x_headers() { for k in $(seq "$1"); do printf 'Received: from relay%s.example.org\n' "$k"; done; }
{ x_headers 25; printf 'Subject: one.bin (1/1)\n\nbegin 644 one.bin\n'; data b45; printf '`\nend\n'; } > x.01
{ x_headers 26; printf 'Subject: two.bin (1/1)\n\nbegin 644 two.bin\n'; data b90; printf '`\nend\n'; } > x.02
z '*.*' <<<yl; show zorv_ok.log; same one.bin b45; same two.bin b90

row "a mail with CRLF line ends"
fresh; pic1 m.01; pic2 m.02; pic3 m.03
for f in m.0?; do sed -i 's/$/\r/' "$f"; done
z '*.*' <<<nl; show zorv_ok.log; same pic.gif pic
