// Placeholder until the decode subsystem lands.
#include "decode/decode.hpp"

namespace zorv {
void readline(Run&) {}
void decode(Run&) {}
BOOLEAN begin_found(Run&) { return false; }
void getname(Run&) {}
void truncation(Run&) {}
void dotfoundprocess(Run&) {}
void processfile(Run&) {}
void process(Run&) {}
void closeoutput(Run&) {}
}  // namespace zorv
