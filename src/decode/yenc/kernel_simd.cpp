// The yEnc kernels on the vector unit, built once for every instruction
// set that Highway can target on this architecture (the scalar target
// excepted: the plain kernel stands for it, as for a build without vector
// support).
//
// The data decoder takes a whole vector of characters at a time: compares
// find the escapes and the line ends; the character after an escape is
// known by loading the text once more, one character earlier, and
// comparing that; the values are taken down by 42, those after an escape
// by 64 more, and the escapes and line ends are squeezed out by a compress.
// A vector with an escape whose next character is a line end or another
// escape ("=" after "="), which encoders do not write, goes by the plain
// rule, as does the text's first character (so that every vector has one
// before it).
//
// The CRC folds by carry-less multiplication: four 128-bit accumulators
// (four 512-bit ones where the instruction set multiplies whole vectors)
// take 64 bytes a step, each multiplied by x^(512 + 32) and x^(512 - 32)
// modulo the polynomial and added to the next 64 bytes; at the end they
// fold into one, which stands for a 16-byte message with the same
// remainder, finished by the tables with the bytes left over.  Instruction
// sets without a carry-less multiply use the tables throughout.
#include <string>
#include <vector>

#include "decode/kernels/kernels.hpp"
#include "decode/yenc/crc32.hpp"
#include "decode/yenc/kernel.hpp"

#if ZORV_SIMD

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "decode/yenc/kernel_simd.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "decode/kernels/highway.hpp"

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

// The vector v of the text at `at` (not its first character), its line
// ends given: its bytes after the o ones at out.  The characters after an
// escape are known by loading the text once more, one character earlier;
// the first lane's by the state.  A vector with an escape whose next
// character is a line end or another escape goes by the plain rule.
template <class D>
HWY_INLINE void DecodeVector(D d, hn::Vec<D> v, hn::Mask<D> ends, const unsigned char* at, unsigned char* out,
                             std::size_t& o, bool& esc) {
    const std::size_t lanes = hn::Lanes(d);
    const auto eqs = hn::Set(d, '=');
    const auto first = hn::FirstN(d, 1);
    const auto eq = hn::Eq(v, eqs);
    auto after = hn::AndNot(first, hn::Eq(hn::LoadU(d, at - 1), eqs));
    if (esc) after = hn::Or(after, first);
    const auto drop = hn::Or(eq, ends);
    const auto bytes = hn::Sub(hn::Sub(v, hn::Set(d, 42)), hn::IfThenElseZero(after, hn::Set(d, 64)));
    if (hn::AllFalse(d, drop)) {
        hn::StoreU(bytes, d, out + o);
        o += lanes;
        esc = false;
        return;
    }
    if (!hn::AllFalse(d, hn::And(after, drop))) {
        for (std::size_t k = 0; k < lanes; ++k) decodeone(at[k], out, o, esc);
        return;
    }
    // Writes no further than one vector from out + o, which stays within
    // the text's length: never more bytes than characters so far.
    o += Squeeze(d, bytes, hn::Not(drop), out + o);
    esc = at[lanes - 1] == '=';
}

