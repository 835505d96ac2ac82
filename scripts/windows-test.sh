#!/bin/bash
# The Windows build (mingw-w64 cross-build) and every test under wine: the
# unit tests as zorv_unit.exe, the end-to-end cases with zorv.exe.  Prints
# how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
ZORV_WINDOWS_DEPS=1 bash scripts/deps.sh
start=$(date +%s)
export WINEDEBUG=-all
status=0
cmake --workflow --preset windows || status=$?
# The wine server stays a while after the last test; it is not needed now.
WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/zorv-wine} wineserver -k 2>/dev/null || true
echo "Windows build and tests under wine: $(( $(date +%s) - start )) s"
exit $status
