// MIME attachments (base64, quoted-printable) and partial messages, as the
// decode step sees them.
#pragma once

#include "decode/encoding.hpp"

namespace zorv {

extern const Encoding kMimeEncoding;

}  // namespace zorv
