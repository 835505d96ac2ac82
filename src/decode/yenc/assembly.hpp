// One yEnc file put together from its parts: each part's bytes are placed
// at its offset (in any order, a part's own bytes one after the other),
// its length and CRC checked at its end, and the file's verdict drawn from
// what was written and checked: verified, or what is wrong.  Nothing is
// read back: the file's CRC is joined from the parts' CRCs.  Writes never
// reach beyond the file's size, and where a verified part has written, no
// other copy writes again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "decode/evidence.hpp"
#include "decode/yenc/header.hpp"

namespace zorv::yenc {

// Where the file's bytes go, by offset (the output file of the run).
class Sink {
public:
    virtual ~Sink() = default;
    // n bytes at offset; offset + n is never beyond the file's size.
    // False when the write failed.
    virtual bool write(std::uint64_t offset, const unsigned char* p, std::size_t n) = 0;
};

// How a part came out.
enum class PartCheck {
    open,        // its =yend has not come (yet)
    verified,    // length and CRC right
    nocrc,       // length right, no CRC given for it
    crcfailed,   // the CRC of its bytes differs from its pcrc32
    length,      // fewer or more bytes than its range holds, or than its =yend says
    noend,       // it ended without its =yend line
    duplicate,   // a verified copy came first: this one was not written
};

// What the file knows of one part (of each copy of it).
struct PartRecord {
    std::uint64_t number = 0;              // part= (0 for a single-part post)
    std::uint64_t offset = 0;              // where its first byte goes
    std::optional<std::uint64_t> length;   // as its range gives it
    std::uint64_t decoded = 0;             // bytes decoded so far
    std::uint32_t crc = 0;                 // CRC of those bytes
    std::optional<std::uint32_t> pcrc32;   // as its =yend gives it
    bool longer = false;                   // bytes came beyond its range (or the file): dropped
    PartCheck check = PartCheck::open;
};

// The file's verdict.
struct Verdict {
    bool verified = false;
    std::vector<Range> missing;            // ranges never written, from 1, ends included
    std::vector<std::uint64_t> crcfailed;  // parts whose CRC failed, with no good copy
    std::vector<std::uint64_t> length;     // parts of the wrong length
    std::vector<std::uint64_t> noend;      // parts without their =yend
    std::vector<std::uint64_t> nocrc;      // parts that carried no CRC (nor did the file)
    bool crc32failed = false;              // the whole file's CRC differs from its crc32
    bool crc32unchecked = false;           // crc32 given but the checked parts do not join up
    bool writefailed = false;
};

// The words of a verdict that is not verified: "missing bytes 1-100,
// part 3 CRC failed, ...".
std::string describe(const Verdict& v);

// The verdict as the output's evidence: the stream (every part ended with
// its =yend, each of its length), the parts' CRCs, the size (every byte
// written) and, when the file gives one, the whole file's CRC.  Every item
// holds exactly when the verdict is verified; one that does not is wrong.
EvidenceList evidenceof(const Verdict& v, bool hascrc32);

class Assembly {
public:
    explicit Assembly(std::uint64_t size = 0) : size_(size) {}

    std::uint64_t size() const { return size_; }

    // A part starts at the given placement (no fault); returns its index.
    // A copy of a part that has a verified copy already is a duplicate: its
    // bytes are neither written nor checked.
    std::size_t startpart(std::uint64_t number, const Placement& where);
    // Whether the part's bytes are to be decoded and handed on at all.
    bool wanted(std::size_t part) const { return parts_[part].check == PartCheck::open; }
    // The part's next n decoded bytes, placed after those before them.
    void add(std::size_t part, const unsigned char* p, std::size_t n, Sink& sink);
    // The part's =yend (nothing: it ended without one).
    void endpart(std::size_t part, const std::optional<EndLine>& end);
    // The file's CRC, from any part's =yend (the last part's as a rule).
    void setcrc32(std::uint32_t crc) { crc32_ = crc; }
    bool hascrc32() const { return crc32_.has_value(); }

    const std::vector<PartRecord>& parts() const { return parts_; }
    // Every byte is written by a verified part (the verdict may still find
    // the file's CRC wrong).
    bool covered() const {
        return size_ == 0 || (verified_.size() == 1 && verified_.begin()->first == 0 && verified_.begin()->second >= size_);
    }
    Verdict verdict() const;

private:
    // Writes [offset, offset + n) except where verified parts wrote.
    void place(std::uint64_t offset, const unsigned char* p, std::size_t n, Sink& sink);
    static void addrange(std::map<std::uint64_t, std::uint64_t>& set, std::uint64_t from, std::uint64_t to);

    std::uint64_t size_;
    std::optional<std::uint32_t> crc32_;
    std::vector<PartRecord> parts_;
    // Ranges [from, to) written at all, and written by verified parts.
    std::map<std::uint64_t, std::uint64_t> written_, verified_;
    bool writefailed_ = false;
};

}  // namespace zorv::yenc
