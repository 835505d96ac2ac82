// CRC-32 as yEnc trailers give it (the polynomial of zlib, PNG and
// Ethernet, bit-reflected, started and ended inverted), and the joining of
// the CRCs of two adjacent pieces into the CRC of both.  Needs only the
// standard library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zorv::yenc {

// The CRC of n more bytes after those whose CRC is crc (0 for none), one
// table step per 16 bytes: the reference the vector version is held to.
std::uint32_t crc32_plain(std::uint32_t crc, const void* data, std::size_t n);

// The same through the run's yEnc kernel (kernel.hpp): by carry-less
// multiplication where the instruction set has it.
std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t n);

// The CRC of a piece A followed by a piece B of len2 bytes, from the CRC
// of A and that of B alone.
std::uint32_t crc32_combine(std::uint32_t crc1, std::uint32_t crc2, std::uint64_t len2);

namespace detail {
// x^n modulo the CRC polynomial, bit-reflected (x^0 is the top bit).
std::uint32_t xpowmod(std::uint64_t n);
// a times b modulo the polynomial, both bit-reflected.
std::uint32_t multmod(std::uint32_t a, std::uint32_t b);
// The CRC register after n bytes from the given register, without the
// inversions at start and end.
std::uint32_t crc32_raw(std::uint32_t reg, const unsigned char* p, std::size_t n);
}  // namespace detail

}  // namespace zorv::yenc
