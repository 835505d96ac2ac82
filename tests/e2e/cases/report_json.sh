# The report for scripts (--json=FILE): every record of every row is
# checked against doc/zorv-report.schema.json and printed as the script
# sees it (report.py).  Clean, incomplete, damaged, yEnc-failed, MIME and
# hostile postings; an mbox's articles under /s; a posting a PAR2 set
# verifies; a run stopped by a signal; the file refused when it
# would take an input or another file's bytes, or go through a link; the
# console, the log and the exit status the same with and without it;
# --json=- on standard output with the console report on standard error.
source "$FIX/decode/uu.sh"
py=$(command -v python3) || { echo "needs python3" >&2; exit 77; }
$py -c 'import jsonschema' 2>/dev/null || { echo "needs python3-jsonschema" >&2; exit 77; }
R="$SCRATCH/r.json"
report() { $py "$FIX/report.py" "$@"; }
# zs ARGS...: a run whose console is not shown, only its exit status.
zs() { z "$@" | grep -ao '\[exit [0-9]*\]'; }
# posting NAME PARTS PAYLOAD: a posting of PARTS parts (the payload's data
# lines shared out), as NAME.1, NAME.2, ...
posting() {
  local name=$1 parts=$2 n
  n=$(data "$3" | wc -l)
  local per=$(( (n + parts - 1) / parts ))
  for p in $(seq "$parts"); do
    {
      [ "$p" = 1 ] && printf 'begin 644 %s.bin\n' "$name"
      data "$3" | sed -n "$(( (p - 1) * per + 1 )),$(( p * per ))p"
      [ "$p" = "$parts" ] && printf '`\nend\n'
    } | art "$name.$p" "$name.bin ($p/$parts)"
  done
}

row "a clean posting of three parts, deleted (/d, /l): console, log and status byte for byte as without the option"
posting pic 3 pic
mkdir ../plain; cp pic.* ../plain/
printf 'n' | z /l /d --json="$R" '*' > ../with.txt; files > ../with.files; astext zorv.log > ../with.log
(cd ../plain && printf 'n' | z /l /d '*' > ../without.txt; files > ../without.files; astext zorv.log > ../without.log)
cmp ../with.txt ../without.txt && cmp ../with.log ../without.log && cmp ../with.files ../without.files &&
  echo "console, status, log and files: the same"
cat ../with.txt; cat ../with.files; same pic.bin pic
report "$R"

row "a posting that lost its last part: the output incomplete, its parts kept"
fresh; posting pic 3 pic; rm pic.3
printf 'yy' | z --json="$R" '*'; files
report "$R" --messages

row "damaged uu data: a data line that lost characters"
fresh; posting pic 2 pic
perl -pi -e 'if ($. == 9) { chop; chop; chop; $_ .= "\n" }' pic.1
printf 'ny' | zs --json="$R" '*'
report "$R"

row "a failed yEnc check: one bit of the data changed"
fresh; payload() { $py -c 'import random,sys; random.seed(7); sys.stdout.buffer.write(random.randbytes(3000))'; }
payload > ../y.bin
$py "$FIX/yenc.py" ../y.bin y.bin 1000 ../yp --total
for p in 1 2 3; do art "y.$p" "y.bin ($p/3)" < "../yp.$p"; done
perl -pi -e 'if ($. == 12) { substr($_, 5, 1) = chr(ord(substr($_, 5, 1)) ^ 1) }' y.2
printf 'ny' | zs --json="$R" '*'
report "$R"

row "a MIME mail with two attachments (/o, one file)"
fresh; mkdir -p ../ref; $py "$FIX/mime/mail.py" two m.1 ../ref
zs /o --json="$R" m.1 m.1 </dev/null; files
report "$R"

row "a hostile subject and name: control bytes, invalid UTF-8, quotes and backslashes"
fresh
# (The name's quote is one that both hosts keep in a name; a backslash
# would be a directory on Windows.)
{ printf "begin 644 it's\\001\\351.bin\\n"; data b45; printf '`\nend\n'; } |
  art h.1 "$(printf 'a "quoted" \\back\\ \033[2J\177\b\377\376 \342\200\250 (1/1)')"
# The record as the file holds it: one line, every control byte escaped.
printf 'nky' | zs --json="$R" '*'
echo "lines: $(wc -l < "$R"); any raw control byte: $(LC_ALL=C tr -d '\n' < "$R" | LC_ALL=C grep -c '[[:cntrl:]]')"
grep '"type":"article"' "$R"
report "$R" --bytes
$py - "$R" <<'PY'
import json, sys, base64
for line in open(sys.argv[1], encoding="utf-8"):
    r = json.loads(line)
    if r["type"] == "article":
        print("subject bytes:", base64.b64decode(r["subject_bytes"]))
    if r["type"] == "output":
        print("given name bytes:", base64.b64decode(r["given_name_bytes"]), "written as:", r["name"])
PY

