// The base64 kernel on the vector unit, built for every instruction set
// that Highway can target here; the best one the machine has is chosen at
// the first call.
//
// A character is of the alphabet when the table entries of its low and its
// high four bits share no bit, and its value is the character plus an
// offset chosen by its high four bits ("/" apart) (the method of Mula and
// Lemire); the kernel kept beside it classifies by ranges instead, with
// compares and no tables.  The values of a vector become bytes by
// multiply-add: each pair into 12 bits, each pair of those into 24 bits in
// a 32-bit lane, and a shuffle that takes the three bytes of every lane.
//
// The body is taken line by line while its lines are whole groups ended by
// LF or CR LF (the common form): each line's end is found first and its
// characters decoded a vector at a time.  Anything else goes sixteen
// characters at a time (wider while they are all data), the values of the
// alphabet characters put together in a staging row, line ends left out,
// every sixteen values there giving twelve bytes.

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

// Whether each character is of the alphabet, by its range: a character c
// is in [lo, lo + span] when c - lo, wrapping, is at most span.  Its value
// is c plus its range's offset.
template <class D>
HWY_INLINE hn::Mask<D> ClassifyRanges(D d, hn::Vec<D> v, hn::Vec<D>* values) {
    const auto upper = hn::Sub(v, hn::Set(d, 'A'));
    const auto lower = hn::Sub(v, hn::Set(d, 'a'));
    const auto digit = hn::Sub(v, hn::Set(d, '0'));
    const auto isupper = hn::Eq(hn::Min(upper, hn::Set(d, 25)), upper);
    const auto islower = hn::Eq(hn::Min(lower, hn::Set(d, 25)), lower);
    const auto isdigit = hn::Eq(hn::Min(digit, hn::Set(d, 9)), digit);
    const auto isplus = hn::Eq(v, hn::Set(d, '+'));
    const auto isslash = hn::Eq(v, hn::Set(d, '/'));
    // The offsets, modulo 256: 'A' to 0, 'a' to 26, '0' to 52, '+' to 62
    // and '/' to 63.
    const auto offset = hn::Or(
        hn::Or(hn::IfThenElseZero(isupper, hn::Set(d, static_cast<std::uint8_t>(-'A'))),
               hn::IfThenElseZero(islower, hn::Set(d, static_cast<std::uint8_t>(26 - 'a')))),
        hn::Or(hn::IfThenElseZero(isdigit, hn::Set(d, static_cast<std::uint8_t>(52 - '0'))),
               hn::Or(hn::IfThenElseZero(isplus, hn::Set(d, 62 - '+')),
                      hn::IfThenElseZero(isslash, hn::Set(d, 63 - '/')))));
    *values = hn::Add(v, offset);
    return hn::Or(hn::Or(hn::Or(isupper, islower), isdigit), hn::Or(isplus, isslash));
}

// In every block of sixteen values: their twelve bytes, in the block's
// first twelve places.  Each pair of values becomes 12 bits in its 16-bit
// lane, each pair of those 24 bits in its 32-bit lane by one multiply-add
// (the first times 4096 plus the second), and a shuffle takes the three
// low bytes of every lane, most significant first.
template <class D>
HWY_INLINE hn::Vec<D> PackMulAdd(D d8, hn::Vec<D> values) {
    const hn::Repartition<std::uint16_t, D> d16;
    const hn::Repartition<std::int16_t, D> di16;
    const hn::Repartition<std::int32_t, D> d32;
    const auto w = hn::BitCast(d16, values);
    const auto pairs = hn::Or(hn::ShiftLeft<6>(hn::And(w, hn::Set(d16, 0xff))), hn::ShiftRight<8>(w));
    auto unused = hn::Zero(d32);
    const auto bits = hn::ReorderWidenMulAccumulate(d32, hn::BitCast(di16, pairs),
                                                    hn::BitCast(di16, hn::Set(d32, 0x00011000)), hn::Zero(d32), unused);
    return hn::TableLookupBytes(hn::BitCast(d8, bits), hn::LoadDup128(d8, kGather));
}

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

// The length of the line end (LF, or CR LF) at p[e], or 0.
inline std::size_t linebreak(const std::uint8_t* p, std::size_t e, std::size_t n) {
    return p[e] == '\n' ? 1 : p[e] == '\r' && e + 1 < n && p[e + 1] == '\n' ? 2 : 0;
}

