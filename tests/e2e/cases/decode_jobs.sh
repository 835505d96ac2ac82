# Postings decoded ahead on worker threads change nothing that the user
# sees: every row is run with ZORV_JOBS=1 (one thread) and ZORV_JOBS=8,
# and the two compared byte for byte (console, exit status, the files
# left and their contents, zorv.log, zorv_ok.log, the report for
# scripts).  The rows are chosen to take postings ahead and to send them
# back to the walk: the overwrite and the naming questions, a file that
# stands in the directory, a yEnc file without its CRC (its output stays
# open to the run's end), a failed check, a mail folder, a part missing.
command -v uuenview >/dev/null || { echo "needs uuenview (uudeview)" >&2; exit 77; }
py=/usr/bin/python3
[ -x $py ] || py=$(command -v python3) || { echo "needs python3" >&2; exit 77; }

# yposting NAME SEED [SUBJECT-NAME]: a yEnc posting of three articles (uuenview -y),
# large enough to be decoded ahead.
yposting() {
  local name=$1 seed=$2 subj=${3:-$1}
  mkdir -p ../enc && rm -f ../enc/*
  payload $((600000 + seed)) "../enc/$name"
  (cd ../enc && uuenview -y -1700 -o "$name" >/dev/null 2>&1)
  local n=$(ls ../enc | grep -vc "^$name$") k=0
  for p in $(ls ../enc | grep -v "^$name$" | LC_ALL=C sort); do
    k=$((k + 1)); art "y$seed.$k" "[1/1] - \"$subj\" yEnc ($k/$n)" < "../enc/$p"
  done
}
# uposting NAME SEED: a uu posting of three articles (uuenview -u).
uposting() {
  local name=$1 seed=$2
  mkdir -p ../enc && rm -f ../enc/*
  payload $((600000 + seed)) "../enc/$name"
  (cd ../enc && uuenview -u -4500 -o "$name" >/dev/null 2>&1)
  local n=$(ls ../enc | grep -vc "^$name$") k=0
  for p in $(ls ../enc | grep -v "^$name$" | LC_ALL=C sort); do
    k=$((k + 1)); art "u$seed.$k" "$name ($k/$n)" < "../enc/$p"
  done
}

# compare SETUP KEYS ARGS...: the set SETUP makes, decoded with the keys
# on standard input (the first answers the question about the suspects), on one thread and on eight; the outcome of one
# thread shown, then whether eight gave the same.
compare() {
  local setup=$1 keys=$2; shift 2
  for j in 1 8; do
    rm -rf "../run$j" "../dump$j"; mkdir -p "../run$j/w"
    (
      cd "../run$j/w" && $setup
      printf "$keys" | ZORV_JOBS=$j z /l --json=../rep.json "$@"
      files
      [ -f zorv.log ] && show zorv.log
      [ -f zorv_ok.log ] && show zorv_ok.log
      echo "--- report"
      perl -pe 's/"directory":"[^"]*"/"directory":"D"/; s/"start_time":"[^"]*"/"start_time":"T"/' ../rep.json
    ) > "../dump$j" 2>&1
  done
  cat ../dump1
  if cmp -s ../dump1 ../dump8; then echo "ZORV_JOBS=8: the same"; else echo "ZORV_JOBS=8 differs:"; diff ../dump1 ../dump8; fi
}

many() {
  for k in 1 2 3 4 5 6; do yposting "y$k.bin" $k; uposting "u$k.bin" $((k + 10)); done
}
row "six yEnc and six uu postings, each on its own: decoded ahead and taken"
compare many 'nn' '*'

twice() { yposting one.bin 1; yposting two.bin 2; yposting one.bin 3 one-again.bin; yposting three.bin 4; }
row "two postings whose outputs have the same name: the overwrite question in its place, answered O"
compare twice 'non' '*'

renamed() { many; yposting averylongname.binary 7; }
row "/8: a long name and its naming question (kept) among postings taken ahead"
compare renamed 'nkn' /8 '*'

standing() { many; echo "already here" > y3.bin; }
row "a file of an output's name stands in the directory: overwrite question answered R, a new name typed"
compare standing 'nry3-new.bin\nn' '*'

nocrc() {
  yposting a.bin 1; yposting b.bin 2; yposting c.bin 3
  for f in y2.*; do perl -i -pe 's/ crc32=[0-9a-f]+//' "$f"; done
}
row "a yEnc file without its CRC: its output stays open to the run's end, the postings after it are decoded by the walk"
compare nocrc 'nn' '*'

broken() {
  yposting a.bin 1; yposting b.bin 2; yposting c.bin 3
  perl -i -pe 'if ($. == 20) { substr($_, 10, 1) = substr($_, 10, 1) eq "A" ? "B" : "A" }' y2.2
}
row "a posting whose yEnc check fails"
compare broken 'nn' '*'

missing() { yposting a.bin 1; yposting b.bin 2; yposting c.bin 3; rm y2.2; }
row "a posting with a part missing"
compare missing 'yn' '*'

folder() {
  $py - <<'PY'
import email.message, mailbox, random, time
random.seed(5)
box = mailbox.mbox("mail.mbox")
for k in range(1, 6):
    m = email.message.EmailMessage()
    m["From"] = "poster@example.org"; m["Subject"] = "attachment %d (1/1)" % k
    m["Date"] = "Mon, 3 Apr 95 10:00:%02d GMT" % k
    m.set_content("the file is attached\n")
    m.add_attachment(random.randbytes(600000 + k), maintype="application", subtype="octet-stream",
                     filename="mail%d.bin" % k)
    mm = mailbox.mboxMessage(m)
    mm.set_from("poster@example.org", time.gmtime(796903200))
    box.add(mm)
box.close()
PY
  for k in 1 2 3 4; do
    $py -c 'import email.message, random, sys
random.seed(int(sys.argv[1]))
m = email.message.EmailMessage()
m["From"] = "poster@example.org"; m["Subject"] = "file %s (1/1)" % sys.argv[1]
m["Date"] = "Mon, 3 Apr 95 11:00:00 GMT"
m.set_content("see the attachment\n")
m.add_attachment(random.randbytes(600000), maintype="application", subtype="octet-stream", filename="att%s.bin" % sys.argv[1])
sys.stdout.write(m.as_string())' $k > "m$k.eml"
  done
}
row "a mail folder of five mails and four mails of a file each, every one with an attachment in base64"
compare folder 'nn' '*'
