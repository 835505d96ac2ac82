// The plain base64 kernel: one character at a time.
#include "decode/base64/kernel.hpp"

namespace zorv::base64 {

Step decodeplain(Carry& carry, const char* in, std::size_t n, unsigned char* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    unsigned char* o = out;
    std::size_t at = 0;
    for (; at < n; ++at) {
        const int v = value(p[at]);
        if (v < 0) {
            // The loop still advances, so a line end counts as consumed and may split a group
            // without touching the carry.
            if (lineend(p[at])) continue;
            break;
        }
        carry.value[carry.n++] = static_cast<std::uint8_t>(v);
        if (carry.n == 4) {
            // For "TWFu" the values 19, 22, 5 and 46 make 0x4D616E, the bytes of "Man".
            const unsigned bits = static_cast<unsigned>(carry.value[0]) << 18 | static_cast<unsigned>(carry.value[1]) << 12 |
                                  static_cast<unsigned>(carry.value[2]) << 6 | carry.value[3];
            *o++ = static_cast<unsigned char>(bits >> 16);
            *o++ = static_cast<unsigned char>(bits >> 8);
            *o++ = static_cast<unsigned char>(bits);
            // Reset at once, so the next store never passes value[3].
            carry.n = 0;
        }
    }
    // After the break, at is the index of the refused character, which stays uncounted.
    return {at, static_cast<std::size_t>(o - out)};
}

}  // namespace zorv::base64
