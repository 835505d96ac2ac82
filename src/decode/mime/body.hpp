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
        const std::size_t w = b64_.run(in, n, out, consumed);
        if (transfer_ == Transfer::base64) track(in, *consumed);
        return w;
    }
    // The end of the body.  Returns the bytes written (out needs kSlack).
    std::size_t finish(unsigned char* out);
    // What was wrong with the data, counted: stray characters and bad
    // padding of base64, damaged escapes of quoted-printable.
    std::size_t damage() const;
    // What that damage was, in a few words, for the report ("" when none).
    std::string what() const;
    // The base64 body's last line shows that the data ends there: it ends
    // with its padding, or it is shorter than the first line (a body of
    // one line: shorter than the 60 characters of the narrowest full line
    // that encoders write).  Any other body: true.
    bool lastshown() const;

private:
    // The lengths of the base64 body's lines (trailing blanks and line
    // ends not counted), from the text the decoder took: the first line
    // that is not empty, and the last.
    void track(const char* in, std::size_t n);
    void endline(std::size_t length);
    std::size_t width_ = 0;  // the first line's length
    std::size_t last_ = 0;   // the last line's
    int lines_ = 0;          // lines that are not empty, counted to 2
    std::size_t cur_ = 0;    // characters of the line not yet ended
    std::size_t trail_ = 0;  // of them, the blanks and carriage returns at its end
    // A piece of the line not yet ended; the line ended after the piece
    // in[0..k) (its length returned).
    void carry(const char* in, std::size_t n);
    std::size_t ending(const char* in, std::size_t k);
    Transfer transfer_;
    base64::Decoder b64_;
    QpDecoder qp_;
    bool finished_ = false;
};

}  // namespace zorv::mime
