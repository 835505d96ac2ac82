# Hostile names in begin lines: whatever the name field holds, the output
# is a file of this directory with a safe 8.3 name, and nothing is made
# outside it.  One article holds every case, each a complete encoded file;
# k keeps each shortened name.  The run works two directories down, so
# that "../../x" would land in the scratch directory, where it shows.
source "$FIX/decode/uu.sh"
enc() { printf 'begin 644 %s\n' "$1"; data b45; printf '`\nend\n\n'; }

row "paths, a drive, a device name, 300 characters, control characters, bytes above 127"
mkdir -p up/down; cd up/down
{ enc ../../x; enc /etc/x; enc 'C:\x'; enc con; enc "$(head -c 300 /dev/zero | tr '\0' n)"
  enc "$(printf '\033[2J\001\tred.gif')"; enc "$(printf '\351t\351.gif')"; enc "$(printf '\377\376')"; } > x
printf 'kkkkkkkk' | z /l /o x x
files; show zorv.log
for f in ____._x _etc_x C__x con nnnnnnnn __2J_red.gif _t_.gif __; do same "$f" b45; done
cd ../..; find . | LC_ALL=C sort | grep -v '^./up/down/'; test ! -e /etc/x || echo "/etc/x made"

row "typed names with a path cannot be created: reported, the data passed over, the run goes on"
fresh
{ enc verylongname.jpeg; enc anotherlongname.dat; enc short.bin; } > x
printf 'c../../y\nc/tmp/y\n' | z /o x x
files; same short.bin b45; test -e ../../y || test -e /tmp/y && echo "made outside" || echo "nothing made outside"

row "begin lines whose name field is empty: a trailing blank, and the last line without line feed"
fresh
{ printf 'begin 644 \n'; data b45; printf '`\nend\n'; enc short.bin; printf 'begin 644'; } > x
z /o x x </dev/null
files; same short.bin b45
