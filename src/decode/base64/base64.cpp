// The base64 body decoder: the kernel takes the runs of alphabet characters
// and line ends; what stops it is judged here, one character at a time.
#include "decode/base64/base64.hpp"

namespace zorv::base64 {

namespace {

bool blank(unsigned char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string describe(const Verdict& v) {
    std::string s;
    const auto add = [&s](const std::string& t) { s += (s.empty() ? "" : ", ") + t; };
    if (v.stray) add(std::to_string(v.stray) + (v.stray == 1 ? " stray character" : " stray characters"));
    if (v.badpadding) add("bad padding");
    if (v.unpadded) add("last group cut short");
    if (v.afterpadding) add("data after its end");
    return s;
}

// The bytes of the carry's unfinished group: two values give one byte,
// three give two.
std::size_t Decoder::lastbytes(unsigned char* out) {
    const unsigned bits = static_cast<unsigned>(carry_.value[0]) << 18 | static_cast<unsigned>(carry_.value[1]) << 12 |
                          static_cast<unsigned>(carry_.value[2]) << 6;
    std::size_t n = 0;
    if (carry_.n >= 2) out[n++] = static_cast<unsigned char>(bits >> 16);
    if (carry_.n == 3) out[n++] = static_cast<unsigned char>(bits >> 8);
    carry_ = Carry{};
    return n;
}

std::size_t Decoder::feed(const char* in, std::size_t n, unsigned char* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    std::size_t at = 0, written = 0;
    while (at < n) {
        if (!ended_ && pads_ == 0) {
            const Step s = kernel_(carry_, in + at, n - at, out + written);
            at += s.consumed;
            written += s.written;
            if (at == n) break;
        }
        const unsigned char c = p[at++];
        if (c == '=') {
            if (ended_) {
                ++verdict_.badpadding;
            } else if (carry_.n < 2) {
                // No group can end here.
                ++verdict_.badpadding;
            } else {
                // "xx==" or "xxx=": the group is complete with its padding.
                ++pads_;
                if (carry_.n + pads_ == 4) {
                    written += lastbytes(out + written);
                    pads_ = 0;
                    ended_ = true;
                }
            }
        } else if (value(c) >= 0) {
            if (pads_ > 0) {
                // "xx=x": the padding was cut short; the group's bytes stand.
                ++verdict_.badpadding;
                written += lastbytes(out + written);
                pads_ = 0;
            }
            if (ended_) {
                verdict_.afterpadding = true;
                ended_ = false;
            }
            --at;  // the kernel takes it
        } else if (!lineend(c) && !blank(c)) {
            ++verdict_.stray;
        }
    }
    return written;
}

std::size_t Decoder::run(const char* in, std::size_t n, unsigned char* out, std::size_t* consumed) {
    *consumed = 0;
    if (ended_ || pads_ > 0) return 0;
    const Step s = kernel_(carry_, in, n, out);
    *consumed = s.consumed;
    return s.written;
}

std::size_t Decoder::finish(unsigned char* out) {
    if (pads_ > 0) {
        ++verdict_.badpadding;
        pads_ = 0;
    } else if (carry_.n > 0) {
        verdict_.unpadded = true;
    }
    // A single value holds no whole byte: it is lost, and judged above.
    return lastbytes(out);
}

}  // namespace zorv::base64
