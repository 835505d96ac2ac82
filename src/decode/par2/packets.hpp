// The packets of PAR2 recovery files, read as a pure core: the main packet
// (the slice size and the files of the set), the file descriptions (name,
// length, the MD5 of the whole file and of its first 16 KiB), the slice
// checksums (an MD5 and a CRC32 for each slice) and the recovery slices
// (counted, their data left where it is).
//
// Packets may come in any order and more than once, in any of the files of
// a set; each is checked by the MD5 over its own bytes, and one that fails
// (or lies about its length) is skipped: the reader searches on for the
// next packet header.  Every length and count is held to the bytes that
// are really there before anything is allocated for it.  The sets are told
// apart by their Recovery Set ID.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::par2 {

using Id = std::array<unsigned char, 16>;

// The first bytes of every packet, so of every PAR2 file.
inline constexpr std::string_view kMagic{"PAR2\0PKT", 8};
inline constexpr std::size_t kHeader = 64;
// The part of a file whose MD5 a file description gives beside the whole.
inline constexpr std::size_t kHeadBytes = 16 * 1024;
// The largest packet body read into memory (the main packet, a file
// description, the slice checksums of one file): 8 MiB holds the checksums
// of 400,000 slices.  A recovery slice is read in pieces, however long.
inline constexpr std::uint64_t kMaxBody = 8u << 20;

// The largest slice size taken: a slice is summed with zeros up to it, so
// a main packet's word alone must not make that endless.  Real sets stay
// far below (32768 slices of 256 MiB are 8 TiB).
inline constexpr std::uint64_t kMaxSlice = 256u << 20;

// Whether bytes are the beginning of a PAR2 file.
bool ispar2(std::span<const unsigned char> head);

struct Slice {
    Id md5{};
    std::uint32_t crc = 0;
};

struct FileDesc {
    Id id{};
    Id md5{};      // of the whole file
    Id md5head{};  // of its first 16 KiB (the whole file when shorter)
    std::uint64_t length = 0;
    std::string name;  // as the packet gives it, the zero padding dropped
};

struct Set {
    Id id{};
    // From the main packet (none until one is read).
    std::optional<std::uint64_t> slicesize;
    std::vector<Id> recoverable;  // the files the recovery slices cover, in order
    std::vector<Id> others;       // files listed without recovery data
    std::map<Id, FileDesc> files;
    std::map<Id, std::vector<Slice>> slices;  // each file's slice checksums
    std::set<std::uint32_t> exponents;        // the recovery slices found (one block each)
    // Two packets of one kind and key that differ: someone else's packet
    // under this set's ID, or a damaged one that its own MD5 did not catch.
    // Such a set proves nothing.
    bool conflict = false;
    std::vector<std::string> sources;  // the PAR2 files it was read from

    // The described file a slice checksum list belongs to, with its
    // checksums: the number of slices its length needs under the slice
    // size, and that many given.
    const std::vector<Slice>* checksums(const FileDesc& f) const;
    // Slices a file of this length has (0 without a slice size).
    std::uint64_t slicecount(std::uint64_t length) const;
};

// The bytes of one PAR2 file, read at offsets (a host file, or memory).
class Source {
public:
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    // Reads n bytes at offset into p; false when they cannot all be read.
    virtual bool read(std::uint64_t offset, unsigned char* p, std::size_t n) = 0;
};

class MemorySource final : public Source {
public:
    explicit MemorySource(std::span<const unsigned char> bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    bool read(std::uint64_t offset, unsigned char* p, std::size_t n) override;

private:
    std::span<const unsigned char> bytes_;
};

// What reading one file found.
struct FileRead {
    int packets = 0;  // packets whose MD5 was right
    int damaged = 0;  // stretches of bytes that held no sound packet
};

// Every set read so far, by Recovery Set ID.
struct Collection {
    std::vector<Set> sets;
    Set* find(const Id& id);
    // Reads the packets of one PAR2 file into the sets; `name` is recorded
    // as a source of each set it adds to.
    FileRead read(Source& source, const std::string& name);
};

// The name of a described file as a bare name of this directory: its last
// path component ("/" or "\" separate them); empty when nothing is left
// that could name a file ("", ".", "..", or a control character in it).
std::string barename(std::string_view name);

}  // namespace zorv::par2
