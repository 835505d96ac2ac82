# The clean-up at the end of a list run: the closing question and its
# answers, "/d", and an OK list that ends up empty.  Each row posts the
# 245-byte sample in two articles, p1 (1/2) and p2 (2/2), beside a note
# without data; the first key answers the question about suspects.
source "$FIX/decode/uu.sh"
post() {
  fresh
  { printf 'begin 644 pic.gif\n'; line pic 1; line pic 2; line pic 3; } | art p1 'pic.gif (1/2)'
  { line pic 4; line pic 5; line pic 6; printf '`\nend\n'; } | art p2 'pic.gif (2/2)'
  printf 'Subject: thanks\n\nno data here\n' > note
}

for keys in 'ny' 'nY' 'n?x\003y' 'nn' 'nN' 'nl' 'nL' 'n'; do
  row "answer keys: $(printf '%q' "$keys")"
  post; printf "$keys" | z '*'; files
done

row "answer l, then /r later deletes the parts and the list"
post; printf 'nl' | z '*' >/dev/null; show zorv_ok.log; z /r </dev/null; files

row "answer l, then another run replaces the list before /r"
post; printf 'nl' | z '*' >/dev/null; rm pic.gif
{ printf 'begin 644 b45.bin\n'; data b45; printf '`\nend\n'; } | art q1 'b45.bin (1/1)'
printf 'nl' | z 'q*' >/dev/null; show zorv_ok.log; z /r </dev/null; files

row "/d deletes without a question"
post; printf 'n' | z /d '*'; files

row "/d with the suspects decoded too deletes only the listed parts"
post; printf 'y' | z /d '*'; files

row "no complete posting: the empty list goes without a question"
post; rm p2; printf 'n' | z '*'; files
