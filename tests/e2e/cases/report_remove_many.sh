# "/r" over thousands of parts named in upper case and listed in lower
# case: every part goes, and the directory is read for its names once,
# however many parts there are (a deletion keeps the name map in step).
need_posix "strace and the POSIX host's name map"
if ! command -v strace >/dev/null; then echo "strace is missing" >&2; exit 77; fi
for n in 300 3000; do
  row "$n parts named ARTnnnnn.TXT"
  fresh
  for ((k = 1; k <= n; k++)); do
    printf -v name 'ART%05d.TXT' "$k"
    echo part > "$name"
    printf 'art%05d.txt\n' "$k" >> zorv_ok.log
  done
  echo "x" > OTHER.TXT
  # Each reading of the directory's names starts with a dup() of its
  # descriptor.  (The leak check of a sanitizer build cannot run under strace.)
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" strace -qq -e trace=dup -o "$SCRATCH/trace" "$ZORV" /r </dev/null
  echo "[exit $?]"
  echo "directory reads: $(grep -c '^dup(' "$SCRATCH/trace")"
  files
done
