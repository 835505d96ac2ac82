// The yEnc decoder as the decode step sees it: a line beginning "=ybegin "
// (with the size= or name= of a header) starts a yEnc part; its =ypart
// line places it, its data lines go to its file's output at their offset,
// its =yend line checks it.  A part that is still open when its input file
// ends goes on in the next one (after that file's header lines).
#pragma once

#include "decode/encoding.hpp"

namespace zorv {

extern const Encoding kYencEncoding;

}  // namespace zorv
