#!/bin/bash
# A Windows program under wine as the end-to-end cases see it (their
# EXEC_PREFIX): zorv.sh PROGRAM.exe ARGS...  The console's CR LF
# folded back to LF, so that a case compares the same bytes on every build
# (a lone carriage return, as progress lines end, stays).  The exit status
# is zorv's.
#
# Under load wine now and then fails to start a program at all (it prints
# nothing and ends with status 1).  zorv always prints its banner first, so
# a run that failed without a byte of output is wine's failure: it is tried
# again, with the same standard input, up to three times.  Input from a
# terminal or a named pipe (a case that types while zorv runs) is passed on
# as it comes, without a retry, and the output too, line by line (the case
# waits for a question before it acts); a closed one stays closed on every
# try.
set -o pipefail
here=$(dirname "$0")
exe=$1
shift
if [ -t 0 ] || { [ -p /dev/stdin ] && [ "$(readlink /proc/self/fd/0)" = "$(readlink -f /proc/self/fd/0)" ]; }; then
  "$here/run.sh" "$exe" "$@" | perl -pe 'BEGIN { $| = 1 } s/\r\n/\n/g'
  exit
fi
closed=0
[ -e /proc/self/fd/0 ] || closed=1
in=$(mktemp) out=$(mktemp)
trap 'rm -f "$in" "$out"' EXIT
[ $closed = 1 ] || cat > "$in"
for try in 1 2 3; do
  if [ $closed = 1 ]; then
    "$here/run.sh" "$exe" "$@" <&- > "$out"
  else
    "$here/run.sh" "$exe" "$@" < "$in" > "$out"
  fi
  status=$?
  if [ $status -eq 0 ] || [ -s "$out" ]; then break; fi
done
perl -pe 's/\r\n/\n/g' < "$out"
exit $status
