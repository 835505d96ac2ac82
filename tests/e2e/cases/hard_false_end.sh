# A text line that only begins with "end" ("endless thanks to all posters")
# is text when data lines of the same output follow it: later in its own
# part, or in the next part before any begin line.  With no data after it,
# it ends the output as it always did; "end" alone (blanks and a carriage
# return after it at most) is the end line wherever it stands.
source "$FIX/decode/uu.sh"
# three NAME [LINES...]: pic.gif in three parts NAME1 to NAME3; the text
# given after each part's data (a printf format each, "" for none).
three() {
  { printf 'begin 644 pic.gif\n'; line pic 1; line pic 2; printf "${2:-}"; } | art "${1}1" 'pic.gif (1/3)'
  { line pic 3; line pic 4; printf "${3:-}"; } | art "${1}2" 'pic.gif (2/3)'
  { line pic 5; line pic 6; printf '`\nend\n'; printf "${4:-}"; } | art "${1}3" 'pic.gif (3/3)'
}

row "the clean posting: decoded, the parts deleted at y"
three p
printf 'ny' | z '*'; files; same pic.gif pic

row "\"endless thanks\" after the data of the middle part: text, the output goes on in the last part, the parts deleted at y"
fresh; three p '' '\nendless thanks to all posters\n'
printf 'ny' | z '*'; files; same pic.gif pic

row "the same after the first part's data, with a signature: text, the parts deleted at y"
fresh; three p '\nendless thanks to all posters\n-- \nposter\n'
printf 'ny' | z '*'; files; same pic.gif pic

row "\"end\" alone after the middle part's data: the output ends there, the last part's data in no output, every part kept"
fresh; three p '' 'end\n'
printf 'ny' | z '*'; files

row "\"end\" with blanks and a carriage return after it: the end line too"
fresh; three p '' 'end  \r\n'
printf 'ny' | z '*'; files

row "a line beginning with end after the last end line: nothing changes, the parts deleted at y"
fresh; three p '' '' '\nendless thanks\n'
printf 'ny' | z '*'; files; same pic.gif pic

row "a line beginning with end, then a part that begins a file of its own: the first output ends there, both decoded"
fresh
{ printf 'begin 644 b45.bin\n'; data b45; printf 'endless thanks\n'; } | art a1 'b45.bin (1/1)'
three p
printf 'nyy' | z '*'; files; same b45.bin b45; same pic.gif pic

row "a line beginning with end, then an article of text alone: the output ended before it, both parts kept (the second gave no data)"
fresh
{ printf 'begin 644 b45.bin\n'; data b45; printf 'endless thanks\n'; } | art a1 'b45.bin (1/2)'
printf 'Nothing here but text.\n' | art a2 'b45.bin (2/2)'
printf 'ny' | z '*'; files; same b45.bin b45

row "a line beginning with end where a posting's end line was lost, then a part of another posting without its begin line: the output ends at that line, the other part's data goes into no output"
fresh
{ printf 'begin 644 b45.bin\n'; data b45; printf 'endless thanks\n'; } | art a1 'b45.bin (1/1)'
{ line pic 3; line pic 4; line pic 5; line pic 6; printf '`\nend\n'; } | art q2 'pic.gif (2/2)'
printf 'yy' | z '*'; files; same b45.bin b45
