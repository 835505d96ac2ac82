// The line reader: the current input file read line by line into the
// decoding state's line buffer.  Every routine takes the parts of the run
// it works on (see Decoding in decode/output.hpp).
#pragma once

#include "decode/output.hpp"
#include "decode/state.hpp"

namespace zorv {

// Reads the next line of ifp into inline_ (length, endfile).
void readline(Decoder& dec);

}  // namespace zorv
