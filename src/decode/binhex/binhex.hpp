// BinHex 4.0, the pure core: the 6-bit text between the colons, its run
// length encoding, the header and the CRC-16 of each of the three sections
// (the header, the data fork, the resource fork).  No files, no lines: the
// characters of the text go in as they come (in pieces of any size), the
// bytes of each fork come out, and the checks are known as soon as their
// CRC has been read.
//
// The decoded stream:
//   name length (1 byte), name, version (1 byte), type (4), creator (4),
//   flags (2), data fork length (4), resource fork length (4), CRC (2),
//   data fork, CRC (2), resource fork, CRC (2),
// numbers big-endian; each CRC is the XMODEM CRC-16 (polynomial 0x1021,
// starting at 0) of the bytes of its section.  Before the stream is cut
// into sections, a 0x90 byte followed by n > 0 repeats the byte before it
// to n copies in all, and 0x90 followed by 0 is a 0x90 itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::binhex {

// The 64 characters of the text, in the order of their values.
inline constexpr std::string_view kAlphabet = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";

// The value of a text character, -1 for one outside the alphabet.
int value(unsigned char c);

// The XMODEM CRC-16 of n bytes, going on from crc.
std::uint16_t crc16(std::uint16_t crc, const unsigned char* p, std::size_t n);

struct Header {
    std::string name;
    std::array<char, 4> type{};
    std::array<char, 4> creator{};
    std::uint16_t flags = 0;
    std::uint32_t datalength = 0;
    std::uint32_t rsrclength = 0;
};

// Where the stream stands.
enum class Section { header, data, datacrc, rsrc, rsrccrc, done };

// A CRC as read against the one computed.
struct Check {
    std::uint16_t given = 0;
    std::uint16_t computed = 0;
    bool holds() const { return given == computed; }
};

class Stream {
public:
    // Feeds characters of the text (after the opening colon, before the
    // closing one).  Line ends, blanks and tabs are passed over; any other
    // character outside the alphabet is counted and passed over.
    void feed(std::string_view text);

    Section section() const { return section_; }
    // Known once the header's CRC has been read.
    const std::optional<Header>& header() const { return header_; }
    const std::optional<Check>& headercheck() const { return headercheck_; }
    const std::optional<Check>& datacheck() const { return datacheck_; }
    const std::optional<Check>& rsrccheck() const { return rsrccheck_; }

    // The decoded bytes of each fork not yet taken; the caller empties them.
    std::vector<unsigned char>& data() { return data_; }
    std::vector<unsigned char>& rsrc() { return rsrc_; }

    // Characters outside the alphabet that were passed over.
    std::uint64_t stray() const { return stray_; }
    // Repeat counts with no byte before them to repeat.
    std::uint64_t badruns() const { return badruns_; }
    // Bytes after the resource fork's CRC.
    std::uint64_t extra() const { return extra_; }

private:
    void byte(unsigned char b);    // a byte of the 6-bit text
    void plain(unsigned char b);   // a byte after the run length decoding
    void headerbyte(unsigned char b);

    Section section_ = Section::header;
    std::uint32_t bits_ = 0;
    int nbits_ = 0;
    bool marker_ = false;          // a 0x90 waits for its count
    std::optional<unsigned char> last_;  // the byte a run repeats
    std::vector<unsigned char> head_;    // the header's bytes so far
    std::optional<Header> header_;
    std::optional<Check> headercheck_, datacheck_, rsrccheck_;
    std::uint64_t left_ = 0;       // bytes left in the current fork
    std::uint16_t crc_ = 0;        // the current section's CRC so far
    std::uint16_t given_ = 0;      // the CRC being read
    int crcbytes_ = 0;             // of it, bytes read
    std::vector<unsigned char> data_, rsrc_;
    std::uint64_t stray_ = 0, badruns_ = 0, extra_ = 0;
};

// What is wrong with a stream that its closing colon ended (or that
// stopped with no closing colon when `closed` is false), in a few words;
// "" when its header and both forks' CRCs hold and nothing is left over.
// `rsrc`: said of the resource fork's output (its own CRC and the rest),
// otherwise of the data fork's (the header, its CRC, and, when the
// resource fork is empty, the rest of the stream).
std::string describe(const Stream& s, bool closed, bool rsrc);

}  // namespace zorv::binhex
