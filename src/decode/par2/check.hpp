// The outputs checked against the PAR2 sets posted with them, once every
// output of the run is finished: verified, renamed to the name their set
// gives them, repaired.
#pragma once

#include "decode/output.hpp"

namespace zorv {

// The PAR2 files are the outputs and the input files of the run that
// begin as PAR2 files do, and the files of the current directory named
// *.par2 or *.par that do;
// nothing is read when the run made no output, and nothing more when none
// of them is a PAR2 file.  Each output is matched to a file of a set by
// its name and length, or by the MD5 of its first 16 KiB and its length,
// and judged by the MD5 of the whole (the slices that are wrong counted
// when it is not right): "PAR2 Verified => %s" or "PAR2 Damaged => %s:
// %i of %i slices", its record taking the verdict.  One matched only by
// its first 16 KiB takes the set's name through the naming rules.  A set
// with damaged outputs and recovery blocks enough is repaired by par2
// when it is found, the repaired file verified here before it takes the
// output's place.
void checkpar2(Decoding& d);

}  // namespace zorv
