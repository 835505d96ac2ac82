// MD5 against the RFC 1321 test suite, and fed in pieces of every size
// against the digest of the whole, so that the block buffering is held to it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "decode/digest/md5.hpp"

namespace zorv::digest {
namespace {

struct Vector {
    const char* text;
    const char* hex;
};

TEST(Md5, Rfc1321Suite) {
    const Vector vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Vector& v : vectors) {
        const std::string t = v.text;
        EXPECT_EQ(tohex(md5(t.data(), t.size())), v.hex) << '"' << t << '"';
    }
}

TEST(Md5, PiecesOfEverySizeGiveTheDigestOfTheWhole) {
    std::mt19937 rng(7);
    std::vector<unsigned char> data(1000);
    for (auto& c : data) c = static_cast<unsigned char>(rng());
    const Md5Digest whole = md5(data.data(), data.size());
    for (std::size_t step = 1; step <= 130; ++step) {
        Md5 m;
        for (std::size_t at = 0; at < data.size(); at += step)
            m.update(data.data() + at, std::min(step, data.size() - at));
        EXPECT_EQ(m.finish(), whole) << "pieces of " << step;
    }
    // A million 'a's: the length's high bits and many blocks.
    Md5 m;
    const std::string chunk(1000, 'a');
    for (int i = 0; i < 1000; ++i) m.update(chunk.data(), chunk.size());
    EXPECT_EQ(tohex(m.finish()), "7707d6ae4e027c70eea2a935c2296f21");
}

}  // namespace
}  // namespace zorv::digest
