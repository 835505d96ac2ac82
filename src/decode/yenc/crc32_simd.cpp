// CRC-32 by carry-less multiplication (the folding method): four 128-bit
// accumulators take 64 bytes a step, each multiplied by x^(512 + 32) and
// x^(512 - 32) modulo the polynomial and added to the next 64 bytes; at the
// end they fold into one, which stands for a 16-byte message with the same
// remainder, finished by the tables with the bytes left over.  Built for
// every instruction set that Highway can target here, the best one the
// machine has chosen at the first call; those without a carry-less
// multiply use the tables throughout.
#include "decode/yenc/crc32.hpp"

#if ZORV_SIMD

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "decode/yenc/crc32_simd.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace zorv::yenc {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

#if HWY_ARCH_X86 && HWY_TARGET <= HWY_SSE4 && !defined(HWY_DISABLE_PCLMUL_AES)

using D64 = hn::Full128<std::uint64_t>;
using V64 = hn::Vec<D64>;

// The constant pairs that move an accumulator on by 512 and by 128 bits:
// the low half multiplies by x^(bits + 32), the high half by x^(bits - 32),
// modulo the polynomial, as the 33-bit reflected values the multiply
// expects (detail::xpowmod(bits +- 32) << 1).
alignas(16) constexpr std::uint64_t kBy512[2] = {0x154442bd4u, 0x1c6e41596u};
alignas(16) constexpr std::uint64_t kBy128[2] = {0x1751997d0u, 0x0ccaa009eu};

HWY_INLINE V64 Fold(V64 acc, V64 k, V64 data) {
    return hn::Xor(hn::Xor(hn::CLMulLower(acc, k), hn::CLMulUpper(acc, k)), data);
}

HWY_INLINE V64 Load16(const unsigned char* p) {
    const hn::Full128<std::uint8_t> d8;
    return hn::BitCast(D64(), hn::LoadU(d8, p));
}

std::uint32_t Crc(std::uint32_t crc, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint32_t reg = ~crc;
    if (n < 128) return ~detail::crc32_raw(reg, p, n);
    const D64 d;
    const V64 k4 = hn::Load(d, kBy512), k1 = hn::Load(d, kBy128);
    alignas(16) std::uint64_t first[2] = {reg, 0};
    V64 x0 = hn::Xor(Load16(p), hn::Load(d, first)), x1 = Load16(p + 16), x2 = Load16(p + 32), x3 = Load16(p + 48);
    p += 64;
    n -= 64;
    while (n >= 64) {
        x0 = Fold(x0, k4, Load16(p));
        x1 = Fold(x1, k4, Load16(p + 16));
        x2 = Fold(x2, k4, Load16(p + 32));
        x3 = Fold(x3, k4, Load16(p + 48));
        p += 64;
        n -= 64;
    }
    V64 x = Fold(Fold(Fold(x0, k1, x1), k1, x2), k1, x3);
    while (n >= 16) {
        x = Fold(x, k1, Load16(p));
        p += 16;
        n -= 16;
    }
    alignas(16) unsigned char rest[16];
    hn::Store(hn::BitCast(hn::Full128<std::uint8_t>(), x), hn::Full128<std::uint8_t>(), rest);
    reg = detail::crc32_raw(0, rest, 16);
    return ~detail::crc32_raw(reg, p, n);
}

#else
std::uint32_t Crc(std::uint32_t crc, const void* data, std::size_t n) { return crc32_plain(crc, data, n); }
#endif

const char* CrcTarget() { return hwy::TargetName(HWY_TARGET); }

}  // namespace HWY_NAMESPACE
}  // namespace zorv::yenc
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace zorv::yenc {

HWY_EXPORT(Crc);
HWY_EXPORT(CrcTarget);

std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t n) {
    return HWY_DYNAMIC_DISPATCH(Crc)(crc, data, n);
}
const char* crc32target() { return HWY_DYNAMIC_DISPATCH(CrcTarget)(); }

}  // namespace zorv::yenc
#endif

#else  // without vector support

namespace zorv::yenc {

std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t n) { return crc32_plain(crc, data, n); }
const char* crc32target() { return "scalar"; }

}  // namespace zorv::yenc

#endif
