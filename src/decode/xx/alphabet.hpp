// The alphabets of the line encodings: uu, where every character stands for
// (code - 32) and 63 and the alphabet runs from blank to backquote, and xx,
// which writes the 64 values as "+-0-9A-Za-z" so that gateways that mangle
// uu's punctuation leave it whole.  Both write a line as a length character
// (the value that is the line's byte count), then four characters for
// every three bytes; a full line carries 45 bytes.  The routines here work
// on either table, so that a rule made for one encoding holds for the
// other.
#pragma once

#include <array>
#include <cstdint>

#include "decode/kernels/uu.hpp"

namespace zorv::lines {

struct Alphabet {
    std::array<std::uint8_t, 256> value{};   // the 6-bit value every code decodes to
    std::array<bool, 256> member{};          // the code is one of the alphabet's 64 characters
    std::array<std::int16_t, 256> bytes{};   // the byte count a length character stands for
                                             // (negative: the line never yields data)
    char full = 0;        // the length character of a full line
    char zero = 0;        // the length character of a line of no bytes: the terminator
};

inline constexpr int kFullBytes = 45;
inline constexpr int kFullChars = 60;

// The uu alphabet.  Every code decodes to (code - 32) and 63; a length
// character counts code - 32 bytes from "!" (1) on, up to "_" (63).
const Alphabet& uu();
// The xx alphabet.  A code outside it decodes to 0 (and is not a member).
const Alphabet& xx();

using zorv::charlength;
using zorv::Decoded;

// Decodes char_length encoded characters: whole groups of four give three
// bytes each; a tail of one to three characters gives as many bytes and
// reads one character more.  Nothing for a count of 0 or less.
Decoded decodegroups(const Alphabet& a, const char* in, int char_length, unsigned char* out);

// How the decode loop takes a line (its line feed not counted in length): a
// full data line (the full length character and 60 characters), a
// terminator line, a full line with one extra character, or any other line.
enum class LineClass { full, terminator, fullextra, other };
struct Classified {
    LineClass cls;
    int char_length;  // the characters its length character calls for
};
Classified classify(const Alphabet& a, const char* line, int length);

// A well-formed short data line: its length character counts 1 to 45
// bytes and the characters after it are at least as many as those need
// and at most one more than its whole groups take.
bool shortline(const Alphabet& a, const char* line, int length);

// Every character of the line is of the alphabet.
bool allmembers(const Alphabet& a, const char* line, int length);

}  // namespace zorv::lines
