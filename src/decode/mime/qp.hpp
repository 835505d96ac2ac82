// Quoted-printable bodies, one line at a time: "=XX" is the byte of two hex
// digits, "=" at the end of a line joins it to the next (a soft line
// break), blanks and tabs at the end of a line were put there by a
// transport and go, and every other line end is a line feed in the data.
// The line end before the part's closing boundary belongs to the boundary,
// so a line feed is given only once the next line comes.
#pragma once

#include <cstddef>

namespace zorv::mime {

class QpDecoder {
public:
    // Decodes one line of the body (without its line end); out needs n + 1
    // bytes.  Returns the bytes written.
    std::size_t line(const char* in, std::size_t n, unsigned char* out);
    // "=" not followed by two hex digits (nor ending the line): the "=" and
    // what follows are kept as they stand, and counted here.
    std::size_t damaged() const { return damaged_; }

private:
    bool pendingbreak_ = false;  // the line before ended with a hard line break
    std::size_t damaged_ = 0;
};

}  // namespace zorv::mime
