# A directory where nothing can be created: the run says so, goes on
# without the log and the OK list, and ends with status 3.
need_nobody
echo text > a.01
chmod 555 .
as_nobody "$ZORV" /l /o a.01 a.01 </dev/null; echo "[exit $?]"
as_nobody "$ZORV" /o a.01 a.01 </dev/null; echo "[exit $?]"
chmod 755 .
files
