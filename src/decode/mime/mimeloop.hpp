// MIME attachments (base64, quoted-printable) and partial messages, as the
// decode step sees them.
#pragma once

#include "decode/encoding.hpp"

namespace zorv {

extern const Encoding kMimeEncoding;

// At the end of the decoding: the partial messages whose fragments did
// not all come, one line each.
void reportpartials(Decoding& d);

}  // namespace zorv
