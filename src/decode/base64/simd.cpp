// The base64 kernel on the vector unit, built for every instruction set
// that Highway can target here; the best one the machine has is chosen at
// the first call.
//
// Sixteen characters at a time: each is looked up by its two halves (the
// method of Mula and Lemire): a character is of the alphabet when the
// entries of its low and its high four bits share no bit, and its value is
// the character plus an offset chosen by its high four bits ("/" apart).
// The values of the alphabet characters of a block are put together in a
// staging row, line ends left out; every sixteen values there give twelve
// bytes, the four values of a group put together into 24 bits in each
// 32-bit lane and gathered most significant first.
#include <cstring>

#include "decode/base64/kernel.hpp"

#if ZORV_SIMD

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "decode/base64/simd.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace zorv::base64 {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_SCALAR
Step Fast(Carry& carry, const char* in, std::size_t n, unsigned char* out) { return decodeplain(carry, in, n, out); }
#else

using D8 = hn::Full128<std::uint8_t>;
using D32 = hn::Full128<std::uint32_t>;

// Twelve bytes from sixteen values, in the first twelve places.
HWY_INLINE hn::Vec<D8> Pack(hn::Vec<D8> values) {
    const D8 d8;
    const D32 d32;
    const auto w = hn::BitCast(d32, values);
    const auto bits = hn::Or(hn::Or(hn::ShiftLeft<18>(hn::And(w, hn::Set(d32, 0xffu))),
                                    hn::ShiftLeft<4>(hn::And(w, hn::Set(d32, 0xff00u)))),
                             hn::Or(hn::ShiftRight<10>(hn::And(w, hn::Set(d32, 0xff0000u))), hn::ShiftRight<24>(w)));
    alignas(16) static constexpr std::uint8_t kGather[16] = {2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, 3, 7, 11, 15};
    return hn::TableLookupBytes(hn::BitCast(d8, bits), hn::Load(d8, kGather));
}

Step Fast(Carry& carry, const char* in, std::size_t n, unsigned char* out) {
    const D8 d;
    alignas(16) static constexpr std::uint8_t kLow[16] = {0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                                         0x11, 0x11, 0x13, 0x1a, 0x1b, 0x1b, 0x1b, 0x1a};
    alignas(16) static constexpr std::uint8_t kHigh[16] = {0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                                          0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10};
    // Offsets by the high four bits; "/" takes the entry before its own.
    alignas(16) static constexpr std::uint8_t kRoll[16] = {0, 16, 19, 4, 191, 191, 185, 185, 0, 0, 0, 0, 0, 0, 0, 0};
    const auto low = hn::Load(d, kLow), high = hn::Load(d, kHigh), roll = hn::Load(d, kRoll);
    const auto nibble = hn::Set(d, 0x0f), slash = hn::Set(d, '/'), lf = hn::Set(d, '\n'), cr = hn::Set(d, '\r');

    // The staging row: the carry's values first.  A compressing store may
    // write a whole vector past its count.
    alignas(16) std::uint8_t stage[64];
    std::size_t k = static_cast<std::size_t>(carry.n);
    std::memcpy(stage, carry.value, 4);
    const auto* p = reinterpret_cast<const std::uint8_t*>(in);
    unsigned char* o = out;
    std::size_t at = 0;
    bool stopped = false;
    while (at + 16 <= n) {
        const auto v = hn::LoadU(d, p + at);
        const auto hi = hn::And(hn::ShiftRight<4>(v), nibble);
        const auto valid = hn::Eq(hn::And(hn::TableLookupBytes(low, hn::And(v, nibble)), hn::TableLookupBytes(high, hi)),
                                  hn::Zero(d));
        const auto values = hn::Add(v, hn::TableLookupBytes(roll, hn::Add(hi, hn::VecFromMask(d, hn::Eq(v, slash)))));
        if (hn::AllTrue(d, valid)) {
            if (k == 0) {
                hn::StoreU(Pack(values), d, o);
                o += 12;
                at += 16;
                continue;
            }
            hn::StoreU(values, d, stage + k);
            k += 16;
        } else {
            const auto taken = hn::Or(valid, hn::Or(hn::Eq(v, lf), hn::Eq(v, cr)));
            if (hn::AllTrue(d, taken)) {
                k += hn::CompressStore(values, valid, d, stage + k);
            } else {
                const auto first = static_cast<std::size_t>(hn::FindFirstTrue(d, hn::Not(taken)));
                k += hn::CompressStore(values, hn::And(valid, hn::FirstN(d, first)), d, stage + k);
                at += first;
                stopped = true;
            }
        }
        if (k >= 16) {
            hn::StoreU(Pack(hn::Load(d, stage)), d, o);
            o += 12;
            k -= 16;
            hn::Store(hn::LoadU(d, stage + 16), d, stage);
        }
        if (stopped) break;
        at += 16;
    }
    // The whole groups left in the staging row, then its rest as the carry.
    std::size_t s = 0;
    for (; s + 4 <= k; s += 4) {
        const unsigned bits = static_cast<unsigned>(stage[s]) << 18 | static_cast<unsigned>(stage[s + 1]) << 12 |
                              static_cast<unsigned>(stage[s + 2]) << 6 | stage[s + 3];
        *o++ = static_cast<unsigned char>(bits >> 16);
        *o++ = static_cast<unsigned char>(bits >> 8);
        *o++ = static_cast<unsigned char>(bits);
    }
    carry.n = static_cast<int>(k - s);
    std::memcpy(carry.value, stage + s, static_cast<std::size_t>(carry.n));
    Step step{at, static_cast<std::size_t>(o - out)};
    if (!stopped && at < n) {
        const Step tail = decodeplain(carry, in + at, n - at, o);
        step.consumed += tail.consumed;
        step.written += tail.written;
    }
    return step;
}

#endif

const char* Target() { return hwy::TargetName(HWY_TARGET); }

}  // namespace HWY_NAMESPACE
}  // namespace zorv::base64
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace zorv::base64 {

HWY_EXPORT(Fast);
HWY_EXPORT(Target);

Step decodefast(Carry& carry, const char* in, std::size_t n, unsigned char* out) {
    return HWY_DYNAMIC_DISPATCH(Fast)(carry, in, n, out);
}
const char* fasttarget() { return HWY_DYNAMIC_DISPATCH(Target)(); }

}  // namespace zorv::base64
#endif

#else  // without vector support

namespace zorv::base64 {

Step decodefast(Carry& carry, const char* in, std::size_t n, unsigned char* out) {
    return decodeplain(carry, in, n, out);
}
const char* fasttarget() { return "scalar"; }

}  // namespace zorv::base64

#endif
