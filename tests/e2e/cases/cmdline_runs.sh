# Runs that get past the option loop and find nothing to decode.
row "one-file run of a missing file"
z /o nothere nothere </dev/null; files

row "the same with /l: the log's exact bytes"
z /l /o nothere nothere </dev/null; files; show zorv.log

row "/l alone is the log option and the pattern"
z /l </dev/null; files; show zorv.log

row "an option repeated"
fresh; z /l /l /o /o nothere nothere </dev/null; files; show zorv.log

row "a run without /l leaves an old log alone"
fresh; printf 'old log\n' > zorv.log; z /o nothere nothere </dev/null; show zorv.log

row "a second /l run replaces the first log"
z /l /o gone gone </dev/null; show zorv.log
