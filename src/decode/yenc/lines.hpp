// The data lines of one yEnc part, decoded line by line (each handed over
// without its line end): the escape of a lone "=" at a line's end carries
// into the next line, and a line that a news server's dot-stuffing gave a
// second "." at its start (a wire dump: ".." for ".") gets it back.
//
// Encoders end a line once it holds `line=` characters (one more when the
// last is an escaped pair), so a line beginning ".." that is one character
// longer than that is stuffed; so is a short last line that would give one
// byte more than the part has left.  Once one line of a part proved
// stuffed, the part is a dump and every ".." line of it is unstuffed.
// Careful encoders escape a "." at a line's start, so their lines never
// begin with "." and none of this applies to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "decode/yenc/kernel.hpp"

namespace zorv::yenc {

class LineDecoder {
public:
    // A part starts; `line` is its begin line's line= (when given).
    explicit LineDecoder(std::optional<std::uint64_t> line = std::nullopt);

    // Decodes one data line of n characters (a carriage return at its end
    // is no data) into out, which has room for n bytes; returns the bytes.
    // `left` is how many bytes the part still has to come, when known.
    std::size_t line(const unsigned char* p, std::size_t n, unsigned char* out,
                     std::optional<std::uint64_t> left = std::nullopt);

    // Decodes n characters of whole lines, their line ends among them and
    // none of them beginning with ".", into out (room for n bytes); the
    // first line is `first` characters long.  Returns the bytes.
    std::size_t block(const unsigned char* p, std::size_t n, std::size_t first, unsigned char* out);

    // Decodes the whole data lines at the start of n characters, up to one
    // that begins with "." or "=y" (or "b" when `orb`), as decodelines()
    // does, into out (room for n bytes); `measure`: the first of them may
    // tell the encoder's width, as block()'s first line does.
    LinesDecoded lines(const unsigned char* p, std::size_t n, bool orb, bool measure, unsigned char* out);

    // The part's text so far ends in an escape still waiting.
    bool escaped() const { return escaped_; }
    // Some line of the part proved dot-stuffed.
    bool stuffed() const { return stuffed_; }

private:
    // The first line of a block, `first` characters without its line feed,
    // tells the encoder's width unless a line told it before (one that
    // ends in an escaped pair does not).
    void measure(const unsigned char* p, std::size_t first);
    bool isstuffed(const unsigned char* p, std::size_t n, std::optional<std::uint64_t> left) const;

    std::size_t width_ = 0;  // the line length the encoder keeps to (0: not known)
    bool measured_ = false;  // width_ is that of a line seen, not line='s
    bool escaped_ = false;
    bool stuffed_ = false;
};

}  // namespace zorv::yenc
