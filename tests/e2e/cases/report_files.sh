# The log and the OK list are created as new regular files: a symbolic link
# of either name is replaced, and what it points at is never written.
if posix_row "links named zorv.log and zorv_ok.log pointing outside" "ln -s"; then
echo precious > "$SCRATCH/outside.log"; echo list > "$SCRATCH/outside.ok"
ln -s "$SCRATCH/outside.log" zorv.log; ln -s "$SCRATCH/outside.ok" zorv_ok.log
z /l /o none none </dev/null; files; show zorv.log
files "$SCRATCH" | grep outside
fi

if posix_row "a dangling link named zorv.log" "ln -s"; then
fresh; ln -s "$SCRATCH/nowhere" zorv.log
z /l /o none none </dev/null; files; test ! -e "$SCRATCH/nowhere" && echo "nothing made outside"
fi

row "a directory named zorv_ok.log cannot be replaced"
fresh; mkdir zorv_ok.log
z /o none none </dev/null; files
