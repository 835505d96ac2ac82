# The names a shell hands over: zorv * and zorv news* give many names,
# each a pattern of the current directory, so a run gets what the quoted
# pattern that matches the same files gets.  A name that holds a directory
# is refused before anything is touched.  --help and --version are the only
# words beginning with "-" that are options.
#
# Each post holds the 245-byte sample in two articles, news1 (1/2) and
# news2 (2/2), the 45-byte one in misc.uue, and a note without data
# (Other.TXT, a suspect), beside a directory and a link to it whose names
# match news* and *.
source "$FIX/decode/uu.sh"
post() {
  fresh
  { printf 'begin 644 pic.gif\n'; line pic 1; line pic 2; line pic 3; } | art news1 'pic.gif (1/2)'
  { line pic 4; line pic 5; line pic 6; printf '`\nend\n'; } | art news2 'pic.gif (2/2)'
  { printf 'begin 644 b45.bin\n'; data b45; printf '`\nend\n'; } | art misc.uue 'b45.bin (1/1)'
  printf 'Subject: thanks\n\nno data here\n' > Other.TXT
  mkdir newsdir; art newsdir/news3 'pic.gif (1/2)' </dev/null
  ln -s newsdir newslink
}
# outcome: what a run leaves, for comparing two runs.
outcome() { files; [ -e zorv.log ] && show zorv.log; same pic.gif pic; same b45.bin b45; }
# alike KEYS FORM: runs the run just done again in a fresh post as FORM
# (the words of a quoted command line) and tells whether it gave the same
# console bytes, log and files.
alike() {
  local keys=$1 form=$2
  "${POST:-post}"; eval "printf '$keys' | z $form" > "$SCRATCH/other"; outcome >> "$SCRATCH/other"
  if cmp -s "$SCRATCH/this" "$SCRATCH/other"; then echo "[the same as zorv $form]"
  else echo "[DIFFERS from zorv $form]"; diff "$SCRATCH/this" "$SCRATCH/other"; fi
}

row "zorv *: the shell's names give what '*' gives; the directory and its link are passed over"
post; echo "shell gives:" *
{ printf 'ny' | z *; outcome; } > "$SCRATCH/this"; cat "$SCRATCH/this"
alike ny "'*'"

row "zorv news*: what 'news*' gives"
post; echo "shell gives:" news*
{ printf 'n' | z news*; outcome; } > "$SCRATCH/this"; cat "$SCRATCH/this"
alike n "'news*'"

row "zorv /l /d *: what /l /d '*' gives, the log and the deletions too"
post
{ printf 'y' | z /l /d *; outcome; } > "$SCRATCH/this"; cat "$SCRATCH/this"
alike y "/l /d '*'"

row "two overlapping patterns list each file once"
# Both patterns match news1: it is read and decoded once, as by news* alone.
post
{ printf 'n' | z 'news*' '*1'; outcome; } > "$SCRATCH/this"; cat "$SCRATCH/this"
alike n "'news*'"

row "the same pattern twice is that pattern once, not a one-file run"
# news0 leaves a.bin open without an end line, so news1's begin line gives
# it up and the run goes on reading ("Go On Reading..", which a one-file
# run leaves out).
post_open() {
  post; { printf 'begin 644 a.bin\n'; line pic 1; } | art news0 'a.bin (1/1)'
}
post_open
{ printf 'n' | z 'news*' 'news*'; outcome; } > "$SCRATCH/this"; cat "$SCRATCH/this"
POST=post_open alike n "'news*'"

row "overlapping patterns in the listing's order: the suspects show it"
fresh; for f in b.01 a.02 A.01 c.txt; do art "$f" same </dev/null; done
z '*.01' 'a.*' 'b.01' <<<n

row "literal names in another letter case: each file once, listed in lower case"
post; z Other.TXT misc.uue other.txt MISC.UUE <<<n; files

row "a directory's name alone is a pattern here, which no file matches"
post; z newsdir <<<n; files

row "a pattern and a name that match nothing: the empty run"
post; z 'none*' nothing <<<n

# Names with a directory: each form refused with the same words, before
# anything is opened, created or deleted.  a.01 stands both here and in
# spool, and an old OK list names news1, so a run that went on could take
# the wrong a.01 or delete news1.
refuse_post() {
  post; mkdir spool; art spool/a.01 'pic.gif (1/2)' </dev/null; art a.01 'mine (1/1)' </dev/null
  printf 'x\n' > 'sub\x'; printf 'news1\n' > zorv_ok.log
}
refuse_post; files > "$SCRATCH/before"; cat "$SCRATCH/before"
for form in "spool/a.01" "../x" "'sub/*.*'" "'sub\\x'" "sub/" "./a.01" \
            "spool/*" "/l /d news1 spool/a.01 misc.uue" "/d '*' ../x"; do
  row "refused: zorv $form"
  refuse_post; eval "printf 'yyyy' | z $form"
  if files | cmp -s - "$SCRATCH/before"; then echo "[nothing touched]"; else echo "[CHANGED]"; files; fi
done

row "an absolute path begins with / and so is an option word: refused as one"
refuse_post; z /tmp/a.01 </dev/null
if files | cmp -s - "$SCRATCH/before"; then echo "[nothing touched]"; else echo "[CHANGED]"; files; fi

row "the bounds of /o are names of this directory too: one with a directory is refused, nothing touched"
refuse_post; z /o spool/a spool/z <<<n
if files | cmp -s - "$SCRATCH/before"; then echo "[nothing touched]"; else echo "[CHANGED]"; files; fi

row "/o keeps exactly two names"
refuse_post; z /o a.01 misc.uue news1 </dev/null

row "an option after the names is refused"
refuse_post; z news1 news2 /l </dev/null

# The long options.
row "--help is /?"
z --help > "$SCRATCH/this"; cat "$SCRATCH/this"; echo
z /? | cmp -s - "$SCRATCH/this" && echo "[the same as zorv /?]"

row "--help after options, and before a faulty word: it acts as it comes"
z /l /d --help | cmp -s - "$SCRATCH/this" && echo "[help]"
z --help /x news1 | cmp -s - "$SCRATCH/this" && echo "[help]"
z /o --help | cmp -s - "$SCRATCH/this" && echo "[help]"

row "--help after a name is an option in the wrong place"
z news1 --help </dev/null

row "--version: the banner alone"
post; z --version </dev/null; files

row "--version after a name is an option in the wrong place"
z news1 --version </dev/null

row "-x, --HELP, -- and -: names like any other"
fresh
{ printf 'begin 644 b45.bin\n'; data b45; printf '`\nend\n'; } | art -x 'b45.bin (1/1)'
z -x <<<n; files; same b45.bin b45
for w in --HELP -- -; do art "$w" same </dev/null; done
z --HELP -- - <<<n
