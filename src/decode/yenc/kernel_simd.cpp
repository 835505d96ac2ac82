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

HWY_BEFORE_NAMESPACE();
namespace zorv::yenc {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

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
        // The characters after an escape; the first lane's by the state.
        auto after = hn::AndNot(first, hn::Eq(hn::LoadU(d, in + i - 1), eqs));
        if (esc) after = hn::Or(after, first);
        const auto odd = hn::Or(hn::And(after, eq), hn::Or(hn::Eq(v, crs), hn::Eq(v, lfs)));
        if (!hn::AllFalse(d, odd)) {
            for (std::size_t k = 0; k < lanes; ++k) decodeone(in[i + k], out, o, esc);
            continue;
        }
        const auto bytes = hn::Sub(hn::Sub(v, by42), hn::IfThenElseZero(after, by64));
        if (hn::AllFalse(d, eq)) {
            hn::StoreU(bytes, d, out + o);
            o += lanes;
        } else {
            // Writes no further than one vector from out + o, which stays
            // within the n bytes: never more bytes than characters so far.
            o += hn::CompressStore(bytes, hn::Not(eq), d, out + o);
        }
        esc = in[i + lanes - 1] == '=';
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
