#!/bin/bash
# zorv.exe under wine as the end-to-end cases see it: the console's CR LF
# folded back to LF, so that a case compares the same bytes on every build
# (a lone carriage return, as progress lines end, stays).  The exit status
# is zorv's.  $ZORV_EXE names the program.
set -o pipefail
"$(dirname "$0")/run.sh" "$ZORV_EXE" "$@" | perl -pe 's/\r\n/\n/g'
