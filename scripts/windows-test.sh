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
# zorv.exe is one file: it may import only DLLs that every Windows has.
if [ -f build/windows/zorv.exe ]; then
  for dll in $(x86_64-w64-mingw32-objdump -p build/windows/zorv.exe | sed -n 's/^\tDLL Name: //p'); do
    case ${dll,,} in
      kernel32.dll|msvcrt.dll|shell32.dll|user32.dll|advapi32.dll) ;;
      *) echo "zorv.exe needs $dll, which Windows does not have"; status=1 ;;
    esac
  done
fi
# The wine server stays a while after the last test; it is not needed now.
WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/zorv-wine} wineserver -k 2>/dev/null || true
echo "Windows build and tests under wine: $(( $(date +%s) - start )) s"
exit $status
