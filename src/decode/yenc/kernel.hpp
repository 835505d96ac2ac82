// The yEnc data decoder: every character but an escape gives one byte, its
// code minus 42; "=" escapes the character after it, which gives its code
// minus 106 (42 and 64); carriage returns and line feeds are no data and
// are passed over, also between an escape and its character.  Needs only
// the standard library.
#pragma once

#include <cstddef>

namespace zorv::yenc {

// Decodes the n characters at `in` into `out` (room for n bytes is
// enough) and returns the bytes written.  `escaped` tells on entry that the
// text before ended in an escape still waiting for its character, and on
// return whether this text does: a lone "=" at a line's end escapes the
// first character of the next line.  The reference that the vector
// decoder is held to.
std::size_t decode_plain(const unsigned char* in, std::size_t n, unsigned char* out, bool& escaped);

// The same on the vector unit, the instruction set chosen at the first
// call for the machine the program runs on; byte for byte the result of
// decode_plain().  Built without vector support it is decode_plain().
std::size_t decode(const unsigned char* in, std::size_t n, unsigned char* out, bool& escaped);

// The name of the instruction set that decode() runs on.
const char* decodetarget();

// One character by the rule above: the core of both decoders.
inline void decodeone(unsigned char c, unsigned char* out, std::size_t& o, bool& escaped) {
    if (c == '\r' || c == '\n') return;
    if (escaped) {
        out[o++] = static_cast<unsigned char>(c - 106);
        escaped = false;
    } else if (c == '=') {
        escaped = true;
    } else {
        out[o++] = static_cast<unsigned char>(c - 42);
    }
}

}  // namespace zorv::yenc
