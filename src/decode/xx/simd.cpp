// The xx full-line kernel, plain and on the vector unit (built for every
// instruction set that Highway can target here, the best one the machine
// has chosen at the first call).
//
// The vector kernel looks each character up by its two halves, as the
// base64 kernel does: a character is of the alphabet when the entries of
// its low and its high four bits share no bit, and its value is the
// character plus an offset chosen by its high four bits ("-" one less).
// The four values of each group are then put together as uu's are.
#include <cstring>

#include <string>
#include <vector>

#include "decode/kernels/kernels.hpp"
#include "decode/xx/kernel.hpp"

#if ZORV_SIMD

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "decode/xx/simd.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "decode/kernels/highway.hpp"

HWY_BEFORE_NAMESPACE();
namespace zorv::xx {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR

using D8 = hn::Full128<std::uint8_t>;

alignas(16) static constexpr std::uint8_t kLow[16] = {0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                                     0x11, 0x11, 0x13, 0x1a, 0x1b, 0x1a, 0x1b, 0x1b};
alignas(16) static constexpr std::uint8_t kHigh[16] = {0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                                      0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10};
// '+' - 43, '0' - 46, 'A' - 53, 'a' - 59 (mod 256).
alignas(16) static constexpr std::uint8_t kRoll[16] = {0, 0, 213, 210, 203, 203, 197, 197, 0, 0, 0, 0, 0, 0, 0, 0};
alignas(16) static constexpr std::uint8_t kGather[16] = {2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, 3, 7, 11, 15};

// The twelve bytes of every sixteen characters in the first twelve places
// of their block; characters outside the alphabet are marked in `bad`.
template <class D>
HWY_INLINE hn::Vec<D> Block(D d, hn::Vec<D> v, hn::Mask<D>& bad) {
    const hn::Repartition<std::uint32_t, D> d32;
    const auto nibble = hn::Set(d, 0x0f);
    const auto hi = hn::And(hn::ShiftRight<4>(v), nibble);
    const auto lookup = hn::And(hn::TableLookupBytes(hn::LoadDup128(d, kLow), hn::And(v, nibble)),
                                hn::TableLookupBytes(hn::LoadDup128(d, kHigh), hi));
    const auto outside = hn::Ne(lookup, hn::Zero(d));
    bad = hn::Or(bad, outside);
    auto values = hn::Add(v, hn::TableLookupBytes(hn::LoadDup128(d, kRoll), hi));
    values = hn::Add(values, hn::VecFromMask(d, hn::Eq(v, hn::Set(d, '-'))));
    // Outside the alphabet a character counts 0, as in the plain kernel.
    values = hn::IfThenZeroElse(outside, values);
    const auto w = hn::BitCast(d32, values);
    const auto bits = hn::Or(hn::Or(hn::ShiftLeft<18>(hn::And(w, hn::Set(d32, 0xffu))),
                                    hn::ShiftLeft<4>(hn::And(w, hn::Set(d32, 0xff00u)))),
                             hn::Or(hn::ShiftRight<10>(hn::And(w, hn::Set(d32, 0xff0000u))), hn::ShiftRight<24>(w)));
    return hn::TableLookupBytes(hn::BitCast(d, bits), hn::LoadDup128(d, kGather));
}

bool Full(const char* in, unsigned char* out) {
    const D8 d8;
    const auto* p = reinterpret_cast<const std::uint8_t*>(in);
    alignas(16) std::uint8_t tmp[16];
#if HWY_ARCH_X86 && HWY_CAP_GE256
    // Two blocks a vector: characters 0 to 31, and 28 to 59 (the second
    // overlaps the first by one group).
    const hn::Full256<std::uint8_t> d;
    auto bad = hn::FirstN(d, 0);
    const auto x = Block(d, hn::LoadU(d, p), bad), y = Block(d, hn::LoadU(d, p + 28), bad);
    hn::StoreU(hn::LowerHalf(d8, x), d8, out);
    hn::StoreU(hn::UpperHalf(d8, x), d8, out + 12);
    hn::StoreU(hn::LowerHalf(d8, y), d8, out + 21);
    hn::Store(hn::UpperHalf(d8, y), d8, tmp);
    std::memcpy(out + 33, tmp, 12);
    return hn::AllFalse(d, bad);
#else
    auto bad = hn::FirstN(d8, 0);
    // The last block overlaps the one before by one group; each store's
    // last four places are overwritten by the next, the last one's are not
    // stored.
    hn::StoreU(Block(d8, hn::LoadU(d8, p), bad), d8, out);
    hn::StoreU(Block(d8, hn::LoadU(d8, p + 16), bad), d8, out + 12);
    hn::StoreU(Block(d8, hn::LoadU(d8, p + 32), bad), d8, out + 24);
    hn::Store(Block(d8, hn::LoadU(d8, p + 44), bad), d8, tmp);
    std::memcpy(out + 33, tmp, 12);
    return hn::AllFalse(d8, bad);
#endif
}


// This target's kernel.
kernels::XxKernel Kernel() {
    static const std::string name = kernels::targetname(HWY_TARGET);
    return {name, &Full};
}
#else
// Never listed (see kernels::pertarget()).
kernels::XxKernel Kernel() { return {kernels::kPlain, &fullplain}; }
#endif

}  // namespace HWY_NAMESPACE
}  // namespace zorv::xx
HWY_AFTER_NAMESPACE();

#endif  // ZORV_SIMD

#include "decode/kernels/family.hpp"

#if !ZORV_SIMD || HWY_ONCE
ZORV_KERNEL_FAMILY(zorv::xx, XxKernel, xxkernels, xxkernel, &xx::fullplain)
#endif
