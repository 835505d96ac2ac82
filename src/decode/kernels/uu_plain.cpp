// The plain uu kernel: portable C++, the reference for the vector kernels.
#include <cstdint>
#include <cstring>

#include "decode/kernels/uu.hpp"

namespace zorv {

namespace {

// The 6-bit value of an encoded character; blank and backquote both give 0.
inline unsigned value(char c) { return (static_cast<unsigned char>(c) - 32u) & 63u; }

}  // namespace

Decoded uudecode(const char* in, int char_length, unsigned char* out) {
    const char* p = in;
    unsigned char* o = out;
    const int groups = char_length > 0 ? char_length / 4 : 0;
    for (int g = 0; g < groups; ++g, p += 4, o += 3) {
        const unsigned w = value(p[0]), x = value(p[1]), y = value(p[2]), z = value(p[3]);
        o[0] = static_cast<unsigned char>(w << 2 | x >> 4);
        o[1] = static_cast<unsigned char>((x & 15u) << 4 | y >> 2);
        o[2] = static_cast<unsigned char>((y & 3u) << 6 | z);
    }
    const int rest = char_length > 0 ? char_length % 4 : 0;
    if (rest > 0) {
        const unsigned w = value(p[0]), x = value(p[1]);
        p += 2;
        *o++ = static_cast<unsigned char>(w << 2 | x >> 4);
        if (rest >= 2) {
            const unsigned y = value(*p++);
            *o++ = static_cast<unsigned char>((x & 15u) << 4 | y >> 2);
            if (rest == 3) {
                const unsigned z = value(*p++);
                *o++ = static_cast<unsigned char>((y & 3u) << 6 | z);
            }
        }
    }
    return {static_cast<int>(p - in), static_cast<int>(o - out)};
}

bool uudecodefull(const char* in, unsigned char* out) {
    // Eight characters at a time (the last word overlaps the one before):
    // a byte below 32 sets its top bit in (w - 0x20..) & ~w.
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    std::uint64_t low = 0;
    for (int at : {0, 8, 16, 24, 32, 40, 48, 52}) {
        std::uint64_t w;
        std::memcpy(&w, in + at, sizeof w);
        low |= (w - kOnes * 32) & ~w & (kOnes * 128);
    }
    uudecode(in, 60, out);
    return low == 0;
}

}  // namespace zorv
