// The body of an attachment decoded line by line in its transfer encoding,
// with the verdict on it: base64 that decodes whole, quoted-printable
// without a damaged escape.
#pragma once

#include <cstddef>
#include <string>

#include "decode/base64/base64.hpp"
#include "decode/mime/qp.hpp"
#include "decode/mime/reader.hpp"

namespace zorv::mime {

class Body {
public:
    explicit Body(Transfer t) : transfer_(t) {}
    // Room that out needs for a line of n characters.
    static std::size_t room(std::size_t n) { return base64::outroom(n) + n + 1; }
    // Decodes one line (its line end not included).  Returns the bytes written.
    std::size_t line(const char* in, std::size_t n, unsigned char* out);
    // Base64 straight from a buffer: the kernel takes alphabet characters
    // and line ends and stops before any other character.  Returns the
    // bytes written; *consumed tells the characters taken.
    std::size_t run(const char* in, std::size_t n, unsigned char* out, std::size_t* consumed) {
        return b64_.run(in, n, out, consumed);
    }
    // The end of the body.  Returns the bytes written (out needs kSlack).
    std::size_t finish(unsigned char* out);
    // What was wrong with the data, counted: stray characters and bad
    // padding of base64, damaged escapes of quoted-printable.
    std::size_t damage() const;
    // What that damage was, in a few words, for the report ("" when none).
    std::string what() const;

private:
    Transfer transfer_;
    base64::Decoder b64_;
    QpDecoder qp_;
    bool finished_ = false;
};

}  // namespace zorv::mime
