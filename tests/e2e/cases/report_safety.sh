# A part is deleted only when this run decoded it completely, only from
# the run's own list, and only once that list has taken its name.  Each row
# is a small crafted directory; the first key answers the question about
# suspects.
source "$FIX/decode/uu.sh"
# beside: a complete one-part posting next to the row's articles, so that
# the closing question is asked.
beside() { { printf 'begin 644 b45.bin\n'; data b45; printf '`\nend\n'; } | art ok.1 'b45.bin (1/1)'; }

truncated() {
  fresh; beside
  { printf 'begin 644 pic.gif\n'; line pic 1; line pic 2; line pic 3; } | art t.1 'pic.gif (1/2)'
  { line pic 4; line pic 5; } | art t.2 'pic.gif (2/2)'
}
row "a truncated last part, /d: both parts kept, the complete posting deleted"
truncated; printf 'n' | z /d '*'; files
row "a truncated last part, answer y"
truncated; printf 'ny' | z '*'; files
row "a truncated last part, answer l: the list names only the complete posting"
truncated; printf 'nl' | z '*'; show zorv_ok.log; files

row "a middle part without data: the output is announced, all three parts kept"
fresh; beside
{ printf 'begin 644 pic.gif\n'; line pic 1; line pic 2; } | art m.1 'pic.gif (1/3)'
printf 'the body of this article was lost\n' | art m.2 'pic.gif (2/3)'
{ line pic 5; line pic 6; printf '`\nend\n'; } | art m.3 'pic.gif (3/3)'
printf 'ny' | z '*'; files

row "an output given up at a begin line: its parts kept, also the one that completed another"
fresh; beside
{ printf 'begin 644 pic.gif\n'; line pic 1; line pic 2; line pic 3; } | art g.1 'pic.gif (1/2)'
{ printf 'begin 644 b90.bin\n'; data b90; printf '`\nend\n'; } | art g.2 'pic.gif (2/2)'
printf 'n' | z /d '*'; files

row "a text-only series and plain mails with 1/1: never decoded, kept"
fresh; beside
printf 'part one of the story\n' | art s.1 'story (1/2)'
printf 'part two of the story\n' | art s.2 'story (2/2)'
printf 'see you there\n' | art mail.1 'Re: party on 1/1'
printf 'END of the year\n' | art mail.2 'Re: plans for 1/1'
printf 'n' | z /d '*'; files

row "a part-0 description beside its complete posting: the description kept"
fresh
printf 'a picture of the lake, in two parts\n' | art d.0 'pic.gif (0/2)'
{ printf 'begin 644 pic.gif\n'; line pic 1; line pic 2; line pic 3; } | art d.1 'pic.gif (1/2)'
{ line pic 4; line pic 5; line pic 6; printf '`\nend\n'; } | art d.2 'pic.gif (2/2)'
printf 'n' | z /d '*'; files; same pic.gif pic

row "a carriage return in an article's name: never listed, read or deleted (the document is a suspect)"
fresh; beside
echo "the user's document" > important.doc
{ printf 'begin 644 b90.bin\n'; data b90; printf '`\nend\n'; } | art "$(printf 'important.doc\r')" 'b90.bin (1/1)'
printf 'n' | z /d '*'; files | cat -A | sed 's/\$$//'; show important.doc

row "case variants: the name is listed once, for the file the lookup finds; the other is never touched"
fresh
{ printf 'begin 644 b45.bin\n'; data b45; printf '`\nend\n'; } | art ART.1 'b45.bin (1/1)'
echo "another file, not a part" > Art.1
printf 'n' | z /d '*'; files; show Art.1

row "an article whose begin line names itself: an input of the run, so the name is refused and another offered; kept, the file decoded there, the article deleted"
fresh; beside
{ printf 'begin 644 self.uue\n'; data b90; printf '`\nend\n'; } | art self.uue 'self.uue (1/1)'
printf 'nky' | z '*'; files; same self_.uue b90

row "hard links named zorv.log and zorv_ok.log: replaced, the files they share stay"
fresh; beside
echo "a log elsewhere" > "$SCRATCH/outside.log"; ln "$SCRATCH/outside.log" zorv.log
echo "ok.1" > "$SCRATCH/outside.ok"; ln "$SCRATCH/outside.ok" zorv_ok.log
printf 'nl' | z /l 'ok.*'; files; (cd "$SCRATCH" && show outside.log && show outside.ok)

row "a stale scratch list of a run cut short is removed; a listed name it holds is not deleted"
fresh; beside; echo "stale" > victim.doc; printf 'victim.doc\n' > .zorv_ok.new
printf 'n' | z /d '*'; files

row "an end line without a line end closes its output in its own article: the third part, read with no output open, keeps every part of the posting"
fresh
{ printf 'begin 644 pic.gif\n'; line pic 1; line pic 2; line pic 3; } | art e.1 'pic.gif (1/3)'
{ line pic 4; line pic 5; line pic 6; printf '`\nend'; } | art e.2 'pic.gif (2/3)'
printf 'thanks for watching\n' | art e.3 'pic.gif (3/3)'
printf 'n' | z /d '*'; files; same pic.gif pic
