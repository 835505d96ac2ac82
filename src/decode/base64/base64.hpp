// A base64 body decoded as it comes, in pieces of any size, with the
// verdict on it: whether it decodes whole (only alphabet characters, line
// ends and blanks, and the padding that its last group calls for), or what
// was wrong with it, counted exactly.
#pragma once

#include <cstddef>

#include "decode/base64/kernel.hpp"

namespace zorv::base64 {

struct Verdict {
    std::size_t stray = 0;       // characters outside the alphabet (line ends, blanks and tabs apart)
    std::size_t badpadding = 0;  // "=" where no padding can stand, or padding cut short
    bool afterpadding = false;   // data came after the padding that ends the body
    bool unpadded = false;       // the last group was not whole and had no padding
    bool whole() const { return stray == 0 && badpadding == 0 && !afterpadding && !unpadded; }
};

class Decoder {
public:
    // Chooses the kernel: the vector one, or the plain one (the reference).
    explicit Decoder(bool fast = true) : fast_(fast) {}
    // Decodes n characters; out needs outroom(n) bytes.  Returns the bytes
    // written.
    std::size_t feed(const char* in, std::size_t n, unsigned char* out);
    // The end of the body: an unfinished last group gives what bytes it
    // holds (at most 2; out needs kSlack bytes).  Returns the bytes written.
    std::size_t finish(unsigned char* out);
    const Verdict& verdict() const { return verdict_; }
    // The body has ended with its padding: nothing but line ends may follow.
    bool padded() const { return ended_; }

private:
    std::size_t lastbytes(unsigned char* out);
    bool fast_;
    Carry carry_;
    int pads_ = 0;        // "=" seen of the padding of the carry's group
    bool ended_ = false;  // the padding is complete
    Verdict verdict_;
};

}  // namespace zorv::base64
