// The yEnc kernels: the data decoder and the CRC, the innermost work of
// the yEnc decoder.  Needs only the standard library; the instruction set
// is chosen as decode/kernels/kernels.hpp says.
//
// The data decoder: every character but an escape gives one byte, its
// code minus 42; "=" escapes the character after it, which gives its code
// minus 106 (42 and 64); carriage returns and line feeds are no data and
// are passed over, also between an escape and its character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zorv::yenc {

// Decodes the n characters at `in` into `out` (room for n bytes is
// enough) and returns the bytes written.  `escaped` tells on entry that the
// text before ended in an escape still waiting for its character, and on
// return whether this text does: a lone "=" at a line's end escapes the
// first character of the next line.  The reference that the vector
// decoder is held to.
std::size_t decode_plain(const unsigned char* in, std::size_t n, unsigned char* out, bool& escaped);

// The same through the run's yEnc kernel; byte for byte the result of
// decode_plain().
std::size_t decode(const unsigned char* in, std::size_t n, unsigned char* out, bool& escaped);

// What decodelines() took from the start of a text.
struct LinesDecoded {
    std::size_t chars = 0;  // the characters of the lines, line feeds included
    std::size_t bytes = 0;  // the bytes decoded from them
    std::size_t lines = 0;
    std::size_t first = 0;  // the first line's length without its line feed (when lines > 0)
};

// Decodes as decode() does the longest run of whole lines at the start of
// the n characters at `in` (each ending in a line feed among them) none of
// which begins with "." or "=y", nor with "b" when `orb`: the lines that
// are data by their first characters.  The text starts a line.  The
// reference that the vector version is held to.
LinesDecoded decodelines_plain(const unsigned char* in, std::size_t n, unsigned char* out, bool& escaped, bool orb);

// The same through the run's yEnc kernel.
LinesDecoded decodelines(const unsigned char* in, std::size_t n, unsigned char* out, bool& escaped, bool orb);

// Whether a line of (at least) the n characters at `line`, n > 0, stops
// decodelines().
inline bool stopsrun(const unsigned char* line, std::size_t n, bool orb) {
    const unsigned char c = line[0];
    return c == '.' || (c == '=' && (n < 2 || line[1] == 'y')) || (orb && c == 'b');
}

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

namespace zorv::kernels {

// One instruction set's yEnc kernel: the data decoders above and the CRC
// of crc32.hpp, with the plain ones' results byte for byte (and nothing
// written past them).
struct YencKernel {
    std::string_view target;  // "plain", or the vector instruction set's name
    std::size_t (*decode)(const unsigned char* in, std::size_t n, unsigned char* out, bool& escaped);
    std::uint32_t (*crc32)(std::uint32_t crc, const void* data, std::size_t n);
    yenc::LinesDecoded (*decodelines)(const unsigned char* in, std::size_t n, unsigned char* out, bool& escaped, bool orb);
};

// Every yEnc kernel that can run here: the plain one first, then one for
// each vector instruction set of targets(), in that order.
std::span<const YencKernel> yenckernels();

// The yEnc kernel of this run's instruction set.
const YencKernel& yenckernel();

}  // namespace zorv::kernels
