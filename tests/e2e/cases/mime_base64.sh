# The begin-base64 form of uuencode -m: "begin-base64 MODE NAME", base64
# lines, "====".  One article, a posting in two parts (headers, text and a
# signature between them), and damage: a character lost in a middle line,
# a stray character.
for tool in uuencode; do
  command -v $tool >/dev/null || { echo "needs $tool (sharutils)" >&2; exit 77; }
done
py=/usr/bin/python3
[ -x $py ] || py=$(command -v python3) || { echo "needs python3" >&2; exit 77; }
mkdir -p ../ref
payload 5000 ../ref/data.bin
(cd ../ref && uuencode -m data.bin data.bin) > ../enc
# split K: the encoded text in two articles, cut after line K.
split() {
  { head -n "$1" ../enc; printf '\n-- \nThanks\n'; } | art p.1 'data.bin (1/2)'
  { printf 'Here is the rest:\n\n'; tail -n +"$(($1 + 1))" ../enc; } | art p.2 'data.bin (2/2)'
}

row "one article, as uuencode -m writes it"
art x 'data.bin' < ../enc
z /o x x </dev/null; files; same data.bin data.bin

row "two parts with headers, text and a signature between them: joined, the parts deleted at y"
fresh; split 50
printf 'yy' | z '*'; files; same data.bin data.bin

row "a character lost from a middle line: damaged, status 4, the parts kept"
fresh; split 50
perl -pi -e 's/^(.{30})./$1/ if $. == 30' p.1
printf 'yy' | z '*'; files

row "a stray character in a line: the bytes still right, the output damaged all the same"
fresh; art x 'data.bin' < ../enc
perl -pi -e 's/^(.{30})/$1*/ if $. == 40' x
z /o x x </dev/null; files; same data.bin data.bin

row "no end line before the next begin-base64 line: the first output given up, the second decoded"
fresh; { head -n 20 ../enc; cat ../enc; } | art x 'twice'
printf 'o' | z /o x x; files; same data.bin data.bin
