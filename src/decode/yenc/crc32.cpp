// CRC-32 by tables: sixteen bytes a step, each through its own table, and
// the polynomial arithmetic that joins two CRCs.
#include "decode/yenc/crc32.hpp"

#include <array>
#include <cstring>

namespace zorv::yenc {

namespace {

constexpr std::uint32_t kPoly = 0xedb88320u;  // bit-reflected

using Tables = std::array<std::array<std::uint32_t, 256>, 16>;

// tables[k][b]: the register after byte b followed by k zero bytes.
constexpr Tables maketables() {
    Tables t{};
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t c = b;
        for (int k = 0; k < 8; ++k) c = c & 1 ? (c >> 1) ^ kPoly : c >> 1;
        t[0][b] = c;
    }
    for (std::size_t k = 1; k < 16; ++k)
        for (std::size_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xff];
    return t;
}

constexpr Tables kTables = maketables();

inline std::uint32_t load32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

namespace detail {

std::uint32_t crc32_raw(std::uint32_t reg, const unsigned char* p, std::size_t n) {
    const auto& t = kTables;
    while (n >= 16) {
        const std::uint32_t a = load32(p) ^ reg, b = load32(p + 4), c = load32(p + 8), d = load32(p + 12);
        reg = t[15][a & 0xff] ^ t[14][(a >> 8) & 0xff] ^ t[13][(a >> 16) & 0xff] ^ t[12][a >> 24] ^
              t[11][b & 0xff] ^ t[10][(b >> 8) & 0xff] ^ t[9][(b >> 16) & 0xff] ^ t[8][b >> 24] ^
              t[7][c & 0xff] ^ t[6][(c >> 8) & 0xff] ^ t[5][(c >> 16) & 0xff] ^ t[4][c >> 24] ^
              t[3][d & 0xff] ^ t[2][(d >> 8) & 0xff] ^ t[1][(d >> 16) & 0xff] ^ t[0][d >> 24];
        p += 16;
        n -= 16;
    }
    while (n-- > 0) reg = (reg >> 8) ^ t[0][(reg ^ *p++) & 0xff];
    return reg;
}

std::uint32_t multmod(std::uint32_t a, std::uint32_t b) {
    std::uint32_t m = 1u << 31, p = 0;
    for (;;) {
        if (a & m) {
            p ^= b;
            if ((a & (m - 1)) == 0) break;
        }
        m >>= 1;
        b = b & 1 ? (b >> 1) ^ kPoly : b >> 1;
    }
    return p;
}

std::uint32_t xpowmod(std::uint64_t n) {
    // x^(2^k) for every bit k of n, multiplied together.
    std::uint32_t result = 1u << 31;  // x^0
    std::uint32_t square = 1u << 30;  // x^1
    for (; n != 0; n >>= 1) {
        if (n & 1) result = multmod(result, square);
        square = multmod(square, square);
    }
    return result;
}

}  // namespace detail

std::uint32_t crc32_plain(std::uint32_t crc, const void* data, std::size_t n) {
    return ~detail::crc32_raw(~crc, static_cast<const unsigned char*>(data), n);
}

std::uint32_t crc32_combine(std::uint32_t crc1, std::uint32_t crc2, std::uint64_t len2) {
    // A's register moves on over len2 zero bytes (times x^(8 len2)); B's
    // CRC then adds in, the inversions cancelling out.
    return detail::multmod(detail::xpowmod(8 * len2), crc1) ^ crc2;
}

}  // namespace zorv::yenc
