// The yEnc data decoder on the vector unit, a whole vector of characters
// at a time: compares find the escapes and the line ends; the character
// after an escape is known by loading the text once more, one character
// earlier, and comparing that; the values are taken down by 42, those
// after an escape by 64 more, and the escapes are squeezed out by a
// compress.  A vector with a line end, or with an escape that is itself
// escaped ("=" after "="), which encoders do not write, goes by the plain
// rule, as does the text's first character (so that every vector has one
// before it) and its last few.  Built once for every instruction set that
// Highway can target here; the best one the machine has is chosen at the
// first call.
#include "decode/yenc/kernel.hpp"

#if ZORV_SIMD

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "decode/yenc/kernel_simd.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#ifndef ZORV_YENC_KEEP_TABLE
#define ZORV_YENC_KEEP_TABLE
#include <array>
#include <cstdint>
#include <cstring>
namespace zorv::yenc::detail {
// For each set of lanes to keep among eight (bit k: lane k), the kept
// lanes' numbers in order: the shuffle that squeezes out the others.
constexpr std::array<std::uint8_t, 256 * 8> keeptable() {
    std::array<std::uint8_t, 256 * 8> t{};
    for (unsigned m = 0; m < 256; ++m) {
        unsigned n = 0;
        for (unsigned k = 0; k < 8; ++k)
            if (m >> k & 1) t[m * 8 + n++] = static_cast<std::uint8_t>(k);
    }
    return t;
}
alignas(64) inline constexpr std::array<std::uint8_t, 256 * 8> kKeep = keeptable();
}  // namespace zorv::yenc::detail
#endif

