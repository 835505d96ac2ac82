// The plain yEnc data decoder.
#include "decode/yenc/kernel.hpp"

namespace zorv::yenc {

std::size_t decode_plain(const unsigned char* in, std::size_t n, unsigned char* out, bool& escaped) {
    std::size_t o = 0;
    bool esc = escaped;
    for (std::size_t i = 0; i < n; ++i) decodeone(in[i], out, o, esc);
    escaped = esc;
    return o;
}

}  // namespace zorv::yenc