std::size_t Decode(const unsigned char* in, std::size_t n, unsigned char* out, bool& escaped) {
    const hn::ScalableTag<std::uint8_t> d;
    const std::size_t lanes = hn::Lanes(d);
    std::size_t i = 0, o = 0;
    bool esc = escaped;
    if (n > 0) decodeone(in[i++], out, o, esc);
    const auto eqs = hn::Set(d, '='), crs = hn::Set(d, '\r'), lfs = hn::Set(d, '\n');
    const auto by42 = hn::Set(d, 42), by64 = hn::Set(d, 64);
    for (; i + lanes <= n; i += lanes) {
        const auto v = hn::LoadU(d, in + i);
        DecodeVector(d, v, hn::Or(hn::Eq(v, crs), hn::Eq(v, lfs)), in + i, out, o, esc);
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

// Whole data lines: the decoder above, which also looks at the character
// after each line feed and the one after that (the text loaded once and
// twice more, one and two characters on) and counts the line feeds.  A
// vector in which a line begins that stops the run goes by the plain rule,
// up to that line.
LinesDecoded DecodeLines(const unsigned char* in, std::size_t n, unsigned char* out, bool& escaped, bool orb) {
    LinesDecoded r;
    if (n == 0 || stopsrun(in, n, orb)) return r;
    // The lines end at the last line feed.
    std::size_t m = n;
    while (m > 0 && in[m - 1] != '\n') --m;
    if (m == 0) return r;
    const hn::ScalableTag<std::uint8_t> d;
    const std::size_t lanes = hn::Lanes(d);
    std::size_t i = 1, o = 0;
    bool esc = escaped;
    // The first character by the plain rule, so that every vector has one
    // before it.
    bool stopped = false;
    decodeone(in[0], out, o, esc);
    if (in[0] == '\n') {
        r.lines = 1;
        stopped = 1 < m && stopsrun(in + 1, m - 1, orb);
    }
    const auto eqs = hn::Set(d, '='), crs = hn::Set(d, '\r'), lfs = hn::Set(d, '\n');
    const auto dots = hn::Set(d, '.'), bs = hn::Set(d, 'b'), ys = hn::Set(d, 'y');
    // Every vector has two characters after it within the lines.  A vector
    // with a line that stops the run is left to the plain rule below.
    for (; !stopped && i + lanes + 1 < m; i += lanes) {
        const auto v = hn::LoadU(d, in + i);
        const auto lf = hn::Eq(v, lfs);
        if (!hn::AllFalse(d, lf)) {
            const auto next = hn::LoadU(d, in + i + 1);
            const auto keyword = hn::And(hn::Eq(next, eqs), hn::Eq(hn::LoadU(d, in + i + 2), ys));
            auto stop = hn::Or(hn::Eq(next, dots), keyword);
            if (orb) stop = hn::Or(stop, hn::Eq(next, bs));
            if (!hn::AllFalse(d, hn::And(stop, lf))) break;
            if (r.lines == 0) r.first = i + static_cast<std::size_t>(hn::FindFirstTrue(d, lf));
            r.lines += hn::CountTrue(d, lf);
        }
        DecodeVector(d, v, hn::Or(hn::Eq(v, crs), lf), in + i, out, o, esc);
    }
    // The rest one by one, up to a line that stops the run.
    for (; !stopped && i < m; ++i) {
        const unsigned char c = in[i];
        decodeone(c, out, o, esc);
        if (c != '\n') continue;
        if (r.lines++ == 0) r.first = i;
        if (i + 1 < m && stopsrun(in + i + 1, m - i - 1, orb)) {
            ++i;
            break;
        }
    }
    r.chars = i;
    r.bytes = o;
    escaped = esc;
    return r;
}

#if HWY_ARCH_X86 && HWY_TARGET <= HWY_SSE4 && !defined(HWY_DISABLE_PCLMUL_AES)

using D64 = hn::Full128<std::uint64_t>;
using V64 = hn::Vec<D64>;

// The constant pairs that move an accumulator on by 512 and by 128 bits:
// the low half multiplies by x^(bits + 32), the high half by x^(bits - 32),
// modulo the polynomial, as the 33-bit reflected values the multiply
// expects (detail::xpowmod(bits +- 32) << 1).
alignas(16) constexpr std::uint64_t kBy512[2] = {0x154442bd4u, 0x1c6e41596u};
alignas(16) constexpr std::uint64_t kBy128[2] = {0x1751997d0u, 0x0ccaa009eu};

template <class V>
HWY_INLINE V Fold(V acc, V k, V data) {
    return hn::Xor(hn::Xor(hn::CLMulLower(acc, k), hn::CLMulUpper(acc, k)), data);
}

// Four accumulators of one vector each over the text at p, the register
// reg added to its first bytes (n is four vectors or more): they take four
// vectors a step, each of their 128-bit blocks moved on by `step`, then
// fold into one by `next`, which moves a block on by one vector and takes
// the whole vectors left.  p and n move on past what they took.
template <class D>
HWY_INLINE hn::Vec<D> FoldFour(D d, const unsigned char*& p, std::size_t& n, std::uint32_t reg, hn::Vec<D> step,
                               hn::Vec<D> next) {
    const hn::Repartition<std::uint8_t, D> d8;
    const std::size_t b = hn::Lanes(d8);
    const auto load = [&](const unsigned char* q) { return hn::BitCast(d, hn::LoadU(d8, q)); };
    alignas(64) std::uint64_t first[8] = {reg, 0, 0, 0, 0, 0, 0, 0};
    auto x0 = hn::Xor(load(p), hn::Load(d, first)), x1 = load(p + b), x2 = load(p + 2 * b), x3 = load(p + 3 * b);
    p += 4 * b;
    n -= 4 * b;
    while (n >= 4 * b) {
        x0 = Fold(x0, step, load(p));
        x1 = Fold(x1, step, load(p + b));
        x2 = Fold(x2, step, load(p + 2 * b));
        x3 = Fold(x3, step, load(p + 3 * b));
        p += 4 * b;
        n -= 4 * b;
    }
    auto x = Fold(Fold(Fold(x0, next, x1), next, x2), next, x3);
    while (n >= b) {
        x = Fold(x, next, load(p));
        p += b;
        n -= b;
    }
    return x;
}

#if HWY_TARGET == HWY_AVX3_DL
// With carry-less multiplies over whole 512-bit vectors, the four take 256
// bytes a step, moved on by x^(2048 + 32) and x^(2048 - 32); the four
// blocks of the one they fold into join by the 128-bit pair.
alignas(64) constexpr std::uint64_t kBy2048x4[8] = {0x11542778au, 0x1322d1430u, 0x11542778au, 0x1322d1430u,
                                                    0x11542778au, 0x1322d1430u, 0x11542778au, 0x1322d1430u};
alignas(64) constexpr std::uint64_t kBy512x4[8] = {0x154442bd4u, 0x1c6e41596u, 0x154442bd4u, 0x1c6e41596u,
                                                   0x154442bd4u, 0x1c6e41596u, 0x154442bd4u, 0x1c6e41596u};
#endif

HWY_INLINE V64 Load16(const unsigned char* p) {
    const hn::Full128<std::uint8_t> d8;
    return hn::BitCast(D64(), hn::LoadU(d8, p));
}

std::uint32_t Crc(std::uint32_t crc, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint32_t reg = ~crc;
    if (n < 128) return ~detail::crc32_raw(reg, p, n);
    const D64 d;
    const V64 k1 = hn::Load(d, kBy128);
    V64 x;
#if HWY_TARGET == HWY_AVX3_DL
    if (n >= 512) {
        const hn::Full512<std::uint64_t> w;
        const auto y = FoldFour(w, p, n, reg, hn::Load(w, kBy2048x4), hn::Load(w, kBy512x4));
        alignas(64) std::uint64_t blocks[8];
        hn::Store(y, w, blocks);
        x = Fold(Fold(Fold(hn::Load(d, blocks), k1, hn::Load(d, blocks + 2)), k1, hn::Load(d, blocks + 4)), k1,
                 hn::Load(d, blocks + 6));
    } else
#endif
    {
        x = FoldFour(d, p, n, reg, hn::Load(d, kBy512), k1);
    }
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

kernels::YencKernel Kernel() {
    static const std::string name = kernels::targetname(HWY_TARGET);
    return {name, &Decode, &Crc, &DecodeLines};
}

}  // namespace HWY_NAMESPACE
}  // namespace zorv::yenc
HWY_AFTER_NAMESPACE();

#endif  // ZORV_SIMD

#include "decode/kernels/family.hpp"

#if !ZORV_SIMD || HWY_ONCE
ZORV_KERNEL_FAMILY(zorv::yenc, YencKernel, yenckernels, yenckernel, &yenc::decode_plain, &yenc::crc32_plain,
                   &yenc::decodelines_plain)
#endif
