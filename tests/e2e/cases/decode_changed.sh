# Articles that change while a run waits at its first question, after the
# header scan read them: each is decoded as it is when its turn comes, not
# as the scan read it; the others as they were.
source "$FIX/decode/uu.sh"
need_posix "named pipes"

# post NAME OUT PAYLOAD: a one-part posting of PAYLOAD named OUT.
post() { { printf 'begin 644 %s\n' "$2"; data "$3"; printf '`\nend\n'; } | art "$1" "$2 (1/1)"; }

# waiting KEYS CHANGE: runs zorv on every article with its keys from a named
# pipe; once it asks the first question, CHANGE runs, then KEYS are typed.
waiting() {
  mkfifo ../keys
  ( z '*' < ../keys > ../console 2>&1 ) &
  exec 3> ../keys
  local tries=0
  until grep -q 'Decoded those Suspected Error Parts' ../console 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -lt 600 ] || { echo "zorv never asked"; break; }
    sleep 0.05
  done
  eval "$2"
  printf '%s' "$1" >&3
  exec 3>&-
  wait
  tr '\r' '\n' < ../console | grep -v '^ *$'
  rm -f ../keys ../console
}

row "one article rewritten with other data, one left alone"
post a.1 first.bin b45
post b.1 second.bin b90
waiting nn 'post b.1 second.bin pic'
files | grep -v '^file [ab]\.1 '; same first.bin b45; same second.bin pic

row "an article deleted: it cannot be opened, the other decoded"
fresh
post a.1 first.bin b45
post b.1 second.bin b90
waiting nn 'rm b.1'
files | grep -v '^file a\.1 '; same first.bin b45
