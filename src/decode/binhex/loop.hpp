// BinHex 4.0 as the decode step sees it: the colon-framed text after a
// "(This file must be converted" line.
#pragma once

#include "decode/encoding.hpp"

namespace zorv {

extern const Encoding kBinhexEncoding;

}  // namespace zorv
