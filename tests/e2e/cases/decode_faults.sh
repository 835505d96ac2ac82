# Output files that cannot be created or written: each is reported once,
# its data is passed over, nothing says it was decoded, the run goes on with
# the next file, and the run ends with status 3.  A name that cannot be
# created as it stands (a directory's, an empty one) is offered another
# name first; one typed in that is too long for any file system fails.
source "$FIX/decode/uu.sh"
second() { printf 'begin 644 b90.bin\n'; data b90; printf '`\nend\n'; }
toolong=$(printf 'n%.0s' $(seq 256))

row "an existing directory of the output name: another name offered and kept, then one typed"
mkdir pic.gif
{ printf 'begin 644 pic.gif\n'; data pic; printf '`\nend\n\n'; printf 'begin 644 pic.gif\n'; data b45; printf '`\nend\n\n'; second; } > x
printf 'kcmine.gif\n' | z /l /o x x
files; show zorv.log; same pic_.gif pic; same mine.gif b45; same b90.bin b90

row "a begin line without a name: \"_\" offered"
fresh
{ printf 'begin 644\n'; data pic; printf '`\nend\n'; second; } > x
z /o x x </dev/null
files; same _ pic; same b90.bin b90

row "an output that cannot be created, given up at the next begin line"
fresh
{ printf 'begin 644 verylongname.jpeg\n'; data pic; second; } > x
printf 'c%s\n' "$toolong" | z /8 /o x x | sed "s/$toolong/(256 n)/"
files; same b90.bin b90

row "an output that cannot be created and whose end line never comes"
fresh
{ printf 'begin 644 verylongname.jpeg\n'; data pic; } > x
printf 'c%s\n' "$toolong" | z /8 /o x x | sed "s/$toolong/(256 n)/"
files

# A file-size limit of 40 KiB with SIGXFSZ ignored: the writes past it fail.
full=$(line pic 1)
row "a write that fails: the file is reported once, the next one is decoded"
fresh
{ printf 'begin 644 big.bin\n'; yes "$full" | head -n 2000; printf '`\nend\n'; second; } > x
( serverup; trap '' XFSZ; ulimit -f 40; z /l /o x x </dev/null )
files; show zorv.log; same b90.bin b90

row "a write that fails in a file whose end line never comes"
fresh
{ printf 'begin 644 big.bin\n'; yes "$full" | head -n 2000; } > x
( serverup; trap '' XFSZ; ulimit -f 40; z /o x x </dev/null )
files

# A limit of 1500 KiB: the output's first block of 1 MiB is written, the
# second fails on its way; the failure is reported when the next block is
# handed on, the file holds what fitted.
row "a write that fails past the output's first block: reported once, the next file decoded"
fresh
{ printf 'begin 644 big.bin\n'; yes "$full" | head -n 70000; printf '`\nend\n'; second; } > x
( serverup; trap '' XFSZ; ulimit -f 1500; z /l /o x x </dev/null )
files; show zorv.log; same b90.bin b90
