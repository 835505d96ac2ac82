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

#include "decode/xx/kernel.hpp"

#if ZORV_SIMD

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "decode/xx/simd.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace zorv::xx {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_SCALAR
bool Full(const char* in, unsigned char* out) { return fullplain(in, out); }
#else

using D8 = hn::Full128<std::uint8_t>;
using D32 = hn::Full128<std::uint32_t>;

// The twelve bytes of sixteen characters in the first twelve places, and
// whether all sixteen are of the alphabet.
HWY_INLINE hn::Vec<D8> Block(hn::Vec<D8> v, hn::Mask<D8>& bad) {
    const D8 d;
    const D32 d32;
    alignas(16) static constexpr std::uint8_t kLow[16] = {0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                                         0x11, 0x11, 0x13, 0x1a, 0x1b, 0x1a, 0x1b, 0x1b};
    alignas(16) static constexpr std::uint8_t kHigh[16] = {0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                                          0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10};
    // '+' - 43, '0' - 46, 'A' - 53, 'a' - 59 (mod 256).
    alignas(16) static constexpr std::uint8_t kRoll[16] = {0, 0, 213, 210, 203, 203, 197, 197, 0, 0, 0, 0, 0, 0, 0, 0};
    alignas(16) static constexpr std::uint8_t kGather[16] = {2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, 3, 7, 11, 15};
    const auto nibble = hn::Set(d, 0x0f);
    const auto hi = hn::And(hn::ShiftRight<4>(v), nibble);
    const auto lookup = hn::And(hn::TableLookupBytes(hn::Load(d, kLow), hn::And(v, nibble)),
                                hn::TableLookupBytes(hn::Load(d, kHigh), hi));
    bad = hn::Or(bad, hn::Ne(lookup, hn::Zero(d)));
    auto values = hn::Add(v, hn::TableLookupBytes(hn::Load(d, kRoll), hi));
    values = hn::Add(values, hn::VecFromMask(d, hn::Eq(v, hn::Set(d, '-'))));
    // Outside the alphabet a character counts 0, as in the plain kernel.
    values = hn::IfThenZeroElse(hn::Ne(lookup, hn::Zero(d)), values);
    const auto w = hn::BitCast(d32, values);
    const auto bits = hn::Or(hn::Or(hn::ShiftLeft<18>(hn::And(w, hn::Set(d32, 0xffu))),
                                    hn::ShiftLeft<4>(hn::And(w, hn::Set(d32, 0xff00u)))),
                             hn::Or(hn::ShiftRight<10>(hn::And(w, hn::Set(d32, 0xff0000u))), hn::ShiftRight<24>(w)));
    return hn::TableLookupBytes(hn::BitCast(d, bits), hn::Load(d, kGather));
}

bool Full(const char* in, unsigned char* out) {
    const D8 d;
    const auto* p = reinterpret_cast<const std::uint8_t*>(in);
    auto bad = hn::FirstN(d, 0);
    // The last block overlaps the one before by one group; each store's
    // last four places are overwritten by the next, the last one's are not
    // stored.
    hn::StoreU(Block(hn::LoadU(d, p), bad), d, out);
    hn::StoreU(Block(hn::LoadU(d, p + 16), bad), d, out + 12);
    hn::StoreU(Block(hn::LoadU(d, p + 32), bad), d, out + 24);
    alignas(16) std::uint8_t tmp[16];
    hn::Store(Block(hn::LoadU(d, p + 44), bad), d, tmp);
    std::memcpy(out + 33, tmp, 12);
    return hn::AllFalse(d, bad);
}

#endif

const char* Target() { return hwy::TargetName(HWY_TARGET); }

}  // namespace HWY_NAMESPACE
}  // namespace zorv::xx
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace zorv::xx {

HWY_EXPORT(Full);
HWY_EXPORT(Target);

bool fullfast(const char* in, unsigned char* out) { return HWY_DYNAMIC_DISPATCH(Full)(in, out); }
const char* fasttarget() { return HWY_DYNAMIC_DISPATCH(Target)(); }

}  // namespace zorv::xx
#endif

#else  // without vector support

namespace zorv::xx {

bool fullfast(const char* in, unsigned char* out) { return fullplain(in, out); }
const char* fasttarget() { return "scalar"; }

}  // namespace zorv::xx

#endif