row "the report file refused before anything is touched (status 1), or taken"
fresh; posting pic 1 pic; echo "someone's notes" > notes.txt
z --json=pic.1 pic.1 </dev/null | tail -n 2
z --json=notes.txt '*' </dev/null | tail -n 2
z --json="$SCRATCH" '*' </dev/null | tail -n 2 | sed "s|$SCRATCH|\$SCRATCH|"
echo "--- nothing was touched:"; files
if posix_row "a symbolic link as the report file" "no symbolic links on Windows"; then
  rm -f "$R"; ln -s "$R" link.json
  z --json=link.json '*' </dev/null | tail -n 2
  rm link.json
  echo "--- nothing was touched:"; files; [ -e "$R" ] && echo "the link's target was made" || echo "the link's target was not made"
fi
row "an earlier report in the directory, matched by the pattern: written over, never an input, never an output's name"
fresh
{ printf 'begin 644 out.bin\n'; data b45; printf '`\nend\n'; } | art r.1 'out.bin (1/1)'
printf '{"schema_version":1,"type":"run_start","old":true}\nmore\n' > out.bin
printf 'nky' | z --json=out.bin '*' | grep -v '^$'; files | grep -v ' out.bin '
report out.bin

row "listed for a later /r (L), then /r with a report: its messages"
fresh; posting pic 2 pic
printf 'nl' | zs --json="$R" '*'
report "$R" | grep '^article'
z --json="$R" /r </dev/null; files
report "$R" --messages

row "--json=-: the records on standard output, the whole console report on standard error"
fresh; posting pic 1 pic
printf 'ny' | "$ZORV" --json=- '*' > ../out.json 2> ../err.txt; echo "[exit $?]"
# (The Windows console ends its lines with CR LF.)
echo "--- standard error:"; perl -pe 's/\r\n/\n/g' ../err.txt
echo "--- standard output:"; report ../out.json

row "an mbox of two articles under /s (in a subdirectory, /d): each article by its file and place, the mbox kept as one"
fresh; posting pic 2 pic
mkdir sub; $py "$FIX/mbox.py" sub/all.mbox pic.2 pic.1; rm pic.1 pic.2
printf 'n' | zs /s /d --json="$R" '*'; files; files sub
report "$R" | grep -v '^message'

row "a uu posting verified by the .par2 file beside it: the set's item decides, the parts deleted (/d)"
fresh
if command -v par2 >/dev/null && command -v uuencode >/dev/null; then
  mkdir ../o; cp "$U/pic.bin" ../o/pic.dat
  (cd ../o && par2 create -q -q -s4096 -c1 -n1 pic.par2 pic.dat >/dev/null)
  uuencode ../o/pic.dat pic.dat > ../u; n=$(wc -l < ../u)
  split -l $(( (n + 1) / 2 )) ../u u.
  n=0; for f in u.*; do n=$((n + 1)); art post.$n "pic.dat ($n/2)" < $f; rm $f; done
  cp ../o/pic.par2 .
  printf 'y' | zs /d --json="$R" 'post.*'; files; same pic.dat pic
  report "$R" | grep -v '^message'
else
  echo "needs par2 and uuencode"
fi

if posix_row "a yEnc posting with its middle part missing, repaired by par2 from its set: verdict repaired, its parts not deleted" "the Windows build runs no programs"; then
  fresh
  if command -v par2 >/dev/null; then
    mkdir ../o; $py -c 'import random,sys; random.seed(9); sys.stdout.buffer.write(random.randbytes(3000))' > ../o/y.bin
    (cd ../o && par2 create -q -q -s500 -c4 -n1 y.par2 y.bin >/dev/null)
    $py "$FIX/yenc.py" ../o/y.bin y.bin 1000 ../yp --total
    for p in 1 3; do art "y.$p" "y.bin ($p/3)" < "../yp.$p"; done
    cp ../o/y.par2 ../o/y.vol*.par2 .
    printf 'yy' | zs /d --json="$R" 'y.?'; cmp -s y.bin ../o/y.bin && echo "y.bin: same as the original"; files
    report "$R" | grep -v '^message'
  else
    echo "needs par2"
  fi
fi

if posix_row "a report cut short by a file size limit: said once, status 3, complete lines only" "ulimit"; then
  fresh; posting pic 2 pic
  ( serverup; trap '' XFSZ; ulimit -f 2; printf 'ny' | z --json="$R" '*' ) | tail -n 2 | sed "s|$SCRATCH|\$SCRATCH|"
  files
  report "$R" --stopped | tail -n 2
fi

row "input ended at the overwrite question (status 2): the output stopped, the articles untouched, a run_end"
fresh; posting pic 2 pic; echo "here" > pic.bin
printf 'n' | zs --json="$R" '*'
report "$R" | grep -v '^message'

if posix_row "a run stopped by SIGTERM while it waits at a question: complete lines, no run_end" "POSIX signals"; then
  fresh; posting pic 1 pic; echo "here" > pic.bin
  rm -f "$SCRATCH/keys"; mkfifo "$SCRATCH/keys"
  "$ZORV" --json="$R" '*' <"$SCRATCH/keys" >"$SCRATCH/first" 2>&1 &
  pid=$!
  exec 3>"$SCRATCH/keys"
  printf 'n' >&3
  waitfor 'already Existed'
  kill -TERM $pid; wait $pid; echo "[killed by SIGTERM: status $?]"
  exec 3>&-
  report "$R" --stopped --messages
fi
