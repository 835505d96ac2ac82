#!/bin/bash
# Fails when an include runs up the house.  Every folder under src/ is a
# room with a floor; a file may include its own room's headers and those of
# rooms on lower floors only (rooms on one floor do not see each other):
#   0 host      the operating system, behind one interface
#   1 ask       messages, questions and the log
#   1 article   an article as a value, and the mbox splitter
#   2 fileset   the name list and the walk
#   2 decode    the decoders and the output lifecycle (decode/<name>/ too)
#   3 ordering  the header scan and the plan
#   4 report    the log file, the OK list and the clean-up
#   5 run       the run sequence
#   6 main.cpp  the program
# A quoted include that names no room is an error too, so a new room gets a
# floor here before it is used.
#
# Inside decode/ the files stand on floors of their own, by what they are:
#   0 the pure cores and kernels (everything not named below): the yEnc
#     header, CRC and assembly, the base64 kernel and decoder, the xx
#     alphabet, the MIME header, reader and quoted-printable, the MD5
#     digest, the evidence, the uu kernel and the damage rules; they need
#     the standard library and one another only
#   1 the line reader, the decoding state, the outputs and the contract an
#     encoding fulfils (decode/encoding.hpp)
#   2 the encoding loops: uu/, and each folder's loop (*loop.*, decoder.*,
#     state.hpp, outputs.cpp): what decodes the lines of one encoding; and
#     the PAR2 check (par2/check.*), which works on the finished outputs
#   3 the registry (encodings.*) and the per-file step (step.cpp): the one
#     place that sees every encoding
# A file there may include files of lower floors, and of its own floor in
# its own folder (a core any core: the MIME body decoder uses the base64
# one); one loop never sees another.
set -euo pipefail
cd "$(dirname "$0")/../src"

floor() {
    case "$1" in
    host) echo 0 ;; ask | article) echo 1 ;; fileset | decode) echo 2 ;; ordering) echo 3 ;;
    report) echo 4 ;; run) echo 5 ;; main.cpp) echo 6 ;; *) echo "" ;;
    esac
}

decodefloor() {
    case "$1" in
    decode/encodings.* | decode/step.cpp) echo 3 ;;
    decode/uu/* | decode/*/*loop.* | decode/*/decoder.* | decode/*/state.hpp | decode/*/outputs.cpp | decode/par2/check.*) echo 2 ;;
    decode/decode.hpp | decode/reader.cpp | decode/state.hpp | decode/output.* | decode/encoding.hpp | decode/lines.hpp) echo 1 ;;
    *) echo 0 ;;
    esac
}

# The folder of a file inside decode/ ("decode" for those at its top).
decodefolder() {
    local rest=${1#decode/}
    [ "$rest" = "${rest%%/*}" ] && echo decode || echo "${rest%%/*}"
}

bad=0
while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    target=$(sed -E 's/^[^"]*"([^"]*)".*/\1/' <<<"$rest")
    from=${file%%/*}
    to=${target%%/*}
    [ "$to" = "$target" ] && to=""  # a header beside the file, without a folder
    if [ -z "$to" ]; then
        echo "src/$file:$line: include \"$target\" names no room" >&2
        bad=1
        continue
    fi
    if [ "$from" = decode ] && [ "$to" = decode ]; then
        f=$(decodefloor "$file") t=$(decodefloor "$target")
        if [ "$t" -gt "$f" ] || { [ "$t" -eq "$f" ] && [ "$f" -gt 0 ] &&
            [ "$(decodefolder "$file")" != "$(decodefolder "$target")" ]; }; then
            echo "src/$file:$line: include \"$target\" runs up inside decode/ (floor $f to floor $t)" >&2
            bad=1
        fi
        continue
    fi
    [ "$from" = "$to" ] && continue
    f=$(floor "$from") t=$(floor "$to")
    if [ -z "$f" ] || [ -z "$t" ]; then
        echo "src/$file:$line: include \"$target\": room ${f:+$to}${f:-$from} has no floor" >&2
        bad=1
    elif [ "$t" -ge "$f" ]; then
        echo "src/$file:$line: include \"$target\" runs up from $from (floor $f) to $to (floor $t)" >&2
        bad=1
    fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.cpp' --include='*.hpp' . | sed 's|^\./||')

if [ "$bad" -ne 0 ]; then
    echo "check-includes: includes run up (see above)" >&2
    exit 1
fi
echo "check-includes: no include runs up"
