#!/bin/bash
# Runs a Windows program under wine: run.sh PROGRAM.exe ARGS...
# Wine's own messages are off.  The wine prefix (wine's Windows directory)
# is made on first use; $WINEPREFIX, if set, names the one to use.
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/zorv-wine}
# No offer to install .NET or a browser engine, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Tests start in parallel: one of them makes the prefix, the others wait.
  (
    flock 9
    [ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
    wineserver -w
  ) 9>"$WINEPREFIX.lock"
fi
# One wine server for a whole test run: started here to stay 30 seconds
# after its last program ends (by default it leaves after 3, and a program
# starting just then loses its connection).  A no-op while one runs.
wineserver -p30 2>/dev/null
exec wine "$@"
