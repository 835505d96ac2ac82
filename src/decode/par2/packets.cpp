#include "decode/par2/packets.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include "decode/digest/md5.hpp"

namespace zorv::par2 {

namespace {

constexpr std::string_view kMain{"PAR 2.0\0Main\0\0\0\0", 16};
constexpr std::string_view kFileDesc{"PAR 2.0\0FileDesc", 16};
constexpr std::string_view kSlices{"PAR 2.0\0IFSC\0\0\0\0", 16};
constexpr std::string_view kRecovery{"PAR 2.0\0RecvSlic", 16};

// Pieces in which long packets are hashed and the bytes searched.
constexpr std::size_t kPiece = 1u << 20;

std::uint64_t le64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int k = 7; k >= 0; --k) v = (v << 8) | p[k];
    return v;
}
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
Id idat(const unsigned char* p) {
    Id id;
    std::memcpy(id.data(), p, id.size());
    return id;
}
bool is(const unsigned char* p, std::string_view what) { return std::memcmp(p, what.data(), what.size()) == 0; }

// A packet's header, taken for one when its magic is there, its length is
// a multiple of 4 that holds at least the header and fits in the file.
struct Header {
    std::uint64_t length = 0;
    Id md5{}, set{};
    unsigned char type[16]{};
};
std::optional<Header> header(Source& s, std::uint64_t at) {
    unsigned char h[kHeader];
    if (s.size() - at < kHeader || !s.read(at, h, kHeader) || !is(h, kMagic)) return std::nullopt;
    Header r;
    r.length = le64(h + 8);
    if (r.length < kHeader || r.length % 4 != 0 || r.length > s.size() - at) return std::nullopt;
    r.md5 = idat(h + 16);
    r.set = idat(h + 32);
    std::memcpy(r.type, h + 48, 16);
    return r;
}

// The packet's MD5 (over its bytes from the set ID on) checked, its body
// kept when `keep`: false when the bytes cannot be read or the sum is
// wrong.
bool checked(Source& s, std::uint64_t at, const Header& h, bool keep, std::vector<unsigned char>& body) {
    digest::Md5 sum;
    sum.update(h.set.data(), 16);
    sum.update(h.type, 16);
    const std::uint64_t n = h.length - kHeader;
    body.clear();
    if (keep) {
        body.resize(static_cast<std::size_t>(n));
        if (n > 0 && !s.read(at + kHeader, body.data(), body.size())) return false;
        sum.update(body.data(), body.size());
    } else {
        std::unique_ptr<unsigned char[]> piece(new unsigned char[std::min<std::uint64_t>(kPiece, n)]);
        for (std::uint64_t done = 0; done < n;) {
            const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, n - done));
            if (!s.read(at + kHeader + done, piece.get(), take)) return false;
            sum.update(piece.get(), take);
            done += take;
        }
    }
    return sum.finish() == h.md5;
}

// Where the next packet header could begin after `from`: the next place
// that holds the magic, or the end of the file.
std::uint64_t nextmagic(Source& s, std::uint64_t from) {
    const std::uint64_t size = s.size();
    if (from >= size) return size;
    std::unique_ptr<unsigned char[]> piece(new unsigned char[std::min<std::uint64_t>(kPiece, size - from)]);
    while (from < size && size - from >= kMagic.size()) {
        const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size - from));
        if (!s.read(from, piece.get(), take)) return size;
        const unsigned char* end = piece.get() + take;
        const auto* magic = reinterpret_cast<const unsigned char*>(kMagic.data());
        const unsigned char* hit = std::search(static_cast<const unsigned char*>(piece.get()), end, magic, magic + kMagic.size());
        if (hit != end) return from + static_cast<std::uint64_t>(hit - piece.get());
        if (take < kMagic.size()) return size;
        from += take - (kMagic.size() - 1);
    }
    return size;
}

// The body of a file description, or none when it is malformed: the name
// ends at its first zero (the padding), and the file ID must be the MD5
// of what it names (the 16 KiB MD5, the length and the name), so that a
// description cannot pass itself off for another file's.
std::optional<FileDesc> filedesc(std::span<const unsigned char> b) {
    if (b.size() < 56) return std::nullopt;
    FileDesc f;
    f.id = idat(b.data());
    f.md5 = idat(b.data() + 16);
    f.md5head = idat(b.data() + 32);
    f.length = le64(b.data() + 48);
    const auto* name = reinterpret_cast<const char*>(b.data() + 56);
    const std::size_t room = b.size() - 56;
    f.name.assign(name, strnlen(name, room));
    digest::Md5 id;
    id.update(b.data() + 32, 24);
    id.update(f.name.data(), f.name.size());
    if (id.finish() != f.id) return std::nullopt;
    return f;
}

bool samedesc(const FileDesc& a, const FileDesc& b) {
    return a.md5 == b.md5 && a.md5head == b.md5head && a.length == b.length && a.name == b.name;
}
bool sameslices(const std::vector<Slice>& a, const std::vector<Slice>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Slice& x, const Slice& y) {
               return x.md5 == y.md5 && x.crc == y.crc;
           });
}

