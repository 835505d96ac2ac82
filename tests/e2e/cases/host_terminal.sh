# zorv at a real terminal (a pseudo-terminal): while it waits for a key the
# terminal is in raw mode (no echo, no line editing); an Esc that is no
# escape sequence leaves the key after it to be the next key, and every
# signal that ends the process puts the terminal back first.
# Each run posts the 245-byte sample in two parts beside a note, so a run
# asks about the suspects (Y/N) and then the closing question (Y/N/L).
PTY="python3 $(dirname "$E2E_LIB")/pty_run.py"
# The keys' rows show what zorv wrote without the blanks that clear a
# progress line on a terminal (host_console shows those); wine's runner
# hands the Windows build a pipe, where there are none.
keys() { $PTY keys "$@" | perl -pe 's/\r +\r/\r/g'; }
python3 -c 'import os; os.close(os.openpty()[0])' 2>/dev/null || { echo "no pseudo-terminal here" >&2; exit 77; }
source "$FIX/decode/uu.sh"
post() {
  fresh
  { printf 'begin 644 pic.gif\n'; line pic 1; line pic 2; line pic 3; } | art p1 'pic.gif (1/2)'
  { line pic 4; line pic 5; line pic 6; printf '`\nend\n'; } | art p2 'pic.gif (2/2)'
  printf 'Subject: thanks\n\nno data here\n' > note
}
Q1='(Y/N) ?'
Q2='Do it Later (L) ?'

row "typed one at a time: n, then y deletes the parts"
post; keys "$ZORV" "$Q1=>n" "$Q2=>y" -- '*'; files

row "Alt+N, then Alt+Y (Esc and the key at once): the keys are n and y"
post; keys "$ZORV" "$Q1=>\x1bn" "$Q2=>\x1by" -- '*'; files

row "Esc typed fast before l: l is the next key"
post; keys "$ZORV" "$Q1=>\x1bN" "$Q2=>\x1bl" -- '*'; files

row "Esc Esc and a letter at once: two keys that answer nothing, then the letter"
post; keys "$ZORV" "$Q1=>\x1b\x1bn" "$Q2=>\x1b\x1by" -- '*'; files

row "a cursor key and a function key are one key each, with no code: the letter after them answers"
post; keys "$ZORV" "$Q1=>\x1b[Bn" "$Q2=>\x1bOP\x1b[15~y" -- '*'; files

row "Esc alone, the key typed later"
post; keys "$ZORV" "$Q1=>\x1b<pause>n" "$Q2=>\x1b<pause>l" -- '*'; files

if posix_row "Ctrl-C at the question is a key that no question takes" "Ctrl-C at a pseudo-terminal is SIGINT under wine"; then
post; keys "$ZORV" "$Q1=>\x03n" "$Q2=>\x03l" -- '*'; files
fi

# Signals sent from outside while zorv waits at the first question (the
# signals of a crash: host_terminal_crash).  SIGSTKFLT and SIGRTMAX are
# taken over too, but valgrind keeps them for itself, so they are left out
# here for scripts/valgrind.sh.
for sig in SIGINT SIGTERM SIGHUP SIGQUIT SIGUSR1 SIGUSR2 SIGALRM SIGVTALRM SIGPROF SIGIO SIGPWR \
           SIGXCPU SIGSYS SIGRTMIN; do
  if posix_row "$sig at the question" "POSIX signals"; then
  post; $PTY signal "$ZORV" "$sig" -- '*'
  fi
done

if posix_row "SIGHUP ignored when zorv starts (nohup) stays ignored" "POSIX signals"; then
post; $PTY signal "$ZORV" SIGHUP ignored n y -- '*'; files
fi

if posix_row "SIGINT ignored when zorv starts (a background job) stays ignored" "POSIX signals"; then
post; $PTY signal "$ZORV" SIGINT ignored n y -- '*'; files
fi

if posix_row "SIGPIPE and SIGXFSZ stay ignored" "POSIX signals"; then
post; $PTY signal "$ZORV" SIGPIPE n l -- '*'; files
post; $PTY signal "$ZORV" SIGXFSZ n n -- '*'
fi

if posix_row "SIGWINCH (the window resized) ends nothing" "POSIX signals"; then
post; $PTY signal "$ZORV" SIGWINCH n y -- '*'
fi
