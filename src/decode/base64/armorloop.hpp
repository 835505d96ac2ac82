// The begin-base64 form as the decode step sees it: "begin-base64 MODE
// NAME" starts it, "====" ends it.
#pragma once

#include "decode/encoding.hpp"

namespace zorv {

extern const Encoding kArmorEncoding;

}  // namespace zorv
