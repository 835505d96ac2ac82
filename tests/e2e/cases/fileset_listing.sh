# Which files a normal run takes, and in which order.  Every article here
# has the same subject and date, so the sort leaves them in the order of
# the listing, and the report of suspects shows that order.  "n" leaves
# them undecoded.
same() { for f in "$@"; do art "$f" "same" </dev/null; done; }
setup() {
  same a.01 A.02 a-b.01 abc abc.d README b.uue ab.01 Ab.011 a notes~
  same .hidden "$(printf 'two\nlines')"
  mkdir sub; (cd sub && same inner.01 a.01 Other.TXT .dot)
  ln -s abc.d alink.01; ln -s sub dlink; ln -s missing dangling
}
setup

row "*.*: regular files after following links, not hidden, one line, lower case, by name then extension"
# Nothing is created or left behind (names of every first byte:
# fileset_names).
z '*.*' <<<n; rm "$(printf 'two\nlines')"; files

row "a.*: also the name without a dot"
z 'a.*' <<<n

row "A?.0*: letter case ignored, ? is one character"
z 'A?.0*' <<<n

row "a pattern that matches nothing: only the question"
z '*.none' <<<n

row "a pattern in another directory is refused: its names would be opened here"
# Opening inner.01 here would fail, and a.01 would be the wrong file.
z 'sub/*.*' <<<y; files

row "the name of a directory is a pattern here, which no file matches"
z sub <<<n

row "nothing in a pattern is a command, a redirection or an option"
fresh; same ';x' '-l'
z ';*' <<<n; z '-*' <<<n; z '$(touch y)*' <<<n; z '*;touch y;*' <<<n; z '*>y' <<<n
ls -A

row "a file named ~~~~~~~~.~~~ is a name like any other: listed and read, never changed"
fresh; same a.01 b.01; echo mine > '~~~~~~~~.~~~'
z '*.*' <<<n; show '~~~~~~~~.~~~'

row "a last name that ends in ~ is walked like any other"
fresh; same readme rz.~~~ report.txt
z 'r*' <<<n
