# Helpers for the end-to-end cases.  Each case runs in its own scratch
# directory (the current directory); $ZORV runs the binary (through
# $EXEC_PREFIX when that is set), $ZORV_BIN is the binary itself (to look
# at, not to run), $FIX the fixtures.

# z ARGS...: runs zorv with its standard input as given by the caller and
# prints its exit status right after its last byte (so a missing line end
# shows).  Standard error is shown too, marked.
z() {
  "$ZORV" "$@" 2>"$SCRATCH/zorv.err"
  local st=$?
  echo "[exit $st]"
  if [ -s "$SCRATCH/zorv.err" ]; then echo "[stderr]"; cat "$SCRATCH/zorv.err"; fi
}

# row NAME: a heading between the rows of a table case.
row() { printf '\n### %s\n' "$*"; }

# posix_row NAME REASON: the heading of a row that holds only on a POSIX
# system (links, named pipes, file modes, limits, closed standard streams,
# names that Windows keeps for its devices), used as
#   if posix_row "NAME" "REASON"; then ...; fi
# On the Windows build the row is left out, and the runner leaves its part
# of the expected output out too; the reason is printed.
posix_row() {
  if [ "${ZORV_WINDOWS:-0}" = 1 ]; then
    printf '%s\n' "$1" >> "$SCRATCH/posix_rows"
    printf 'left out on Windows (%s): %s\n' "$2" "$1" >> "$SCRATCH/posix_reasons"
    return 1
  fi
  row "$1"
}

# The log and the OK list are text files: the Windows build ends their
# lines with CR LF.  Where a case shows them or sums them up, those line ends
# are taken as the LF of the other builds, so one expectation serves both;
# the cases for Windows alone look at the raw bytes (rawshow).
textfile() {
  case ${1##*/} in
    zorv.log|zorv_ok.log) [ "${ZORV_WINDOWS:-0}" = 1 ] ;;
    *) return 1 ;;
  esac
}
astext() { if textfile "$1"; then perl -pe 's/\r\n/\n/g' -- "$1"; else cat -- "$1"; fi; }

# files [DIR]: every entry left, with the size and a short checksum of each
# regular file (symbolic links and directories shown as such).
files() {
  local d=${1:-.}
  echo "--- files"
  (cd "$d" && LC_ALL=C find . -mindepth 1 -maxdepth 1 -printf '%P\n' | LC_ALL=C sort | while IFS= read -r f; do
    if [ -L "$f" ]; then printf 'link %s -> %s\n' "$f" "$(readlink "$f")"
    elif [ -d "$f" ]; then printf 'dir  %s\n' "$f"
    elif textfile "$f"; then printf 'file %s %s %s\n' "$f" "$(astext "$f" | wc -c)" "$(astext "$f" | md5sum | cut -c1-8)"
    else printf 'file %s %s %s\n' "$f" "$(stat -c %s -- "$f")" "$(md5sum < "$f" | cut -c1-8)"
    fi
  done)
}

# show FILE: the exact bytes of a text file, its end marked.
show() {
  echo "--- $1"
  astext "$1"
  echo "<<end of $1>>"
}

# rawshow FILE: the bytes of a file as they are, carriage returns shown as
# "^M" (for the line ends of a Windows text file).
rawshow() {
  echo "--- $1 (raw)"
  perl -pe 's/\r/^M/g' -- "$1"
  echo "<<end of $1>>"
}

# fresh: empties the scratch directory between rows of a table.
fresh() { find . -mindepth 1 -delete; }
# serverup: under wine, makes sure that the wine server of the test run is
# up before a case narrows its own limits (a file-size limit, say): a
# server started by a program under such a limit keeps it, and then fails
# every file that another case running beside it makes larger.
serverup() {
  [ "${ZORV_WINDOWS:-0}" = 1 ] || return 0
  WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/zorv-wine} wineserver -p30 2>/dev/null
  return 0
}
# waitfor TEXT [FILE]: waits until a run in the background has printed TEXT
# into FILE ($SCRATCH/first), two minutes at most (a loaded machine starts a
# run late, wine later still); says so when it never came, which then shows
# in the case's output.
waitfor() {
  local file=${2:-$SCRATCH/first} end=$((SECONDS + 120))
  until grep -q -- "$1" "$file" 2>/dev/null; do
    [ $SECONDS -ge $end ] && { echo "never came: $1"; return 0; }
    sleep 0.05
  done
}

# art NAME SUBJECT [DATE] < BODY: writes an article with realistic headers.
art() {
  local name=$1 subject=$2 date=${3:-Mon, 3 Apr 95 10:00:00 GMT}
  {
    printf 'From: poster@example.org\n'
    printf 'Newsgroups: alt.binaries.test\n'
    printf 'Subject: %s\n' "$subject"
    printf 'Date: %s\n' "$date"
    printf 'Message-ID: <%s@example.org>\n\n' "$name"
    cat
  } > "$name"
}

# as_nobody CMD...: runs a command as the unprivileged user nobody (root
# ignores file modes, so permission cases need this).  A case that cannot
# drop privileges here is skipped.
as_nobody() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
}
need_nobody() {
  need_posix "runs as the user nobody"
  if ! command -v setpriv >/dev/null || [ "$(id -u)" != 0 ]; then
    echo "needs root and setpriv to run as nobody" >&2; exit 77
  fi
  chmod 755 "$SCRATCH" .
  if ! setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$ZORV"; then
    echo "nobody cannot run $ZORV here" >&2; exit 77
  fi
}

# need_posix REASON: a case that needs what only a POSIX system has (another
# user, ulimit, named pipes, symbolic links, file modes) is skipped on the
# Windows build, with the reason.
need_posix() {
  if [ "${ZORV_WINDOWS:-0}" = 1 ]; then
    echo "needs POSIX ($*); skipped on the Windows build" >&2; exit 77
  fi
}
# wine_too_slow REASON: a case left out on the Windows build because wine,
# not zorv, would take too long for it (wine looks a name that is not there
# up by reading the whole directory, since the Linux file system below it
# tells letter cases apart).
wine_too_slow() {
  if [ "${ZORV_WINDOWS:-0}" = 1 ]; then
    echo "too slow under wine: $*" >&2; exit 77
  fi
}
# need_windows: a case for the Windows build alone.
need_windows() {
  if [ "${ZORV_WINDOWS:-0}" != 1 ]; then
    echo "for the Windows build only" >&2; exit 77
  fi
}

# same FILE REF: whether FILE holds what ../ref/REF holds (the reference
# copy a case keeps of a payload), else how it differs or that it is missing.
same() {
  if cmp -s -- "$1" "../ref/$2"; then echo "$1: same as $2"
  elif [ -e "$1" ]; then echo "$1: DIFFERS from $2 ($(stat -c %s -- "$1") bytes)"
  else echo "$1: MISSING"; fi
}

# payload SIZE FILE: SIZE random bytes, seeded by SIZE, in FILE ($py is the
# Python the case found).
payload() { $py -c 'import random,sys; random.seed(int(sys.argv[1])); sys.stdout.buffer.write(random.randbytes(int(sys.argv[1])))' "$1" > "$2"; }
