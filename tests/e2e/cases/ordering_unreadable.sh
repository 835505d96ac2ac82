# An article that cannot be read (run as nobody, since root reads
# anything): the header scan makes it a suspect with both defaults, it is
# reported, and on y its decoding reports that it cannot be opened.  The
# readable posting is decoded all the same.
need_nobody
source "$FIX/decode/uu.sh"
chmod 777 .
{ printf 'begin 644 one.bin\n'; data b45; printf '`\nend\n'; } | art a.01 'one.bin (1/1)'
{ printf 'begin 644 two.bin\n'; data b90; printf '`\nend\n'; } | art b.01 'two.bin (1/1)'
chmod 000 b.01
printf 'yl' | as_nobody "$ZORV" /l '*.*'; echo "[exit $?]"
show zorv_ok.log; show zorv.log; same one.bin b45
chmod 644 b.01; files
