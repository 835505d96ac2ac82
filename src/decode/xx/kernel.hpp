// The xx full-line kernel: the 60 characters of a full xx data line become
// its 45 bytes.  The plain kernel is the reference; one vector kernel for
// each instruction set gives the same, the run's chosen as
// decode/kernels/kernels.hpp says.  This header needs only the standard
// library.
#pragma once

#include <span>
#include <string_view>

namespace zorv::xx {

// Decodes the 60 characters at in into 45 bytes at out (out needs 48) and
// tells whether every character is of the xx alphabet.  The bytes are
// written either way, a character outside the alphabet counting 0.  The
// plain kernel.
bool fullplain(const char* in, unsigned char* out);

}  // namespace zorv::xx

namespace zorv::kernels {

// One instruction set's xx kernel: fullplain()'s results, byte for byte.
struct XxKernel {
    std::string_view target;  // "plain", or the vector instruction set's name
    bool (*full)(const char* in, unsigned char* out);
};

// Every xx kernel that can run here, the plain one first, in the order of
// targets().
std::span<const XxKernel> xxkernels();
// The xx kernel of this run's instruction set.
const XxKernel& xxkernel();

}  // namespace zorv::kernels
