// The uu kernels on the vector unit, built once for every instruction set
// that Highway can target on this architecture (the scalar target excepted:
// the plain kernel stands for it, as for a build without vector support).
//
// Sixteen encoded characters at a time become twelve bytes: each character
// gives its value (c xor 32) and 63, which is (c - 32) and 63; the four
// values of a group, one in each byte of a 32-bit lane, are put together
// into the group's 24 bits, and the three bytes of every lane are gathered
// most significant first.
#include <cstring>
#include <string>
#include <vector>

#include "decode/kernels/kernels.hpp"
#include "decode/kernels/uu.hpp"

#if ZORV_SIMD

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "decode/kernels/uu.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "decode/kernels/highway.hpp"

HWY_BEFORE_NAMESPACE();
namespace zorv {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
using D8 = hn::Full128<std::uint8_t>;
using D32 = hn::Full128<std::uint32_t>;

// The bytes of every sixteen characters (every 128-bit block of the vector)
// in the first twelve places of their block (the last four places hold no
// result).
template <class D>
HWY_INLINE hn::Vec<D> Block(D d8, hn::Vec<D> chars) {
    const hn::Repartition<std::uint32_t, D> d32;
    const auto values = hn::And(hn::Xor(chars, hn::Set(d8, 0x20)), hn::Set(d8, 0x3f));
    // Lane bytes, lowest first: W, X, Y, Z; the group is W X Y Z, 6 bits each.
    const auto w = hn::BitCast(d32, values);
    const auto bits = hn::Or(hn::Or(hn::ShiftLeft<18>(hn::And(w, hn::Set(d32, 0xffu))),
                                    hn::ShiftLeft<4>(hn::And(w, hn::Set(d32, 0xff00u)))),
                             hn::Or(hn::ShiftRight<10>(hn::And(w, hn::Set(d32, 0xff0000u))), hn::ShiftRight<24>(w)));
    alignas(16) static constexpr std::uint8_t kGather[16] = {2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, 3, 7, 11, 15};
    return hn::TableLookupBytes(hn::BitCast(d8, bits), hn::LoadDup128(d8, kGather));
}

HWY_INLINE void StoreTwelve(hn::Vec<D8> v, unsigned char* out) {
    alignas(16) std::uint8_t tmp[16];
    hn::Store(v, D8(), tmp);
    std::memcpy(out, tmp, 12);
}

bool Full60(const char* in, unsigned char* out) {
    const D8 d8;
    const auto* p = reinterpret_cast<const std::uint8_t*>(in);
#if HWY_ARCH_X86 && HWY_CAP_GE256
    // Two blocks a vector: characters 0 to 31, and 28 to 59 (the second
    // overlaps the first by one group).
    const hn::Full256<std::uint8_t> d;
    const auto a = hn::LoadU(d, p), b = hn::LoadU(d, p + 28);
    const auto x = Block(d, a), y = Block(d, b);
    // Each store's last four places are overwritten by the next one.
    hn::StoreU(hn::LowerHalf(d8, x), d8, out);
    hn::StoreU(hn::UpperHalf(d8, x), d8, out + 12);
    hn::StoreU(hn::LowerHalf(d8, y), d8, out + 21);
    StoreTwelve(hn::UpperHalf(d8, y), out + 33);
    return hn::AllFalse(d, hn::Lt(hn::Min(a, b), hn::Set(d, 32)));
#else
    const auto a = hn::LoadU(d8, p), b = hn::LoadU(d8, p + 16), c = hn::LoadU(d8, p + 32), e = hn::LoadU(d8, p + 44);
    // Each store's last four places are overwritten by the next block; the
    // last block overlaps the one before by one group.
    hn::StoreU(Block(d8, a), d8, out);
    hn::StoreU(Block(d8, b), d8, out + 12);
    hn::StoreU(Block(d8, c), d8, out + 24);
    StoreTwelve(Block(d8, e), out + 33);
    const auto low = hn::Min(hn::Min(a, b), hn::Min(c, e));
    return hn::AllFalse(d8, hn::Lt(low, hn::Set(d8, 32)));
#endif
}

Decoded Groups(const char* in, int char_length, unsigned char* out) {
    const D8 d8;
    const int blocks = char_length > 0 ? char_length / 16 : 0;
    const auto* p = reinterpret_cast<const std::uint8_t*>(in);
    for (int k = 0; k < blocks; ++k) {
        const auto bytes = Block(d8, hn::LoadU(d8, p + 16 * k));
        // Only the last block's bytes must not reach beyond its own twelve.
        if (k + 1 < blocks)
            hn::StoreU(bytes, d8, out + 12 * k);
        else
            StoreTwelve(bytes, out + 12 * k);
    }
    const Decoded rest = uudecode(in + 16 * blocks, char_length - 16 * blocks, out + 12 * blocks);
    return {16 * blocks + rest.chars, 12 * blocks + rest.bytes};
}


// This target's kernel.
kernels::UuKernel Kernel() {
    static const std::string name = kernels::targetname(HWY_TARGET);
    return {name, &Groups, &Full60};
}
#else
// Never listed (see kernels::pertarget()).
kernels::UuKernel Kernel() { return {kernels::kPlain, &uudecode, &uudecodefull}; }
#endif

}  // namespace HWY_NAMESPACE
}  // namespace zorv
HWY_AFTER_NAMESPACE();

#endif  // ZORV_SIMD

#include "decode/kernels/family.hpp"

#if !ZORV_SIMD || HWY_ONCE
ZORV_KERNEL_FAMILY(zorv, UuKernel, uukernels, uukernel, &uudecode, &uudecodefull)
#endif
