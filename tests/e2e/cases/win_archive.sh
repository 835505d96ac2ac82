# The Windows build has no archive reader: a tar or zip file among the
# inputs is named in one line, read as no article, kept, and the run goes
# on with the other files.
need_windows
source "$FIX/yenc.sh"
payload 3000 ../y.bin
uuy ../y.bin 0 ../e
art y1 '"y.bin" yEnc (1/1)' < ../e/y.001
python3 - <<'PY'
import tarfile, zipfile
with tarfile.open("arts.tar.gz", "w:gz") as t:
    t.add("y1", "p1")
with zipfile.ZipFile("arts.zip", "w") as z:
    z.write("y1", "p1")
PY

row "each archive named once, the plain file decoded and deleted at Y"
printf 'ny' | z '*'
verdict ../y.bin y.bin
ls
