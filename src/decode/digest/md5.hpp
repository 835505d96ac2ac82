// MD5 (RFC 1321), incremental: the message digest that Content-MD5 headers
// and PAR2 recovery sets give for a file or a piece of one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zorv::digest {

using Md5Digest = std::array<unsigned char, 16>;

class Md5 {
public:
    Md5();
    void update(const void* data, std::size_t n);
    // The digest of everything given so far; the object starts anew after it.
    Md5Digest finish();

private:
    void block(const unsigned char* p);
    std::uint32_t a_, b_, c_, d_;
    std::uint64_t length_ = 0;  // bytes given
    unsigned char buffer_[64];
    std::size_t held_ = 0;
};

Md5Digest md5(const void* data, std::size_t n);

// The digest as 32 lower-case hexadecimal digits.
std::string tohex(const Md5Digest& d);

}  // namespace zorv::digest
