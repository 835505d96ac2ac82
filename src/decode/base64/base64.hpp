// A base64 body decoded as it comes, in pieces of any size, with the
// verdict on it: whether it decodes whole (only alphabet characters, line
// ends and blanks, and the padding that its last group calls for), or what
// was wrong with it, counted exactly.
#pragma once

#include <cstddef>
#include <string>

#include "decode/base64/kernel.hpp"

namespace zorv::base64 {

struct Verdict {
    std::size_t stray = 0;       // characters outside the alphabet (line ends, blanks and tabs apart)
    std::size_t badpadding = 0;  // "=" where no padding can stand, or padding cut short
    bool afterpadding = false;   // data came after the padding that ends the body
    bool unpadded = false;       // the last group was not whole and had no padding
    bool whole() const { return stray == 0 && badpadding == 0 && !afterpadding && !unpadded; }
};

// The damage of a verdict in a few words ("" when it decodes whole).
std::string describe(const Verdict& v);

class Decoder {
public:
    // Decodes with the run's kernel, or the one given.
    Decoder() : Decoder(kernels::base64kernel()) {}
    explicit Decoder(const kernels::Base64Kernel& kernel) : kernel_(kernel.decode) {}
    // Decodes n characters; out needs outroom(n) bytes.  Returns the bytes
    // written.
    std::size_t feed(const char* in, std::size_t n, unsigned char* out);
    // The end of the body: an unfinished last group gives what bytes it
    // holds (at most 2; out needs kSlack bytes).  Returns the bytes written.
    std::size_t finish(unsigned char* out);
    const Verdict& verdict() const { return verdict_; }
    // The body has ended with its padding: nothing but line ends may follow.
    bool padded() const { return ended_; }
    // Only the kernel's part of feed(): it takes alphabet characters and
    // line ends and stops before any other character, which it leaves for
    // feed().  Returns the bytes written; *consumed tells the characters
    // taken.
    std::size_t run(const char* in, std::size_t n, unsigned char* out, std::size_t* consumed);

private:
    std::size_t lastbytes(unsigned char* out);
    Step (*kernel_)(Carry& carry, const char* in, std::size_t n, unsigned char* out);
    Carry carry_;
    int pads_ = 0;        // "=" seen of the padding of the carry's group
    bool ended_ = false;  // the padding is complete
    Verdict verdict_;
};

}  // namespace zorv::base64
