# yEnc postings that break the draft as real posts do, and numbers that
# cannot be used: each part placed where it can be, a part whose numbers
# cannot be used refused with one line, never a write beyond a file's size;
# the names through the same 8.3 rule and questions as a begin line's.
# Three parts of 1000 bytes stand in one file here (several parts to a
# file), decoded by the one-file run.
source "$FIX/yenc.sh"
mkdir ../o ../e
payload 3000 ../o/f.bin
$YPY ../o/f.bin f.bin 1000 ../e/f --total

# post EDIT: the three parts in one article, text between them, the Perl
# expression EDIT applied to its lines.
post() {
  { printf 'Subject: f.bin\n\nHere it is:\n'; cat ../e/f.1; printf -- '-- \nsig\n'; cat ../e/f.2 ../e/f.3; } |
    perl -pe "$1" > post
}

row "=ypart on the =ybegin line; line= that lies"
post 's/^(=ybegin .*)\n$/$1 /; s/line=128/line=64/'
head -c 120 post | sed -n 4p
z /o post post </dev/null
verdict ../o/f.bin f.bin

fresh
row "a lone escape at a line's end: its character begins the next line"
post ''
perl -0pi -e 's/(\n[^=\n][^\n]{60,}?)=([^\n])([^\n]*\n)/$1=\n$2$3/' post
echo "lines ending in a lone \"=\": $(LC_ALL=C grep -ac '[^=]=$' post)"
z /o post post </dev/null
verdict ../o/f.bin f.bin

fresh
row "no =yend for part 2, and end=0 for part 3"
post 's/^=yend size=1000 part=2 .*\n//; s/^(=ypart begin=2001) end=3000/$1 end=0/'
z /o post post </dev/null
ranges ../o/f.bin f.bin 1-1000 1001-2000 2001-3000

fresh
row "numbers that cannot be used: begin after end, end beyond size, part beyond total"
post 's/begin=1 end=1000/begin=1000 end=1/; s/begin=1001 end=2000/begin=1001 end=3001/; s/part=3 total=3/part=4 total=3/'
z /o post post </dev/null
ls -l f.bin | awk '{print $5, $NF}'

fresh
row "a size over 2^40, and a part longer than its range"
post 's/^(=ybegin part=1 .*)size=3000/$1size=1099511627777/; s/begin=1001 end=2000/begin=1001 end=1900/'
z /o post post </dev/null
ranges ../o/f.bin f.bin 1001-1900 1901-2000 2001-3000

fresh
row "name (null), and no name: a made-up name, asked about"
post 's/name=f.bin/name=(null)/'
printf 'k' | z /o post post
verdict ../o/f.bin yenc.bin
rm yenc.bin
post 's/ name=f.bin/ name=/'
printf 'cmine.bin\n' | z /o post post
verdict ../o/f.bin mine.bin

fresh
# named NAME: the post with that name= decoded, its naming and check shown.
DOS=
named() {
  post "s/name=f.bin/name=$(printf '%s' "$1" | sed 's/[\\/]/\\&/g')/"
  printf 'k' | z $DOS /o post post | grep -a 'ReNamed\|yEnc'
  rm post
}
DOS=/8
row "hostile names"
for n in '../x' 'C:\x' 'a very long name with blanks (1).bin'; do named "$n"; done
files
DOS=
if posix_row "hostile names without /8: the path dropped, a backslash replaced" "a backslash is a path there"; then
  fresh
  for n in '../x' '/etc/y' 'C:\x' 'a very long name with blanks (1).bin'; do named "$n"; done
  files
fi
if posix_row "a Windows device name" "Windows has no file of that name"; then
  fresh
  named con
  files
fi
