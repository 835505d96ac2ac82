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
set -euo pipefail
cd "$(dirname "$0")/../src"

floor() {
    case "$1" in
    host) echo 0 ;; ask | article) echo 1 ;; fileset | decode) echo 2 ;; ordering) echo 3 ;;
    report) echo 4 ;; run) echo 5 ;; main.cpp) echo 6 ;; *) echo "" ;;
    esac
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
