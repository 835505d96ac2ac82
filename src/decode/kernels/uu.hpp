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
