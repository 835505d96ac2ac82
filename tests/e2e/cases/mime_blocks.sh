# Base64 attachments decoded straight into the output's blocks of 1 MiB:
# whatever size the data has against the block (a byte short of it,
# exactly it, a byte past the room a step may write beyond it, several
# blocks and an odd tail), the file comes out whole and its Content-MD5
# (as mpack writes it) is checked over the bytes as they were written; a
# character changed in the third block is damaged data; an output that
# passes the file-size limit in its second block is reported once.
command -v mpack >/dev/null || { echo "needs mpack" >&2; exit 77; }
py=/usr/bin/python3
[ -x $py ] || py=$(command -v python3) || { echo "needs python3" >&2; exit 77; }
mkdir -p ../ref ../msg
# message SIZE: ../msg/one, file.bin (SIZE random bytes) as one mpack
# message with its Content-MD5, its ids fixed.
message() {
  payload "$1" ../ref/file.bin
  (cd ../msg && rm -f one && cp ../ref/file.bin . && mpack -s 'the file' -o one file.bin && rm file.bin)
  perl -pi -e 's/^Subject: the file$/Subject: the file (1\/1)/; s/<[0-9]+\.[0-9]+\@[^>]*>/<msg\@example.org>/g' ../msg/one
}

for size in 1048575 1048576 1052673 3145733; do
  row "$size bytes with a Content-MD5: decoded, checked, deleted"
  fresh; message $size
  grep -c '^Content-MD5' ../msg/one
  cp ../msg/one post
  printf '' | z /d '*' | tr '\r' '\n' | grep -v '^ *$'; files; same file.bin file.bin
done

row "3145733 bytes, one character changed in the third block (still good base64): damaged data, kept"
fresh
perl -pe 's/^([A-Za-z0-9+\/])([A-Za-z0-9+\/]{71})$/($1 eq "A" ? "B" : "A").$2/e if $. == 30000' ../msg/one > post
printf '' | z /d '*' | tr '\r' '\n' | grep -v '^ *$'; files

if posix_row "3145733 bytes past a file-size limit of 1.5 MiB: reported once, the message kept" "ulimit"; then
fresh; cp ../msg/one post
( trap '' XFSZ; ulimit -f 1536; printf '' | z /d '*' ) | tr '\r' '\n' | grep -v '^ *$'
ls; stat -c '%s' file.bin
fi
