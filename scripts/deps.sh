#!/bin/bash
# Makes sure the Debian packages that building and testing zorv need are
# present: installs the missing ones when run as root, or names them.
set -u
# dpkg-dev (dpkg-shlibdeps), groff-base and binutils (readelf) serve the
# package and its check.
need=(cmake g++ make libgtest-dev libhwy-dev libarchive-dev sharutils uudeview mpack python3 perl dpkg-dev groff-base binutils strace)
# par2 (par2cmdline): the repair of PAR2 sets, and the fixtures of their cases.
need+=(par2)
# A BinHex 4.0 encoder and decoder for the BinHex cases (binhex, hexbin).
need+=(macutils)
# The terminal emulator that draws the screen for the pseudo-terminal cases.
need+=(python3-pyte)
# The validator of the report for scripts against its schema.
need+=(python3-jsonschema)
# The benchmark (bench/run.sh) and its smoke pass in .ci/run.
need+=(hyperfine time busybox valgrind)
[ "${ZORV_FUZZ_DEPS:-0}" = 1 ] && need+=(clang libclang-rt-14-dev)
# The Windows build and its tests under wine (the windows preset, .ci/run):
# the cross-compiler, wine, and GoogleTest's sources to build for the target.
[ "${ZORV_WINDOWS_DEPS:-0}" = 1 ] && need+=(mingw-w64 wine wine64 googletest)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq "${missing[@]}" >/dev/null || {
    echo "could not install: ${missing[*]}" >&2; exit 1; }
else
  echo "missing Debian packages; install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
