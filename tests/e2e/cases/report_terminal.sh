# Text from articles and directory entries on a terminal: every control
# character is shown as "?", so an article cannot move the cursor, set the
# title, clear the screen or make the terminal answer into the key prompt
# (ESC [ 6 n, ENQ).
# Through a pipe, and in the log, every byte stays as the article holds it.
command -v python3 >/dev/null || { echo "needs python3 for the pseudo-terminal" >&2; exit 77; }
hostile() {
  printf 'From: poster@example.org\nSubject: pic \033]0;owned\007 \033[2J \033[6n\005 now\nDate: Mon\n\n' > "$1"
  printf 'begin 644 a.bin\n#86)C\n`\nend\n' >> "$1"
}
count() { printf 'ESC bytes: %s, BEL bytes: %s, ENQ bytes: %s\n' "$(tr -cd '\033' < "$1" | wc -c)" \
  "$(tr -cd '\007' < "$1" | wc -c)" "$(tr -cd '\005' < "$1" | wc -c)"; }

row "on a terminal: subject, date and a file name holding ESC, BEL and ENQ"
hostile "$(printf 'n\033[31m.01')"
python3 "$(dirname "$E2E_LIB")/pty_run.py" keys "$ZORV" '(Y/N) ?=>y' -- /l '*.*' > "$SCRATCH/tty"
count "$SCRATCH/tty"
cat -v "$SCRATCH/tty"
echo "--- zorv.log keeps the bytes"; count zorv.log

row "through a pipe the console keeps every byte"
fresh
hostile "$(printf 'n\033[31m.01')"
printf y | z '*.*' > "$SCRATCH/pipe"
count "$SCRATCH/pipe"
cat -v "$SCRATCH/pipe"