// The twelve bytes of every block of sixteen in bytes, stored one after
// another at o: a store of sixteen each, the last four of which the next
// overwrites or lie past the bytes written.
template <class D>
HWY_INLINE void StorePacked(D, hn::Vec<D> bytes, unsigned char* o) {
    const hn::Full128<std::uint8_t> d;
    constexpr std::size_t kLanes = hn::MaxLanes(D());
    if constexpr (kLanes == 16) {
        hn::StoreU(bytes, d, o);
    }
#if HWY_CAP_GE256
    else if constexpr (kLanes == 32) {
        hn::StoreU(hn::LowerHalf(d, bytes), d, o);
        hn::StoreU(hn::UpperHalf(d, bytes), d, o + 12);
    }
#endif
#if HWY_CAP_GE512
    else {
        const hn::Full256<std::uint8_t> d2;
        const auto lo = hn::LowerHalf(d2, bytes), hi = hn::UpperHalf(d2, bytes);
        hn::StoreU(hn::LowerHalf(d, lo), d, o);
        hn::StoreU(hn::UpperHalf(d, lo), d, o + 12);
        hn::StoreU(hn::LowerHalf(d, hi), d, o + 24);
        hn::StoreU(hn::UpperHalf(d, hi), d, o + 36);
    }
#endif
}

