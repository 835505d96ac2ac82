# Hostile names in begin lines: whatever the name field holds, the output
# is a file of this directory with a safe name (with /8 a safe 8.3 name),
# and nothing is made outside it.  One article holds every case, each a
# complete encoded file; k keeps each name offered.  The run works two
# directories down, so that "../../x" would land in the scratch directory,
# where it shows.
source "$FIX/decode/uu.sh"
enc() { printf 'begin 644 %s\n' "$1"; data b45; printf '`\nend\n\n'; }

if posix_row "paths, a drive, a device name, 300 characters, control characters, bytes above 127" "con is a device on Windows"; then
mkdir -p up/down; cd up/down
{ enc ../../x; enc /etc/x; enc 'C:\x'; enc con; enc "$(head -c 300 /dev/zero | tr '\0' n)"
  enc "$(printf '\033[2J\001\tred.gif')"; enc "$(printf '\351t\351.gif')"; enc "$(printf '\377\376')"; } > x
printf 'kkkkkkkk' | z /8 /l /o x x
files; show zorv.log
for f in ____._x _etc_x C__x con nnnnnnnn __2J_red.gif _t_.gif __; do same "$f" b45; done
cd ../..; find . | LC_ALL=C sort | grep -v '^./up/down/'; test ! -e /etc/x || echo "/etc/x made"
fi

# Without /8 a path is dropped (the name keeps its last component); what
# is left is kept when it is safe here, and made safe and asked about when
# not.
if posix_row "without /8: paths dropped, a backslash, a device name, 300 characters, control characters, bytes above 127" "con is a device on Windows"; then
fresh
mkdir -p up/down; cd up/down
{ enc ../../a; enc /etc/b; enc 'C:\c'; enc con; enc "$(head -c 300 /dev/zero | tr '\0' n)"
  enc "$(printf '\033[2J\001\tred.gif')"; enc "$(printf '\351t\351.gif')"; enc "$(printf '\377\376')"; enc 'dir/'; } > art
printf 'kkkkk' | z /l /o art art
files; show zorv.log
cd ../..; find . | LC_ALL=C sort | grep -v '^./up/down/'; test ! -e /etc/b || echo "/etc/b made"
fi

row "typed names with a path cannot be created: asked again, a safe name offered, the run goes on"
fresh
{ enc verylongname.jpeg; enc anotherlongname.dat; enc short.bin; } > x
printf 'c../../y\nc/tmp/y\n' | z /8 /o x x
files; same short.bin b45; test -e ../../y || test -e /tmp/y && echo "made outside" || echo "nothing made outside"

row "without /8: typed names with a path cannot be created either"
fresh
{ enc .profile; enc short.bin; } > x
printf 'c../../y\nc/tmp/my y\n' | z /o x x
files; same short.bin b45; test -e ../../y || test -e "/tmp/my y" && echo "made outside" || echo "nothing made outside"

row "begin lines whose name field is empty: a trailing blank, and the last line without line feed"
fresh
{ printf 'begin 644 \n'; data b45; printf '`\nend\n'; enc short.bin; printf 'begin 644'; } > x
z /o x x </dev/null
files; same short.bin b45

# Decoded data in the OK list would make the clean-up delete whatever names
# it held; decoded data in the log would garble it.  Neither can be an
# output, in any letter case, overwritten or typed.
row "begin lines naming the OK list and the log, in a list run with /l and /d: other names offered"
fresh; echo "precious, never decoded" > victim
{ printf 'begin 644 ZORV_OK.LOG\n'; printf 'victim\n' | uuencode x | sed '1d;$d'; printf 'end\n\n'
  printf 'begin 644 zorv.log\n'; data b45; printf '`\nend\n'; } | art a.01 'mine (1/1)'
printf 'noo' | z /l /d 'a.*'
files; show zorv.log

row "the OK list's name typed at the shortened-name question, in a one-file run"
fresh; echo "precious, never decoded" > victim
{ printf 'begin 644 verylongname.jpeg\n'; printf 'victim\n' | uuencode x | sed '1d;$d'; printf 'end\n'; } > a.01
printf 'czorv_ok.log\no' | z /8 /o a.01 a.01
files

row "without /8: the OK list's name, in another letter case, typed at the question about an unsafe name"
fresh; echo "precious, never decoded" > victim
{ printf 'begin 644 -victim\n'; printf 'victim\n' | uuencode x | sed '1d;$d'; printf 'end\n'; } > a.01
printf 'cZorv_OK.log\no' | z /o a.01 a.01
files
