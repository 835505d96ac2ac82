# The command-line rules: each row runs zorv in an empty directory; an
# early stop creates no log and no OK list.
row "no argument"; z </dev/null; files
row "/? first"; z /? '*.*' </dev/null
row "/? last is a name in the wrong place"; z '*.*' /? </dev/null
row "/L is not /l"; z /L '*.*' </dev/null
row "/x"; z /x '*.*' </dev/null
row "two names without /o: two patterns, a list run"; z a b </dev/null; files
row "/o right of the first name"; z a.01 /o a.100 </dev/null
row "/o alone: argument 0 sorts above /o"; z /o </dev/null; files
row "first name of the range greater"; z /o b.01 a.01 </dev/null; files
row "an error stops before a later option"; z /x /? </dev/null
row "/? acts at once, before a faulty argument"; z /? /x a </dev/null
