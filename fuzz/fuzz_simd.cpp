// The vector kernels against the plain one: the fuzz bytes are the encoded
// characters, decoded with several counts up to their number and as a full
// data line, by the kernel that the first byte picks among those the
// machine has (the plain one among them).  Results and written bytes must
// agree exactly, and nothing may be written past them.
//
// Input: a target byte, then the characters.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "decode/kernels/uu.hpp"
#include "harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorv;
    if (size < 1) return 0;
    const auto all = kernels::uukernels();
    const kernels::UuKernel& kernel = all[data[0] % all.size()];
    const std::string target(kernel.target);
    // A copy of just the characters, so that reading past them is caught.
    const std::vector<char> in(data + 1, data + size);
    const int n = static_cast<int>(in.size());
    constexpr unsigned char kGuard = 0xa5;
    std::vector<unsigned char> plain(static_cast<std::size_t>(n) + 4), vec(plain.size());
    for (int len : {n, n - 1, n - 3, n / 2, n % 64}) {
        std::fill(plain.begin(), plain.end(), kGuard);
        std::fill(vec.begin(), vec.end(), kGuard);
        // A tail reads one character more than it decodes: the count stays
        // within the characters.
        const int count = len - (len % 4 == 0 ? 0 : 1);
        if (count < 0) continue;
        const Decoded a = uudecode(in.data(), count, plain.data());
        const Decoded b = kernel.groups(in.data(), count, vec.data());
        if (a.chars != b.chars || a.bytes != b.bytes || plain != vec)
            fuzz::fail("vector decoder differs at count " + std::to_string(count) + " on " + target);
    }
    if (n >= 60) {
        unsigned char p[64], v[64];
        std::memset(p, kGuard, sizeof p);
        std::memset(v, kGuard, sizeof v);
        const bool a = uudecodefull(in.data() + n - 60, p);
        const bool b = kernel.full(in.data() + n - 60, v);
        if (a != b || std::memcmp(p, v, sizeof p) != 0)
            fuzz::fail("vector full-line decoder differs on " + target);
    }
    return 0;
}
