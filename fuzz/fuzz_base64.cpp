// The base64 body decoder on each kernel against the plain one: the fuzz
// bytes are a body, fed to the decoder on the kernel that the first byte
// picks (among those the machine has, the plain one among them) in pieces
// of a fuzz-chosen size, and to the plain one whole.  Bytes, verdicts and the
// room used must agree exactly.
//
// Input: a target byte, a piece-size byte, then the body.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "decode/base64/base64.hpp"
#include "harness.hpp"


namespace {

std::vector<unsigned char> decoded(const char* in, std::size_t n, std::size_t piece,
                                   const zorv::kernels::Base64Kernel& kernel, zorv::base64::Verdict* v) {
    zorv::base64::Decoder dec(kernel);
    // Exactly the room the contract asks for, so that a write past it is caught.
    std::vector<unsigned char> out(zorv::base64::outroom(n) + zorv::base64::kSlack);
    std::size_t written = 0;
    for (std::size_t at = 0; at < n;) {
        const std::size_t len = std::min(piece, n - at);
        const std::size_t room = zorv::base64::outroom(len);
        std::vector<unsigned char> buf(room);
        const std::size_t got = dec.feed(in + at, len, buf.data());
        std::copy(buf.begin(), buf.begin() + static_cast<long>(got), out.begin() + static_cast<long>(written));
        written += got;
        at += len;
    }
    written += dec.finish(out.data() + written);
    if (written > n / 4 * 3 + 2) zorv::fuzz::fail("more bytes than the characters carry");
    out.resize(written);
    *v = dec.verdict();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorv;
    if (size < 2) return 0;
    const auto all = kernels::base64kernels();
    const kernels::Base64Kernel& kernel = all[data[0] % all.size()];
    const std::string target(kernel.target);
    const std::size_t piece = data[1] == 0 ? size : data[1];
    const std::vector<char> in(data + 2, data + size);
    base64::Verdict a, b;
    const auto fast = decoded(in.data(), in.size(), piece, kernel, &a);
    const auto plain = decoded(in.data(), in.size(), in.size() + 1, all.front(), &b);
    if (fast != plain) fuzz::fail(std::string("vector decoder gives other bytes on ") + target);
    if (a.stray != b.stray || a.badpadding != b.badpadding || a.afterpadding != b.afterpadding ||
        a.unpadded != b.unpadded)
        fuzz::fail(std::string("vector decoder gives another verdict on ") + target);
    // The kernel alone, from a carry the fuzz picks.
    base64::Carry x, y;
    x.n = y.n = data[1] % 4;
    for (int k = 0; k < x.n; ++k) x.value[k] = y.value[k] = static_cast<std::uint8_t>(data[1] >> (2 + k) & 63);
    std::vector<unsigned char> p(base64::outroom(in.size())), v(p.size());
    const base64::Step s = base64::decodeplain(x, in.data(), in.size(), p.data());
    const base64::Carry from = y;
    const base64::Step t = kernel.decode(y, in.data(), in.size(), v.data());
    if (s.consumed != t.consumed || s.written != t.written || x.n != y.n ||
        !std::equal(p.begin(), p.begin() + static_cast<long>(s.written), v.begin()))
        fuzz::fail(std::string("vector kernel differs on ") + target);
    // The same instruction set's kernel that classifies by ranges.
    base64::Carry z = from;
    std::vector<unsigned char> r(p.size());
    const base64::Step u = kernel.ranges(z, in.data(), in.size(), r.data());
    if (s.consumed != u.consumed || s.written != u.written || x.n != z.n ||
        !std::equal(p.begin(), p.begin() + static_cast<long>(s.written), r.begin()))
        fuzz::fail(std::string("vector kernel by ranges differs on ") + target);
    return 0;
}
