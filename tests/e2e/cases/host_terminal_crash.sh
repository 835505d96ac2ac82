# The signals of a crash, sent from outside while zorv waits at a question
# on a pseudo-terminal: the terminal is put back, and the signal ends the
# process as it would have.  A sanitizer's runtime handles some of these
# itself (and zorv leaves its handlers in place), so a build with one skips
# this case.
need_posix "POSIX signals sent to the process; wine handles them itself"
PTY="python3 $(dirname "$E2E_LIB")/pty_run.py"
python3 -c 'import os; os.close(os.openpty()[0])' 2>/dev/null || { echo "no pseudo-terminal here" >&2; exit 77; }
if ldd "$ZORV_BIN" 2>/dev/null | grep -q 'lib[at]san\|libubsan' || grep -aq __asan_init "$ZORV_BIN"; then
  echo "a sanitizer's runtime handles the crash signals of this build" >&2; exit 77
fi
printf 'Subject: thanks\n\nno data here\n' > note

for sig in SIGSEGV SIGBUS SIGFPE SIGILL SIGABRT SIGTRAP; do
  row "$sig at the question"
  $PTY signal "$ZORV" "$sig" -- '*'
done