// Takes one sound packet into its set.  A packet of a kind not read here
// (the creator's, an extension's) is passed over.
void take(Collection& c, const Header& h, std::span<const unsigned char> body, std::uint32_t exponent,
          const std::string& name) {
    const bool main = is(h.type, kMain), desc = is(h.type, kFileDesc), slices = is(h.type, kSlices),
               recovery = is(h.type, kRecovery);
    if (!main && !desc && !slices && !recovery) return;
    // The main packet's body is what the set's ID is the MD5 of: one that
    // is not, belongs to no set of this ID.
    if (main && (body.size() < 12 || digest::md5(body.data(), body.size()) != h.set)) return;
    std::optional<FileDesc> f;
    if (desc && !(f = filedesc(body))) return;
    if (slices && (body.size() < 16 || (body.size() - 16) % 20 != 0)) return;
    Set* set = c.find(h.set);
    if (!set) {
        c.sets.emplace_back();
        set = &c.sets.back();
        set->id = h.set;
    }
    if (std::find(set->sources.begin(), set->sources.end(), name) == set->sources.end()) set->sources.push_back(name);
    if (recovery) {
        set->exponents.insert(exponent);
    } else if (main) {
        const std::uint64_t slicesize = le64(body.data());
        const std::uint32_t recoverable = le32(body.data() + 8);
        const std::size_t ids = (body.size() - 12) / 16;
        if (slicesize == 0 || slicesize % 4 != 0 || slicesize > kMaxSlice || (body.size() - 12) % 16 != 0 || recoverable > ids) return;
        std::vector<Id> rec, other;
        for (std::size_t k = 0; k < ids; ++k) (k < recoverable ? rec : other).push_back(idat(body.data() + 12 + 16 * k));
        if (!set->slicesize) {
            set->slicesize = slicesize;
            set->recoverable = std::move(rec);
            set->others = std::move(other);
        } else if (*set->slicesize != slicesize || set->recoverable != rec || set->others != other) {
            set->conflict = true;
        }
    } else if (desc) {
        auto [it, fresh] = set->files.emplace(f->id, *f);
        if (!fresh && !samedesc(it->second, *f)) set->conflict = true;
    } else {
        std::vector<Slice> list((body.size() - 16) / 20);
        for (std::size_t k = 0; k < list.size(); ++k) {
            const unsigned char* p = body.data() + 16 + 20 * k;
            list[k].md5 = idat(p);
            list[k].crc = le32(p + 16);
        }
        auto [it, fresh] = set->slices.emplace(idat(body.data()), list);
        if (!fresh && !sameslices(it->second, list)) set->conflict = true;
    }
}

}  // namespace

bool ispar2(std::span<const unsigned char> head) {
    return head.size() >= kMagic.size() && is(head.data(), kMagic);
}

bool MemorySource::read(std::uint64_t offset, unsigned char* p, std::size_t n) {
    if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
    if (n > 0) std::memcpy(p, bytes_.data() + offset, n);
    return true;
}

const std::vector<Slice>* Set::checksums(const FileDesc& f) const {
    auto it = slices.find(f.id);
    if (it == slices.end() || !slicesize || it->second.size() != slicecount(f.length)) return nullptr;
    return &it->second;
}

std::uint64_t Set::slicecount(std::uint64_t length) const {
    if (!slicesize) return 0;
    return length / *slicesize + (length % *slicesize != 0);
}

Set* Collection::find(const Id& id) {
    for (Set& s : sets)
        if (s.id == id) return &s;
    return nullptr;
}

FileRead Collection::read(Source& source, const std::string& name) {
    FileRead r;
    std::vector<unsigned char> body;
    const std::uint64_t size = source.size();
    bool inbad = false;  // the bytes since the last sound packet held none
    for (std::uint64_t at = 0; at < size;) {
        auto h = header(source, at);
        bool sound = false;
        if (h) {
            // Bodies read whole are held to kMaxBody; a recovery slice is
            // hashed in pieces and only its exponent kept.
            const bool recovery = is(h->type, kRecovery);
            if (recovery && h->length >= kHeader + 4) {
                unsigned char e[4];
                sound = source.read(at + kHeader, e, 4) && checked(source, at, *h, false, body);
                if (sound) take(*this, *h, {}, le32(e), name);
            } else if (!recovery && h->length - kHeader <= kMaxBody) {
                sound = checked(source, at, *h, true, body);
                if (sound) take(*this, *h, body, 0, name);
            }
        }
        if (sound) {
            ++r.packets;
            inbad = false;
            at += h->length;
            continue;
        }
        if (!inbad) ++r.damaged;
        inbad = true;
        at = nextmagic(source, at + 1);
    }
    return r;
}

std::string barename(std::string_view name) {
    const std::size_t cut = name.find_last_of("/\\");
    std::string base(cut == std::string_view::npos ? name : name.substr(cut + 1));
    if (base.empty() || base == "." || base == "..") return {};
    for (unsigned char c : base)
        if (c < 32 || c == 127) return {};
    return base;
}

}  // namespace zorv::par2
