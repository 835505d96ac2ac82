# MIME mail: attachments in base64 and quoted-printable, written by
# Python's email package, decoded byte for byte as Python itself reads
# them back, named from filename= (or name=) through the 8.3 rule and its
# question.  Then damaged and hostile mail: a clear line, the output kept
# as damaged (status 4, its part kept), nothing written outside the
# current directory.
py=/usr/bin/python3
[ -x $py ] || py=$(command -v python3) || { echo "needs python3" >&2; exit 77; }
M="$FIX/mime/mail.py"
mkdir -p ../ref
source "$FIX/decode/uu.sh"
# same FILE REF: whether a decoded file holds the bytes the mail carried.
same() {
  if cmp -s -- "$1" "../ref/$2"; then echo "$1: same as sent"
  elif [ -e "$1" ]; then echo "$1: DIFFERS from what was sent ($(stat -c %s -- "$1") bytes)"
  else echo "$1: MISSING"; fi
}
mail() { $py "$M" "$1" "$2" ../ref; }

row "one base64 attachment beside the text part"
mail one m.1; z /o m.1 m.1 </dev/null; files; same photo.jpg photo.jpg

row "two attachments"
fresh; mail two m.1; z /o m.1 m.1 </dev/null; files; same first.bin first.bin; same second.dat second.dat

row "nested multiparts: a picture in multipart/related inside multipart/alternative, a file beside them"
fresh; mail nested m.1; z /o m.1 m.1 </dev/null; files; same pic.png pic.png; same doc.pdf doc.pdf

row "an RFC 2231 name in two UTF-8 pieces: the 8.3 form and its question (k)"
fresh; mail rfc2231 m.1; printf 'k' | z /8 /l /o m.1 m.1; files; show zorv.log; same __beltig.txt rfc2231.ref

row "the same name without /8: kept as it stands, no question"
fresh; mail rfc2231 m.1; z /o m.1 m.1 </dev/null; files; same "$(printf '\303\234bersicht der Ergebnisse f\303\274r das Jahr 2024 \342\200\223 endg\303\274ltig.txt')" rfc2231.ref

row "a name in RFC 2047 words (UTF-8 and Latin-1) in a quoted filename"
fresh; mail rfc2047 m.1; z /o m.1 m.1 </dev/null; files; same "$(printf 'r\303\251sum\303\251.doc')" rfc2047.ref

row "a quoted-printable text attachment: soft line breaks, escapes, tabs at the line ends"
fresh; mail qp m.1; z /o m.1 m.1 </dev/null; files; same notes.txt notes.txt

row "a message whose whole body is the attachment"
fresh; mail single m.1; z /o m.1 m.1 </dev/null; files; same body.bin body.bin

row "a list run: the mail (its Subject numbered) among a uu posting, all decoded, every part deleted at y"
fresh; mail two m.1
perl -pi -e 's/^Subject: two files$/Subject: two files (1\/1)/' m.1
{ printf 'begin 644 pic.gif\n'; line pic 1; line pic 2; line pic 3; } | art q.1 'pic.gif (1/2)'
{ line pic 4; line pic 5; line pic 6; printf '`\nend\n'; } | art q.2 'pic.gif (2/2)'
printf 'yy' | z '*'; files; same first.bin first.bin; same second.dat second.dat

# Damage, made by hand from a good mail.
row "base64 with stray characters: decoded, told as damaged, status 4, its part kept"
fresh; mail one m.1
perl -pi -e 's/^Subject: one file$/Subject: photo.jpg (1\/1)/; s/^([A-Za-z0-9+\/]{20})([A-Za-z0-9+\/]{56})$/$1!.$2/ if $. == 30' m.1
printf 'yy' | z '*'; files; same photo.jpg photo.jpg

row "base64 with a line cut short by three characters: the last group no longer fits its padding"
fresh; mail one m.1
perl -pi -e 's/^([A-Za-z0-9+\/]{73})[A-Za-z0-9+\/]{3}$/$1/ if $. == 31' m.1
z /o m.1 m.1 </dev/null; files

row "a boundary that never comes: the mail cut before its last boundary"
fresh; mail two m.1
perl -0pi -e 's/\n--=_two_0--\n$/\n/' m.1
z /o m.1 m.1 </dev/null; files; same first.bin first.bin; same second.dat second.dat

row "hostile names: a path, a name that is all dots, an unknown character set"
fresh
for param in 'filename="../../outside.bin"' 'filename="..."' "filename*=x-unknown''%C1%C2.bin"; do
  printf 'Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\nContent-Disposition: attachment; %s\n\nSGVsbG8K\n--b--\n' "$param" > h.1
  printf 'k' | z /8 /o h.1 h.1
done
files; ls .. | grep -c outside

if posix_row "the same hostile names without /8: the path dropped, the dots made safe" "a name may not end in a dot on Windows"; then
fresh
for param in 'filename="../../outside.bin"' 'filename="..."' "filename*=x-unknown''%C1%C2.bin"; do
  printf 'Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\nContent-Disposition: attachment; %s\n\nSGVsbG8K\n--b--\n' "$param" > h.1
  printf 'k' | z /o h.1 h.1
done
files; ls .. | grep -c outside
fi

row "a header line of 100 KiB and 2,000 folded lines of one field: the attachment still found"
fresh
{ printf 'Subject: %s\n' "$(head -c 102400 /dev/zero | tr '\0' x)"
  printf 'X-Long: start\n'; for k in $(seq 2000); do printf ' folded line %d\n' $k; done
  printf 'Content-Type: application/octet-stream; name="long.bin"\nContent-Transfer-Encoding: base64\n\nSGVsbG8K\n'; } > l.1
z /o l.1 l.1 </dev/null; files; cat long.bin

row "an x-uuencode attachment (its begin line names it) and a quoted-printable one with a damaged escape"
fresh
{ printf 'Subject: two\nContent-Type: multipart/mixed; boundary=b\n\n--b\n'
  printf 'Content-Type: application/octet-stream; name="pic.gif"\nContent-Transfer-Encoding: x-uuencode\n\n'
  printf 'begin 644 pic.gif\n'; data pic; printf '`\nend\n--b\n'
  printf 'Content-Type: text/plain; name="t.txt"\nContent-Transfer-Encoding: quoted-printable\n\n'
  printf 'caf=C3=A9 =ZZ\n--b--\n'; } > m.1
z /o m.1 m.1 </dev/null; files; cmp -s pic.gif "$FIX/decode/pic.bin" && echo "pic.gif: same as sent"; cat t.txt; echo
