# A directory where nothing can be created: the OK list cannot be made, so
# the run says so and stops before it reads, decodes or makes anything,
# with status 3.
need_nobody
echo text > a.01
chmod 555 .
as_nobody "$ZORV" /l /o a.01 a.01 </dev/null; echo "[exit $?]"
as_nobody "$ZORV" /o a.01 a.01 </dev/null; echo "[exit $?]"
chmod 755 .
files
