// One yEnc file put together from its parts: each part's bytes are placed
// at its offset (in any order, a part's own bytes one after the other),
// its length and CRC checked at its end, and the file's verdict drawn from
// what was written and checked: verified, or what is wrong.  A byte range
// is proven only by the CRC of the bytes written there: where a verified
// part has written, no other copy writes again, and a later copy that
// covers such a part's range is compared with it by the CRC of its own
// bytes over that range (a copy that differs is another file, or damage).
// Nothing is read back: the file's CRC is joined from the CRCs of parts
// whose bytes stand on disk as they wrote or matched them.  Writes never
// reach beyond the file's size, nor further past the bytes written than a
// bounded hole.
#pragma once

#include <algorithm>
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
    beyond,      // it begins further past the bytes written than a hole may reach: not written
    moved,       // another file's part (moveout()): it counts for that file's output, not this one
};

// The bytes of a copy that are held back until its end shows where they
// belong, at most (a larger copy is written as it comes).
inline constexpr std::size_t kHeldMost = std::size_t{32} << 20;

// A hole that an output may have past its bytes written: this, or as many
// bytes as were written, whichever is more.
inline constexpr std::uint64_t kHole = std::uint64_t{64} << 20;

// A verified part's range inside a later copy's range: the copy's bytes
// there are compared with it by their CRC.
struct Window {
    std::uint64_t from = 0, to = 0;  // [from, to)
    std::uint32_t want = 0;          // the verified part's CRC
    std::uint32_t crc = 0;           // of the copy's bytes there so far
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
    bool differs = false;     // its bytes differ from a verified part's where that one wrote
    bool uncompared = false;  // it overlaps a verified part's range without covering it whole
    bool clobbered = false;   // a later part wrote over some of the bytes it wrote
    std::vector<Window> windows;  // the verified parts within its range, when it began
    // A copy (it meets what verified parts wrote) holds its bytes back until
    // its end: then they are written, or go to another file's output.
    bool holding = false;
    bool samerange = false;  // a verified part of the very same range came before it
    std::vector<unsigned char> held;
};

// The file's verdict.
struct Verdict {
    bool verified = false;
    std::vector<Range> missing;            // ranges never written, from 1, ends included
    std::vector<std::uint64_t> crcfailed;  // parts whose CRC failed, with no good copy
    std::vector<std::uint64_t> length;     // parts of the wrong length
    std::vector<std::uint64_t> noend;      // parts without their =yend
    std::vector<std::uint64_t> nocrc;      // parts that carried no CRC (nor did the file)
    std::vector<std::uint64_t> otherfile;  // verified parts whose bytes differ from a verified copy
                                           // of the same range: another file of this name and size
    std::vector<std::uint64_t> overlap;    // verified parts overlapping another with other bytes
    std::vector<std::uint64_t> unchecked;  // parts overlapping a verified one they do not cover:
                                           // their bytes there are not compared
    std::vector<std::uint64_t> beyond;     // parts far past the bytes written, not written
    bool unsettled = false;                // no file CRC, and some bytes stand under no verified part
    bool crc32failed = false;              // the whole file's CRC differs from its crc32
    bool crc32unchecked = false;           // crc32 given but the checked parts do not join up
    bool joinedunproven = false;           // parts joined by their posting, and no file CRC proves them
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
    // One that begins further past the bytes written than the hole allows
    // is not written (beyond).
    std::size_t startpart(std::uint64_t number, const Placement& where);
    // Whether the part's bytes are to be decoded and handed on at all.
    bool wanted(std::size_t part) const { return parts_[part].check == PartCheck::open; }
    // The part's next n decoded bytes, placed after those before them.
    void add(std::size_t part, const unsigned char* p, std::size_t n, Sink& sink);
    // The part's =yend (nothing: it ended without one); the bytes a copy
    // held back are written then, unless it is another file's part.
    void endpart(std::size_t part, const std::optional<EndLine>& end, Sink& sink);
    // The part passed its own check, but its bytes differ from those of a
    // verified part of the same range, and it held them all back: another
    // file's part, which moveout() hands over.  (A copy over other ranges
    // that differs is damage, not another file.)
    bool another(std::size_t part) const {
        const PartRecord& r = parts_[part];
        return r.check == PartCheck::verified && r.differs && r.holding && r.samerange;
    }
    std::vector<unsigned char> moveout(std::size_t part);
    // The file's CRC, from any part's =yend (the last part's as a rule).
    void setcrc32(std::uint32_t crc) {
        if (crc32_ && *crc32_ != crc) crc32conflict_ = true;
        crc32_ = crc;
    }
    bool hascrc32() const { return crc32_.has_value(); }
    // The file's parts are joined by their posting, not by name= and
    // size= (which differ from part to part): its size is the end of their
    // ranges as it stands now (it only grows), and only the whole file's
    // CRC proves it, whatever its parts' CRCs show.
    void joinbyposting(std::uint64_t size) {
        size_ = joined_ ? std::max(size_, size) : size;
        joined_ = true;
    }
    bool joined() const { return joined_; }

    const std::vector<PartRecord>& parts() const { return parts_; }
    // Whether the part's bytes stand on disk as it gave them, and count for
    // the file: verified (or without a CRC, but whole) and neither
    // differing from nor overlapping unchecked what verified parts wrote,
    // nor written over since.  A part not used keeps its article.
    bool used(std::size_t part) const;
    // Bytes of the file written so far (each once).
    std::uint64_t written() const { return writtenbytes_; }
    // The furthest a part may begin: the bytes written plus the hole.
    std::uint64_t reach() const { return writtenbytes_ + std::max(kHole, writtenbytes_); }
    // Every byte is written by a verified part (the verdict may still find
    // the file's CRC wrong).
    bool covered() const {
        return size_ == 0 || (verified_.size() == 1 && verified_.begin()->first == 0 && verified_.begin()->second >= size_);
    }
    Verdict verdict() const;

private:
    // Writes [offset, offset + n) except where verified parts wrote.
    void place(std::size_t part, std::uint64_t offset, const unsigned char* p, std::size_t n, Sink& sink);
    // The part wrote [from, to): it owns those bytes now, and whoever owned
    // any of them before is written over.
    void claim(std::size_t part, std::uint64_t from, std::uint64_t to);
    void split(std::uint64_t at);
    static void addrange(std::map<std::uint64_t, std::uint64_t>& set, std::uint64_t from, std::uint64_t to);
    // Whether the set holds all of [from, to).
    static bool holds(const std::map<std::uint64_t, std::uint64_t>& set, std::uint64_t from, std::uint64_t to);
    static bool meets(const std::map<std::uint64_t, std::uint64_t>& set, std::uint64_t from, std::uint64_t to);

    struct Owned {
        std::uint64_t to;
        std::size_t part;
    };

    std::uint64_t size_;
    std::optional<std::uint32_t> crc32_;
    bool crc32conflict_ = false;  // parts gave two different file CRCs
    bool joined_ = false;         // joinbyposting()
    std::vector<PartRecord> parts_;
    // Ranges [from, to) written by verified parts; who wrote each byte last.
    std::map<std::uint64_t, std::uint64_t> verified_;
    // The verified parts by offset (whose bytes later copies are compared
    // with), and the longest of them.
    std::multimap<std::uint64_t, std::size_t> settledparts_;
    std::uint64_t longest_ = 0;
    std::map<std::uint64_t, Owned> owners_;
    std::uint64_t writtenbytes_ = 0;
    bool writefailed_ = false;
};

}  // namespace zorv::yenc
