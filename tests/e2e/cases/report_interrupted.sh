# A run over 3,000 articles (1,000 postings of three parts) cut short while
# decoding, by SIGTERM (a closing terminal, a shutdown) and by SIGKILL (a
# crash, a power cut): as soon as the first output exists, and where
# posting 500 waits for the overwrite question, with the outputs before it
# written.  Then "/r"
# deletes nothing, since no list has taken the name zorv_ok.log; the
# scratch list left behind is not listed, decoded or deleted, and the next
# run removes it.
need_posix "POSIX signals sent to the program (under wine they reach the wrapper)"
source "$FIX/decode/uu.sh"
make_articles() {
  fresh
  perl -e '
    my @l = map { scalar <STDIN> } 1..6;
    for my $k (1..1000) {
      my $n = sprintf "f%04d", $k;
      my @body = ("begin 644 $n.bin\n$l[0]$l[1]", "$l[2]$l[3]", "$l[4]$l[5]`\nend\n");
      for my $p (1..3) {
        open my $f, ">", "$n.$p" or die;
        print $f "From: poster\@example.org\nSubject: $n.bin ($p/3)\nDate: Mon, 3 Apr 95\n\n", $body[$p-1];
        close $f;
      }
    }' < "$U/pic.lines"
  echo "already here" > f0500.bin
}
count() { ls | grep -c "$1"; }

# interrupt SIG WHEN: starts the run with the keys on a pipe that stays
# open (so the run never gets its closing answer), signals it when WHEN is
# seen, then runs "/r" and the next run.
interrupt() {
  make_articles
  rm -f "$SCRATCH/keys"; mkfifo "$SCRATCH/keys"
  "$ZORV" '*' <"$SCRATCH/keys" >"$SCRATCH/first" 2>&1 &
  local pid=$!
  exec 3>"$SCRATCH/keys"
  printf 'n' >&3
  for _ in $(seq 600); do
    case $2 in
      output) [ -e f0001.bin ] && break ;;
      question) grep -q 'f0500.bin, UUDecoded File Name already Existed' "$SCRATCH/first" && break ;;
    esac
    sleep 0.02
  done
  kill -$1 $pid; wait $pid; echo "[killed by SIG$1: status $?]"
  exec 3>&-
  echo "articles: $(count '^f[0-9]*\.[123]$')"
  [ "$2" = question ] && echo "outputs: $(count '^f[0-9]*\.bin$')"
  # Postings decoded ahead on other threads may have left scratch outputs
  # (hidden, never listed), as many as the moment of the signal allows.
  ls -a | grep '^\.zorv\|^zorv' | grep -v '^\.zorv_ahead_'; show zorv_ok.log
  z /r </dev/null
  echo "articles: $(count '^f[0-9]*\.[123]$')"
  ls -a | grep '^\.zorv\|^zorv' | grep -v '^\.zorv_ahead_'
  # The next run, with a pattern that matches the scratch files: they are
  # not listed, and they are removed.
  printf 'n' | z '.zorv*'
  echo "after the next run:"; ls -a | grep '^\.zorv\|^zorv'; echo "articles: $(count '^f[0-9]*\.[123]$')"
}

for sig in TERM KILL; do
  row "SIG$sig as soon as the first output exists, then /r, then the next run"
  interrupt $sig output
  row "SIG$sig while posting 500 waits at the overwrite question, then /r, then the next run"
  interrupt $sig question
done
