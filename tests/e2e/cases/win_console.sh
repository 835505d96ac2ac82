# The Windows build in wine's console on a pseudo-terminal, as the user sees
# it: the screen after the run (drawn by a terminal emulator from what
# wine's console wrote), and what an interactive cmd.exe makes of what was
# typed after zorv ended (the POSIX build's rows: host_console).
# - A progress line is blanked out before the text that overwrites it, also
#   one that ran over two rows.
# - Foreign text by the console's output code page: in 65001 (UTF-8) its
#   valid UTF-8 as it is but the C1 controls U+0080 to U+009F, and each
#   byte that is not UTF-8, as "?"; in another code page every byte 0x80 to
#   0x9F as "?".
# - A typed name takes its whole line; a question takes only what is typed
#   after it is asked; what is typed after the last answer reaches no
#   command interpreter.
need_windows
here=$(dirname "$E2E_LIB")
PY=
for p in python3 /usr/bin/python3; do
  if "$p" -c 'import pyte, os; os.close(os.openpty()[0])' 2>/dev/null; then PY=$p; break; fi
done
[ -n "$PY" ] || { echo "needs python3 with pyte (Debian: python3-pyte) and a pseudo-terminal" >&2; exit 77; }
source "$FIX/decode/uu.sh"
# at OPTION/STEP... -- ARG...: zorv.exe in wine's console (pty_run.py tty;
# wine's reads are not seen from outside, so a question counts as asked
# once the console has been quiet a while).
at() {
  local a=() seen=0
  for x in "$@"; do a+=("$x"); if [ "$x" = -- ] && [ $seen = 0 ]; then a+=("$ZORV_EXE"); seen=1; fi; done
  "$PY" "$here/pty_run.py" tty "$here/../wine/run.sh" --quiet "${a[@]}"
}
# atcmd OPTION/STEP... -- LINE: zorv.exe started by an interactive cmd.exe
# with the command line LINE (ZORV in it names the program); cmd.exe reads
# its next command from the console once zorv has ended ("exit" is typed
# at its prompt).
atcmd() {
  local exe a=()
  exe="Z:$(printf '%s' "$ZORV_EXE" | tr / '\\')"
  for x in "$@"; do if [ "$x" = -- ]; then break; fi; a+=("$x"); done
  local line=${*: -1}
  "$PY" "$here/pty_run.py" tty "$here/../wine/run.sh" --quiet "${a[@]}" 'work>=>exit\r' -- cmd /k "${line//ZORV/$exe}" |
    sed 's/^|Z:\\.*>/|DIR>/'
}
Q1='(Y/N) ?'
Q2='Later (L) ?'
# With /8 the shortened name is asked about ("(C)hange or (K)eep").
longname() {
  fresh
  { printf 'begin 644 verylongname.jpeg\n'; data b45; printf '`\nend\n'; } | art p1 'pic (1/1)'
}

row "progress lines overwritten by shorter ones leave nothing of them (80 columns)"
{ printf 'begin 644 very_tar.gz\n'; data b45; printf '`\nend\n'; } | art a_very_long_article_name_0001.txt 'tar (1/1)'
{ printf 'begin 644 b.bin\n'; data b45; printf '`\nend\n'; } | art zz 'b (1/1)'
at --screen "$Q1=>n" "$Q2=>n" -- '*'

row "a progress line longer than the console is wide (50 columns): blanked out over both its rows"
fresh
{ printf 'begin 644 pic.gif\n'; data b45; printf '`\nend\n'; } | art article_with_a_name_of_forty_letters.01 'pic (1/1)'
at --cols 50 --screen "$Q1=>n" "$Q2=>n" -- '*'

# The subject holds the C1 controls OSC ... ST (0x9D ... 0x9C), CSI (0x9B)
# as a byte and as UTF-8 (C2 9B), UTF-8 letters (u-umlaut, two CJK
# characters), bytes that are no UTF-8 (FF, a lone C3) and a Latin-1
# u-umlaut (FC).
hostile() {
  fresh
  { printf 'begin 644 a.bin\n'; data b45; printf '`\nend\n'; } |
    art n.01 "$(printf 'hi \2352;PWNED\234 \302\23331m \303\274ber \346\227\245\346\234\254 \377\303 \374 end (1/2)')"
}
row "foreign text in a console of code page 65001 (UTF-8)"
hostile
atcmd --cols 200 --screen "$Q1=>n" -- 'chcp 65001 >nul & ZORV *' | grep -a 'FILE =>'

row "foreign text in a console of another code page"
hostile
at --cols 200 --screen "$Q1=>n" -- '*' | grep -a 'FILE =>'

row "a typed name is the whole line: the rest of it answers nothing, and cmd.exe does not run it afterwards"
longname
atcmd --screen "$Q1=>n" 'Action -> =>c' 'Enter File Name: =>new.tgz echo LEAKED\r' "$Q2=>n" -- 'ZORV /8 *' | tail -n 10
files

row "without /8 a typed name is the whole line, blanks and all"
fresh
{ printf 'begin 644 .profile\n'; data b45; printf '`\nend\n'; } | art p1 'pic (1/1)'
at --screen "$Q1=>n" 'Action -> =>c' 'Enter File Name: =>my new.tgz  \r' "$Q2=>n" -- '*' | tail -n 6
files

row "keys typed before a question are no answer to it: the y typed ahead does not delete"
longname
at --screen "$Q1=>n" 'Action -> =>kyy' "$Q2=>l" -- /8 '*' | tail -n 5
files

row "what is typed after the last answer reaches no command: the rest of yes"
longname
atcmd --screen "$Q1=>n" 'Action -> =>k' "$Q2=>yes\r" -- 'ZORV /8 *' | tail -n 6
files
