# zorv at a terminal, as the user sees it: the screen after the run (drawn
# by a terminal emulator from the bytes zorv wrote), what reached the
# terminal, and what was typed but left for the shell (the Windows build's
# rows, in wine's console: win_console).
# - A progress line is blanked out before the text that overwrites it: a
#   shorter line leaves nothing of a longer one, also one that ran over
#   several rows of the terminal.
# - Foreign text (subjects, file names) by the locale's character set: in
#   UTF-8 its valid UTF-8 as it is but the C1 controls U+0080 to U+009F,
#   and each byte that is not UTF-8, as "?"; in another character set every
#   byte 0x80 to 0x9F as "?".  Through a pipe every byte stays.
# - A typed name takes its whole line; a question takes only what is typed
#   after it is asked; what is typed after the last answer goes nowhere.
need_posix "a pseudo-terminal of the POSIX build"
here=$(dirname "$E2E_LIB")
PY=
for p in python3 /usr/bin/python3; do
  if "$p" -c 'import pyte, os; os.close(os.openpty()[0])' 2>/dev/null; then PY=$p; break; fi
done
[ -n "$PY" ] || { echo "needs python3 with pyte (Debian: python3-pyte) and a pseudo-terminal" >&2; exit 77; }
source "$FIX/decode/uu.sh"
# at OPTION/STEP... -- ARG...: zorv on the pseudo-terminal (pty_run.py tty).
at() { "$PY" "$here/pty_run.py" tty "$ZORV" "$@"; }
Q1='(Y/N) ?'
Q2='Later (L) ?'
# An article whose begin line names a file that is no DOS name: with /8
# the shortened name is asked about ("(C)hange or (K)eep").
longname() {
  fresh
  { printf 'begin 644 verylongname.jpeg\n'; data b45; printf '`\nend\n'; } | art p1 'pic (1/1)'
}

row "progress lines overwritten by shorter ones leave nothing of them (80 columns)"
{ printf 'begin 644 very_tar.gz\n'; data b45; printf '`\nend\n'; } | art a_very_long_article_name_0001.txt 'tar (1/1)'
{ printf 'begin 644 b.bin\n'; data b45; printf '`\nend\n'; } | art zz 'b (1/1)'
at --screen "$Q1=>n" "$Q2=>n" -- '*'

row "a progress line longer than the terminal is wide (40 columns): blanked out over both its rows"
fresh
{ printf 'begin 644 pic.gif\n'; data b45; printf '`\nend\n'; } | art article_with_a_name_of_forty_letters.01 'pic (1/1)'
at --cols 40 --screen "$Q1=>n" "$Q2=>n" -- '*'

# The subject holds the C1 controls OSC ... ST (0x9D ... 0x9C), CSI (0x9B)
# as a byte and as UTF-8 (C2 9B), UTF-8 letters (u-umlaut, two CJK
# characters), bytes that are no UTF-8 (FF, a lone C3) and a Latin-1
# u-umlaut (FC); the file name holds a CSI and UTF-8 too.
hostile() {
  fresh
  local name
  name=$(printf 'n\2331m\303\251.01')
  { printf 'begin 644 a.bin\n'; data b45; printf '`\nend\n'; } |
    art "$name" "$(printf 'hi \2352;PWNED\234 \302\23331m \303\274ber \346\227\245\346\234\254 \377\303 \374 end (1/2)')"
}
row "foreign text at a terminal in UTF-8"
hostile
at --env LC_ALL=C.UTF-8 --raw "$Q1=>n" -- '*' | grep -a 'FILE =>'
# A locale that is not installed here is taken by its name.
at --env LC_ALL= --env LC_CTYPE= --env LANG=xx_YY.UTF-8 --raw "$Q1=>n" -- '*' | grep -a 'FILE =>'

row "foreign text at a terminal in another character set"
hostile
at --env LC_ALL=C --raw "$Q1=>n" -- '*' | grep -a 'FILE =>'

row "foreign text through a pipe: every byte as it is"
hostile
printf n | z '*' | grep -a 'FILE =>' | cat -v

row "a typed name is the whole line: the rest of it answers nothing and is no command afterwards"
longname
at --screen --left "$Q1=>n" 'Action -> =>c' 'Enter File Name: =>new.tgz echo LEAKED\r' "$Q2=>n" -- /8 '*' | tail -n 8
files

row "without /8 a typed name is the whole line, blanks and all"
fresh
{ printf 'begin 644 .profile\n'; data b45; printf '`\nend\n'; } | art p1 'pic (1/1)'
at --screen --left "$Q1=>n" 'Action -> =>c' 'Enter File Name: =>my new.tgz  \r' "$Q2=>n" -- '*' | tail -n 8
files

row "keys typed before a question are no answer to it: the y typed ahead does not delete"
longname
at --screen "$Q1=>n" 'Action -> =>kyy' "$Q2=>l" -- /8 '*' | tail -n 5
files

row "what is typed after the last answer goes nowhere: the rest of yes"
longname
at --left "$Q1=>n" 'Action -> =>k' "$Q2=>yes\r" -- /8 '*' | tail -n 2
files
