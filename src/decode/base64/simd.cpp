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

#include <string>
#include <vector>

#include "decode/base64/kernel.hpp"
#include "decode/kernels/kernels.hpp"

#if ZORV_SIMD

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "decode/base64/simd.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "decode/kernels/highway.hpp"

HWY_BEFORE_NAMESPACE();
namespace zorv::base64 {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR

using D8 = hn::Full128<std::uint8_t>;

alignas(16) static constexpr std::uint8_t kLow[16] = {0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                                     0x11, 0x11, 0x13, 0x1a, 0x1b, 0x1b, 0x1b, 0x1a};
alignas(16) static constexpr std::uint8_t kHigh[16] = {0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                                      0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10};
// Offsets by the high four bits; "/" takes the entry before its own.
alignas(16) static constexpr std::uint8_t kRoll[16] = {0, 16, 19, 4, 191, 191, 185, 185, 0, 0, 0, 0, 0, 0, 0, 0};
alignas(16) static constexpr std::uint8_t kGather[16] = {2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, 3, 7, 11, 15};

// Whether each character is of the alphabet; its value in *values.
template <class D>
HWY_INLINE hn::Mask<D> Classify(D d, hn::Vec<D> v, hn::Vec<D>* values) {
    const auto nibble = hn::Set(d, 0x0f);
    const auto hi = hn::And(hn::ShiftRight<4>(v), nibble);
    const auto lookup = hn::And(hn::TableLookupBytes(hn::LoadDup128(d, kLow), hn::And(v, nibble)),
                                hn::TableLookupBytes(hn::LoadDup128(d, kHigh), hi));
    *values = hn::Add(v, hn::TableLookupBytes(hn::LoadDup128(d, kRoll),
                                              hn::Add(hi, hn::VecFromMask(d, hn::Eq(v, hn::Set(d, '/'))))));
    return hn::Eq(lookup, hn::Zero(d));
}

// In every block of sixteen values: their twelve bytes, in the block's
// first twelve places.
template <class D>
HWY_INLINE hn::Vec<D> Pack(D d8, hn::Vec<D> values) {
    const hn::Repartition<std::uint32_t, D> d32;
    const auto w = hn::BitCast(d32, values);
    const auto bits = hn::Or(hn::Or(hn::ShiftLeft<18>(hn::And(w, hn::Set(d32, 0xffu))),
                                    hn::ShiftLeft<4>(hn::And(w, hn::Set(d32, 0xff00u)))),
                             hn::Or(hn::ShiftRight<10>(hn::And(w, hn::Set(d32, 0xff0000u))), hn::ShiftRight<24>(w)));
    return hn::TableLookupBytes(hn::BitCast(d8, bits), hn::LoadDup128(d8, kGather));
}

Step Fast(Carry& carry, const char* in, std::size_t n, unsigned char* out) {
    const D8 d;
    const auto lf = hn::Set(d, '\n'), cr = hn::Set(d, '\r');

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
#if HWY_ARCH_X86 && HWY_CAP_GE512
        // Sixty-four characters at a time while they are all data.
        if (k == 0) {
            const hn::Full512<std::uint8_t> d4;
            const hn::Full256<std::uint8_t> d2;
            while (at + 64 <= n) {
                hn::Vec<decltype(d4)> values4;
                if (!hn::AllTrue(d4, Classify(d4, hn::LoadU(d4, p + at), &values4))) break;
                const auto bytes = Pack(d4, values4);
                const auto lo = hn::LowerHalf(d2, bytes), hi = hn::UpperHalf(d2, bytes);
                hn::StoreU(hn::LowerHalf(d, lo), d, o);
                hn::StoreU(hn::UpperHalf(d, lo), d, o + 12);
                hn::StoreU(hn::LowerHalf(d, hi), d, o + 24);
                hn::StoreU(hn::UpperHalf(d, hi), d, o + 36);
                o += 48;
                at += 64;
            }
        }
#endif
#if HWY_ARCH_X86 && HWY_CAP_GE256
        // Thirty-two characters at a time while they are all data.
        if (k == 0) {
            const hn::Full256<std::uint8_t> d2;
            while (at + 32 <= n) {
                hn::Vec<decltype(d2)> values2;
                if (!hn::AllTrue(d2, Classify(d2, hn::LoadU(d2, p + at), &values2))) break;
                const auto bytes = Pack(d2, values2);
                hn::StoreU(hn::LowerHalf(d, bytes), d, o);
                hn::StoreU(hn::UpperHalf(d, bytes), d, o + 12);
                o += 24;
                at += 32;
            }
            if (at + 16 > n) break;
        }
#endif
        const auto v = hn::LoadU(d, p + at);
        hn::Vec<D8> values;
        const auto valid = Classify(d, v, &values);
        if (hn::AllTrue(d, valid)) {
            if (k == 0) {
                hn::StoreU(Pack(d, values), d, o);
                o += 12;
                at += 16;
                continue;
            }
            hn::StoreU(values, d, stage + k);
            k += 16;
        } else {
            if (k == 0) {
                // Most blocks that are not all data hold the end of a line
                // of whole groups: its groups are decoded as they stand and
                // the line end is passed over, without the staging row.
                const auto first = static_cast<std::size_t>(hn::FindFirstTrue(d, hn::Not(valid)));
                const std::size_t e = at + first;
                const std::size_t eol = p[e] == '\n' ? 1 : p[e] == '\r' && e + 1 < n && p[e + 1] == '\n' ? 2 : 0;
                if (first % 4 == 0 && eol > 0) {
                    hn::StoreU(Pack(d, values), d, o);
                    o += first / 4 * 3;
                    at = e + eol;
                    continue;
                }
            }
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
            hn::StoreU(Pack(d, hn::Load(d, stage)), d, o);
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


// This target's kernel.
kernels::Base64Kernel Kernel() {
    static const std::string name = kernels::targetname(HWY_TARGET);
    return {name, &Fast};
}
#else
// Never listed (see kernels::pertarget()).
kernels::Base64Kernel Kernel() { return {kernels::kPlain, &decodeplain}; }
#endif

}  // namespace HWY_NAMESPACE
}  // namespace zorv::base64
HWY_AFTER_NAMESPACE();

#endif  // ZORV_SIMD

#include "decode/kernels/family.hpp"

#if !ZORV_SIMD || HWY_ONCE
ZORV_KERNEL_FAMILY(zorv::base64, Base64Kernel, base64kernels, base64kernel, &base64::decodeplain)
#endif