HWY_BEFORE_NAMESPACE();
namespace zorv::yenc {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

#if HWY_ARCH_X86 && HWY_TARGET <= HWY_SSSE3 && HWY_TARGET > HWY_AVX3
// Without a byte compress of its own: sixteen bytes at a time by two table
// shuffles of eight; the kept lanes of the low eight first, those of the
// high eight right after them.  Writes the sixteen bytes from out.
HWY_INLINE std::size_t Squeeze16(hn::Vec<hn::Full128<std::uint8_t>> v, unsigned keep, std::uint8_t* out) {
    const hn::Full128<std::uint8_t> d;
    const unsigned lo = keep & 0xff, hi = keep >> 8 & 0xff;
    alignas(16) std::uint64_t idx[2];
    std::memcpy(&idx[0], detail::kKeep.data() + lo * 8, 8);
    std::memcpy(&idx[1], detail::kKeep.data() + hi * 8, 8);
    idx[1] += 0x0808080808080808u;
    const auto r = hn::TableLookupBytes(v, hn::Load(d, reinterpret_cast<const std::uint8_t*>(idx)));
    alignas(16) std::uint8_t tmp[16];
    hn::Store(r, d, tmp);
    const auto nlo = static_cast<std::size_t>(__builtin_popcount(lo));
    std::memcpy(out, tmp, 8);
    std::memcpy(out + nlo, tmp + 8, 8);
    return nlo + static_cast<std::size_t>(__builtin_popcount(hi));
}

template <class D>
HWY_INLINE std::size_t Squeeze(D d, hn::Vec<D> v, hn::Mask<D> keep, std::uint8_t* out) {
    alignas(8) std::uint8_t bits[8] = {};
    hn::StoreMaskBits(d, keep, bits);
    std::size_t o = 0;
    if constexpr (hn::MaxLanes(d) == 32) {
        const hn::Full128<std::uint8_t> d16;
        o = Squeeze16(hn::LowerHalf(d16, v), bits[0] | unsigned{bits[1]} << 8, out);
        o += Squeeze16(hn::UpperHalf(d16, v), bits[2] | unsigned{bits[3]} << 8, out + o);
    } else {
        o = Squeeze16(v, bits[0] | unsigned{bits[1]} << 8, out);
    }
    return o;
}
#else
template <class D>
HWY_INLINE std::size_t Squeeze(D d, hn::Vec<D> v, hn::Mask<D> keep, std::uint8_t* out) {
    return hn::CompressStore(v, keep, d, out);
}
#endif

std::size_t Decode(const unsigned char* in, std::size_t n, unsigned char* out, bool& escaped) {
    const hn::ScalableTag<std::uint8_t> d;
    const std::size_t lanes = hn::Lanes(d);
    std::size_t i = 0, o = 0;
    bool esc = escaped;
    if (n > 0) decodeone(in[i++], out, o, esc);
    const auto eqs = hn::Set(d, '='), crs = hn::Set(d, '\r'), lfs = hn::Set(d, '\n');
    const auto by42 = hn::Set(d, 42), by64 = hn::Set(d, 64);
    const auto first = hn::FirstN(d, 1);
    for (; i + lanes <= n; i += lanes) {
        const auto v = hn::LoadU(d, in + i);
        const auto eq = hn::Eq(v, eqs);
        const auto ends = hn::Or(hn::Eq(v, crs), hn::Eq(v, lfs));
        // The characters after an escape; the first lane's by the state.
        auto after = hn::AndNot(first, hn::Eq(hn::LoadU(d, in + i - 1), eqs));
        if (esc) after = hn::Or(after, first);
        const auto drop = hn::Or(eq, ends);
        const auto bytes = hn::Sub(hn::Sub(v, by42), hn::IfThenElseZero(after, by64));
        if (hn::AllFalse(d, drop)) {
            hn::StoreU(bytes, d, out + o);
            o += lanes;
            esc = false;
            continue;
        }
        if (!hn::AllFalse(d, hn::And(after, drop))) {
            for (std::size_t k = 0; k < lanes; ++k) decodeone(in[i + k], out, o, esc);
            continue;
        }
        // Writes no further than one vector from out + o, which stays
        // within the n bytes: never more bytes than characters so far.
        o += Squeeze(d, bytes, hn::Not(drop), out + o);
        esc = in[i + lanes - 1] == '=';
    }
    // The last characters: one more vector that ends with the text, the
    // lanes done already passed over, squeezed into a buffer of its own (a
    // vector's worth may be more than the room left).
    if (i < n && n > lanes) {
        const std::size_t t = n - lanes, skip = i - t;
        const auto v = hn::LoadU(d, in + t);
        const auto done = hn::FirstN(d, skip);
        const auto ends = hn::Or(hn::Eq(v, eqs), hn::Or(hn::Eq(v, crs), hn::Eq(v, lfs)));
        auto after = hn::AndNot(hn::FirstN(d, skip + 1), hn::Eq(hn::LoadU(d, in + t - 1), eqs));
        if (esc) after = hn::Or(after, hn::AndNot(done, hn::FirstN(d, skip + 1)));
        if (hn::AllFalse(d, hn::And(after, ends))) {
            const auto bytes = hn::Sub(hn::Sub(v, by42), hn::IfThenElseZero(after, by64));
            alignas(64) std::uint8_t tmp[hn::MaxLanes(d) + 64];
            const std::size_t k = Squeeze(d, bytes, hn::Not(hn::Or(ends, done)), tmp);
            std::memcpy(out + o, tmp, k);
            o += k;
            esc = in[n - 1] == '=';
            i = n;
        }
    }
    for (; i < n; ++i) decodeone(in[i], out, o, esc);
    escaped = esc;
    return o;
}

const char* DecodeTarget() { return hwy::TargetName(HWY_TARGET); }

}  // namespace HWY_NAMESPACE
}  // namespace zorv::yenc
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace zorv::yenc {

HWY_EXPORT(Decode);
HWY_EXPORT(DecodeTarget);

std::size_t decode(const unsigned char* in, std::size_t n, unsigned char* out, bool& escaped) {
    return HWY_DYNAMIC_DISPATCH(Decode)(in, n, out, escaped);
}
const char* decodetarget() { return HWY_DYNAMIC_DISPATCH(DecodeTarget)(); }

}  // namespace zorv::yenc
#endif

#else  // without vector support

namespace zorv::yenc {

std::size_t decode(const unsigned char* in, std::size_t n, unsigned char* out, bool& escaped) {
    return decode_plain(in, n, out, escaped);
}
const char* decodetarget() { return "scalar"; }

}  // namespace zorv::yenc

#endif
