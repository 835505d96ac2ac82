# Which files a range run takes.  Every article has the same subject and
# date, so the report of suspects shows the order of the walk; "n" leaves
# them undecoded.  The range run's listing leaves out the log and keeps
# the OK list's place as an empty entry.
same() { for f in "$@"; do art "$f" "same" </dev/null; done; }
same a.002 a.01 a.010 a.02 a.099 a.1 a.100 a.2 b.01 '#x' '(y' -z picture zebra
old_log() { printf 'LOG File for UUDeCoded File(s):\n\nSubject: old (1/1)\n' > zorv.log; }
old_log

row "a.01 to a.100: names compare byte by byte, not as numbers"
z /o a.01 a.100 <<<n

row "B.01 a.100: in order as typed, but from b.01 down to a.100 once lower-cased: nothing, not even the start"
z /o B.01 a.100 <<<n

row "/o picture: from /o to picture, passing over names that begin below the slash"
z /o picture <<<n

row "a range over both own files: the log is left out, the OK list's place is handed on as an empty name"
printf 'a.01\n' > zorv_ok.log
z /o a.1 zz <<<y

row "the same with a log: the old one is replaced, and not read"
old_log; printf 'a.01\n' > zorv_ok.log
z /l /o a.1 zz <<<n; show zorv.log

row "an old zorv.log and zorv_ok.log in a range that ends before them: the log is untouched"
old_log; printf 'a.01\n' > zorv_ok.log
z /o a.1 a.2 <<<n; show zorv.log; files | grep zorv
