# "/r" deletes what an OK list left by an earlier run names, and the list.
row "no OK list"
z /r </dev/null; files

row "listed parts, any letter case, missing names, an empty line, a last name without line end"
echo one > a.01; echo two > A.02; echo kept > b.01; echo last > c.01
printf 'a.01\na.02\nmissing.03\n\nc.01' > zorv_ok.log
z /r </dev/null; files

row "/r acts at once, before an option error"
fresh; echo one > a.01; printf 'a.01\n' > zorv_ok.log
z /r /x </dev/null; files

if posix_row "only regular files of this directory and below it, named by plain paths, are deleted" "ln -s"; then
fresh
echo victim > "$SCRATCH/victim"; echo outside > "$SCRATCH/abs"; mkdir sub; echo in > sub/x
echo target > "$SCRATCH/target"; ln -s "$SCRATCH/target" lnk; ln -s sub sublink
printf '%s\n' ../victim "$SCRATCH/abs" sub 'sub\x' sub/x sublink lnk . .. > zorv_ok.log
z /r </dev/null; files; files "$SCRATCH" | grep -E 'victim|abs|target'; files sub
fi
