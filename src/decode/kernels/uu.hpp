// The uu kernel: encoded characters to bytes, the innermost work of the uu
// decoder.  Needs nothing but the standard library; the instruction set is
// chosen as kernels.hpp says.
#pragma once

#include <span>
#include <string_view>

namespace zorv {

// What decoding a run of encoded characters took and gave.
struct Decoded {
    int chars;  // characters read
    int bytes;  // bytes written
};

// The encoded characters that a byte count takes: four for three, and a
// part group for the rest (negative counts come out negative).
constexpr int charlength(int bytes) { return bytes * 4 / 3 + (bytes * 4 % 3 != 0 ? 1 : 0); }

// The group decoding of the line encodings, over any alphabet: `value`
// gives the 6-bit value of an encoded character.  Whole groups of four
// give three bytes each; a tail of one to three characters gives as many
// bytes and reads one character more.  Nothing for a count of 0 or less.
template <class Value>
inline Decoded decodegroupsby(Value value, const char* in, int char_length, unsigned char* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(in);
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
    return {static_cast<int>(reinterpret_cast<const char*>(p) - in), static_cast<int>(o - out)};
}

// ---- the plain kernel, the reference

// Decodes char_length encoded characters: whole groups of four give three
// bytes each; a tail of one to three characters gives as many bytes and
// reads one character more.  Nothing for a count of 0 or less.
Decoded uudecode(const char* in, int char_length, unsigned char* out);
// Decodes the 60 encoded characters of a full data line into 45 bytes, and
// tells whether every one of them has a code of 32 or more (no line feed,
// carriage return or Ctrl-Z among them).  The 45 bytes are written either
// way.
bool uudecodefull(const char* in, unsigned char* out);

namespace kernels {

// One instruction set's uu kernel: the two cores above, with their results
// byte for byte (and nothing written past them).
struct UuKernel {
    std::string_view target;  // "plain", or the vector instruction set's name
    Decoded (*groups)(const char* in, int char_length, unsigned char* out);
    bool (*full)(const char* in, unsigned char* out);
};

// Every uu kernel that can run here: the plain one first, then one for each
// vector instruction set of targets(), in that order.
std::span<const UuKernel> uukernels();

// The uu kernel of this run's instruction set.
const UuKernel& uukernel();

}  // namespace kernels
}  // namespace zorv
