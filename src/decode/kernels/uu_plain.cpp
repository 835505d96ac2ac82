// The plain uu kernel: portable C++, the reference for the vector kernels.
#include <cstdint>
#include <cstring>

#include "decode/kernels/uu.hpp"

namespace zorv {

Decoded uudecode(const char* in, int char_length, unsigned char* out) {
    // The 6-bit value of an encoded character; blank and backquote both give 0.
    return decodegroupsby([](unsigned char c) { return (c - 32u) & 63u; }, in, char_length, out);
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
