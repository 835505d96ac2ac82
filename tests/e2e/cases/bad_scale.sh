# 20,000 articles in one directory: 6,666 postings of three parts each, the
# parts' file names sorted by part rather than by posting, and two notes
# without a Subject line.  Every posting decodes byte for byte, the notes
# are the only suspects, and "y" at the end deletes exactly the 19,998
# parts.  The console is summed up, not shown line by line.
wine_too_slow "each of 6,666 new outputs reads the directory of 20,000 entries, over 5 minutes"
perl -MDigest::MD5=md5 -e '
  my $expect = "$ENV{SCRATCH}/expect";
  mkdir $expect or die;
  for my $k (1 .. 6666) {
    my $data = join "", map { md5("$k/$_") } 1 .. 7;              # 112 bytes
    my $name = sprintf "f%05d.bin", $k;
    open my $e, ">", "$expect/$name" or die; print $e $data; close $e;
    my @lines = split /^/, pack("u", $data);                       # 45, 45, 22 bytes
    my @body = ("begin 644 $name\n" . $lines[0], $lines[1], $lines[2] . "`\nend\n");
    for my $p (1 .. 3) {
      open my $f, ">", sprintf("p%d.%05d", $p, $k) or die;
      printf $f "From: poster\@example.org\nSubject: %s (%d/3)\nDate: Mon, 3 Apr 95 10:00:00 GMT\n\n%s",
        $name, $p, $body[$p - 1];
      close $f;
    }
  }
  for my $n ("note.1", "note.2") { open my $f, ">", $n or die; print $f "From: someone\n\nthanks\n"; close $f }'

c=$SCRATCH/console
printf 'ny' | z /l '*' > "$c"
tr '\r' '\n' < "$c" | grep -v '^Reading\|^Start to Write\|^The UUDeCoded File is\|^ *$' | grep -v '^@'
echo "reading lines: $(tr '\r' '\n' < "$c" | grep -c '^Reading........ ')"
echo "decoded files: $(tr '\r' '\n' < "$c" | grep -c '^The UUDeCoded File is f[0-9]*\.bin')"
echo "log lines of decoded files: $(grep -c '^The UUDeCoded File is' zorv.log)"
echo "parts left: $(ls | grep -c '^p[123]\.')"
ls | grep -v '^f[0-9]*\.bin$' | head -20
(cd "$SCRATCH/expect" && md5sum f*.bin) > "$SCRATCH/want"; md5sum f*.bin > "$SCRATCH/got"
cmp -s "$SCRATCH/want" "$SCRATCH/got" && echo "all $(wc -l < "$SCRATCH/got") outputs byte for byte" || echo "OUTPUTS DIFFER"