// The loop of both vector kernels: the characters classified by their
// ranges (kRanges) or by nibble tables.
template <bool kRanges>
Step Run(Carry& carry, const char* in, std::size_t n, unsigned char* out) {
    const auto classify = [](auto d, auto v, auto* values) {
        if constexpr (kRanges) return ClassifyRanges(d, v, values);
        else return Classify(d, v, values);
    };
    const auto pack = [](auto d, auto values) { return PackMulAdd(d, values); };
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
    // A group begun in the call before (a piece that ended inside it) is
    // finished first, a character at a time: the vector loops below take
    // whole groups only while nothing is carried, so that they would
    // otherwise leave the whole piece to the staging row.
    if (k != 0) {
        std::size_t j = 0, need = 4 - k;
        for (; j < n && need > 0; ++j) {
            if (value(p[j]) >= 0) --need;
            else if (!lineend(p[j])) break;
        }
        if (need == 0) {
            const Step head = decodeplain(carry, in, j, o);
            at = head.consumed;
            o += head.written;
            k = 0;
        }
    }
    // Line by line while the lines are whole groups of data, up to 128
    // characters, each ended by LF or CR LF: the line end is found first,
    // then the line decoded a vector at a time, so that where a line starts
    // does not wait on the decoding of the line before.  A line that is
    // anything else is left to the loop below, from its start.
    {
#if HWY_ARCH_X86 && HWY_CAP_GE512
        const hn::Full512<std::uint8_t> dw;
#elif HWY_ARCH_X86 && HWY_CAP_GE256
        const hn::Full256<std::uint8_t> dw;
#else
        const D8 dw;
#endif
        constexpr std::size_t kW = hn::MaxLanes(dw);
        const auto lfw = hn::Set(dw, '\n');
        std::size_t last = 0;  // the length of the line before, its LF counted
        while (k == 0 && at + 192 <= n) {
            // Most lines are as long as the one before: then there is
            // nothing to search (a line end before it fails the check of
            // the line's characters below).
            std::size_t nl = last;
            if (nl == 0 || p[at + nl] != '\n')
                for (std::size_t j = 0; j < 128; j += kW) {
                    const intptr_t at_lf = hn::FindFirstTrue(dw, hn::Eq(hn::LoadU(dw, p + at + j), lfw));
                    nl = 0;
                    if (at_lf >= 0) {
                        nl = j + static_cast<std::size_t>(at_lf);
                        break;
                    }
                }
            if (nl == 0 || nl > 128) break;
            const std::size_t len = nl - (p[at + nl - 1] == '\r' ? 1 : 0);
            if (len == 0 || len % 4 != 0) break;
            bool whole = true;
            for (std::size_t j = 0; j < len; j += kW) {
                hn::Vec<decltype(dw)> values;
                const auto valid = classify(dw, hn::LoadU(dw, p + at + j), &values);
                whole = whole && hn::AllTrue(dw, hn::Or(valid, hn::Not(hn::FirstN(dw, len - j))));
                StorePacked(dw, pack(dw, values), o + j / 4 * 3);
            }
            if (!whole) break;
            o += len / 4 * 3;
            at += nl + 1;
            last = nl;
        }
    }
    while (at + 16 <= n) {
#if HWY_ARCH_X86 && HWY_CAP_GE512
        // Sixty-four characters at a time while they are all data.
        if (k == 0) {
            const hn::Full512<std::uint8_t> d4;
            const hn::Full256<std::uint8_t> d2;
            while (at + 64 <= n) {
                hn::Vec<decltype(d4)> values4;
                const auto valid4 = classify(d4, hn::LoadU(d4, p + at), &values4);
                const auto bytes = pack(d4, values4);
                const auto lo = hn::LowerHalf(d2, bytes), hi = hn::UpperHalf(d2, bytes);
                std::size_t taken = 64, eol = 0;
                if (!hn::AllTrue(d4, valid4)) {
                    taken = static_cast<std::size_t>(hn::FindFirstTrue(d4, hn::Not(valid4)));
                    eol = linebreak(p, at + taken, n);
                    if (taken % 4 != 0 || eol == 0) break;
                }
                hn::StoreU(hn::LowerHalf(d, lo), d, o);
                hn::StoreU(hn::UpperHalf(d, lo), d, o + 12);
                hn::StoreU(hn::LowerHalf(d, hi), d, o + 24);
                hn::StoreU(hn::UpperHalf(d, hi), d, o + 36);
                o += taken / 4 * 3;
                at += taken + eol;
            }
        }
#endif
#if HWY_ARCH_X86 && HWY_CAP_GE256
        // Thirty-two characters at a time while they are all data.
        if (k == 0) {
            const hn::Full256<std::uint8_t> d2;
            while (at + 32 <= n) {
                hn::Vec<decltype(d2)> values2;
                const auto valid2 = classify(d2, hn::LoadU(d2, p + at), &values2);
                const auto bytes = pack(d2, values2);
                std::size_t taken = 32, eol = 0;
                if (!hn::AllTrue(d2, valid2)) {
                    taken = static_cast<std::size_t>(hn::FindFirstTrue(d2, hn::Not(valid2)));
                    eol = linebreak(p, at + taken, n);
                    if (taken % 4 != 0 || eol == 0) break;
                }
                hn::StoreU(hn::LowerHalf(d, bytes), d, o);
                hn::StoreU(hn::UpperHalf(d, bytes), d, o + 12);
                o += taken / 4 * 3;
                at += taken + eol;
            }
            if (at + 16 > n) break;
        }
#endif
        const auto v = hn::LoadU(d, p + at);
        hn::Vec<D8> values;
        const auto valid = classify(d, v, &values);
        if (hn::AllTrue(d, valid)) {
            if (k == 0) {
                hn::StoreU(pack(d, values), d, o);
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
                const std::size_t eol = linebreak(p, e, n);
                if (first % 4 == 0 && eol > 0) {
                    hn::StoreU(pack(d, values), d, o);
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
            hn::StoreU(pack(d, hn::Load(d, stage)), d, o);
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


Step Fast(Carry& carry, const char* in, std::size_t n, unsigned char* out) { return Run<false>(carry, in, n, out); }
Step Ranges(Carry& carry, const char* in, std::size_t n, unsigned char* out) { return Run<true>(carry, in, n, out); }

// This target's kernel.
kernels::Base64Kernel Kernel() {
    static const std::string name = kernels::targetname(HWY_TARGET);
    return {name, &Fast, &Ranges};
}
#else
// Never listed (see kernels::pertarget()).
kernels::Base64Kernel Kernel() { return {kernels::kPlain, &decodeplain, &decodeplain}; }
#endif

}  // namespace HWY_NAMESPACE
}  // namespace zorv::base64
HWY_AFTER_NAMESPACE();

#endif  // ZORV_SIMD

#include "decode/kernels/family.hpp"

#if !ZORV_SIMD || HWY_ONCE
ZORV_KERNEL_FAMILY(zorv::base64, Base64Kernel, base64kernels, base64kernel, &base64::decodeplain, &base64::decodeplain)
#endif
