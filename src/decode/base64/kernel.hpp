// The base64 kernel: the characters of a base64 body become bytes, line
// ends are passed over, and the kernel stops before the first character
// that is neither (padding, a blank, anything stray), which its caller
// judges.  The plain kernel is the reference; one vector kernel for each
// instruction set keeps the same contract, the run's chosen as
// decode/kernels/kernels.hpp says.  This header needs only the standard
// library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zorv::base64 {

// The values (0 to 63) of an unfinished group of four characters, carried
// from one call to the next.
struct Carry {
    std::uint8_t value[4] = {};
    int n = 0;  // 0 to 3
};

struct Step {
    std::size_t consumed = 0;  // characters taken: up to the stop, or all n
    std::size_t written = 0;   // bytes written to out
};

// Bytes of room that out needs beyond the 3 for every 4 characters of the
// carry and the input: the vector kernel stores whole vectors.
inline constexpr std::size_t kSlack = 16;
inline constexpr std::size_t outroom(std::size_t n) { return (n + 3) / 4 * 3 + kSlack; }

// The value of a character of the base64 alphabet, or -1.
inline int value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
inline bool lineend(unsigned char c) { return c == '\n' || c == '\r'; }

// Decodes in[0..n): every group of four alphabet characters (the carry's
// first) gives three bytes; CR and LF are passed over; it stops before any
// other character.  The 0 to 3 characters of a group not yet whole stay in
// the carry.  The plain kernel.
Step decodeplain(Carry& carry, const char* in, std::size_t n, unsigned char* out);

}  // namespace zorv::base64

namespace zorv::kernels {

// One instruction set's base64 kernel: decodeplain()'s results, byte for byte.
struct Base64Kernel {
    std::string_view target;  // "plain", or the vector instruction set's name
    base64::Step (*decode)(base64::Carry& carry, const char* in, std::size_t n, unsigned char* out);
    // The same contract with the characters classified by their ranges in
    // place of nibble tables: slower on the machines measured, kept beside
    // the run's kernel for the kernel bench and held to the plain one by
    // the tests.
    base64::Step (*ranges)(base64::Carry& carry, const char* in, std::size_t n, unsigned char* out);
};

// Every base64 kernel that can run here, the plain one first, in the order
// of targets().
std::span<const Base64Kernel> base64kernels();
// The base64 kernel of this run's instruction set.
const Base64Kernel& base64kernel();

}  // namespace zorv::kernels
