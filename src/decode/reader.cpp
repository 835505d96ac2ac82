// The line reader and the group decoder: the innermost loop of decoding.
#include <cstdint>
#include <cstring>

#include "decode/decode.hpp"

namespace zorv {

// Reads the next line of ifp into inline_.  A line that ends with a line
// feed is stored with it and leaves endfile clear; at the end of the data
// endfile is set, length counts what a last line without a line feed left,
// and the rest of inline_ keeps what earlier lines left there.
//
// A line longer than the buffer keeps its first kLineLimit characters (and a
// line feed after them), the rest is passed over through its line feed, and
// reading goes on with the next line: a long header line must not end the
// file.
void readline(Decoder& dec) {
    char* const line = dec.inline_.get();
    const int n = dec.ifp->getline(line, kLineLimit + 1);
    if (n > 0 && line[n - 1] == '\n') {
        dec.length = n - 1;
        dec.endfile = false;
    } else if (n <= kLineLimit) {
        dec.length = n;
        dec.endfile = true;
    } else {
        // A long line: the rest of it goes, through its line feed.
        for (int c = dec.ifp->getc(); c >= 0 && c != '\n';) c = dec.ifp->getc();
        line[kLineLimit] = '\n';
        dec.length = kLineLimit;
        dec.endfile = false;
    }
}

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

// Decodes char_length characters of inline_ from count on into outline at
// pos, moving both on.
void decode(Decoder& dec) {
    const Decoded d = uudecode_simd(dec.inline_.get() + dec.count, dec.char_length, dec.outline.get() + dec.pos);
    dec.count += d.chars;
    dec.pos += d.bytes;
}

}  // namespace zorv
