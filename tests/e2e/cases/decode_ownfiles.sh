# An output is never put over one of the run's own files or over an input
# of the run, whatever the name says: another name of the same file (a
# letter-case variant, a hard or a symbolic link) is told by what it opens,
# gets "Cannot Create a File Named ... Here" and the naming question, and
# the part it names is still read whole.
source "$FIX/decode/uu.sh"
# three NAME: pic.gif in three parts NAME1 to NAME3, its begin line naming
# what $begin says.
three() {
  { printf 'begin 644 %s\n' "${begin:-pic.gif}"; line pic 1; line pic 2; } | art "${1}1" "pic.gif (1/3)"
  { line pic 3; line pic 4; } | art "${1}2" "pic.gif (2/3)"
  { line pic 5; line pic 6; printf '`\nend\n'; } | art "${1}3" "pic.gif (3/3)"
}

row "a begin line naming the posting's last part in capitals (P3): refused, P3_ kept; every part read, the output whole, the parts deleted"
begin=P3 three p
printf 'nky' | z '*'; files; same P3_ pic

row "typed at the overwrite question: a hard link and a symbolic link to a part not yet read, each refused; the part read whole"
fresh; three p; echo "an old picture" > pic.gif; ln p3 hard.lnk; ln -s p3 soft.lnk
printf 'nrhard.lnk\ncsoft.lnk\nky' | z 'p?'; files; same soft_.lnk pic

row "a begin line naming a symbolic link to the log, /l: refused, the log whole"
fresh; ln -s zorv.log notes.txt
{ printf 'begin 644 notes.txt\n'; data b45; printf '`\nend\n'; } | art n.1 'notes.txt (1/1)'
printf 'nkn' | z /l '*'; files; same notes_.txt b45; astext zorv.log | tail -n 4

row "typed at the overwrite question: the OK list and its scratch file in capitals, each refused"
fresh; three p; echo "an old picture" > pic.gif
printf 'nrZORV_OK.LOG\nc.ZORV_OK.NEW\nkn' | z '*'; files
