# Files made by real encoders decode byte for byte as GNU uudecode decodes
# them: GNU uuencode in its default format, and Python's binascii.b2a_uu
# with blanks (its default) and with backquotes for zero.
for tool in uuencode uudecode; do
  command -v $tool >/dev/null || { echo "needs $tool (sharutils)" >&2; exit 77; }
done
py=/usr/bin/python3
[ -x $py ] || py=$(command -v python3) || { echo "needs python3" >&2; exit 77; }

# payload SIZE FILE: SIZE bytes of fixed pseudo-random data.
# b2a NAME BACKTICK < DATA: the whole encoded file, the way Python's own uu
# module wrote it, from binascii.b2a_uu.
b2a() {
  $py -c '
import binascii, sys
name, tick = sys.argv[1], sys.argv[2] == "1"
data = sys.stdin.buffer.read()
out = sys.stdout.buffer
out.write(b"begin 644 " + name.encode() + b"\n")
for at in range(0, len(data), 45):
    out.write(binascii.b2a_uu(data[at:at + 45], backtick=tick))
out.write(binascii.b2a_uu(b"", backtick=tick) + b"end\n")' "$1" "$2"
}

mkdir ../ref
for size in 0 1 2 3 44 45 46 4500 $((3 * 1024 * 1024 + 1)); do
  payload $size ../data
  for enc in gnu py-blank py-backquote; do
    case $enc in
      gnu) uuencode ../data out.bin > art ;;
      py-blank) b2a out.bin 0 < ../data > art ;;
      py-backquote) b2a out.bin 1 < ../data > art ;;
    esac
    (cd ../ref && rm -f out.bin && uudecode ../work/art)
    "$ZORV" /o art art </dev/null >../console; st=$?
    if cmp -s out.bin ../ref/out.bin && cmp -s out.bin ../data; then verdict=same; else verdict=DIFFERENT; fi
    echo "$size bytes, $enc: $verdict, exit $st, announced $(grep -c "The UUDeCoded File is out.bin" ../console)x"
    rm -f art out.bin
  done
done
files
