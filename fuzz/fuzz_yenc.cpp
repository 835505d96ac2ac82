// The yEnc pieces under random input, with a kernel picked by the first
// byte among those the machine has:
//   - the kernel's decoder against the plain one, on the text as it comes
//     and cut in two at a chosen place (the escape state carried over):
//     the same bytes, the same state, nothing written past the room given;
//   - the keyword lines: a placement without a fault lies within the file
//     and within the largest size taken; an =ypart line run into the begin
//     line places the part as its own line does; a CRC widened to 64 bits
//     with all ones reads as its lower half;
//   - the data lines (the text cut at its line feeds, line= and the bytes
//     left chosen): never more bytes than characters;
//   - a file of chosen size put together from parts of chosen places,
//     copies, damage and order: no write beyond the file's size, the bytes
//     never written are exactly the missing ranges, and a verified verdict
//     means every byte is the file's own;
//   - a whole run with "/d" over articles of two postings under one name
//     and size (or, obfuscated, a name= and size= of its own in every
//     part, the subject alone the same), in parts of other sizes, with copies of the same bytes and
//     of other bytes (their own CRC right or wrong) and parts whose ranges
//     overlap their neighbours' with other bytes: an article is deleted
//     only when the bytes of its part stand in the output at its range,
//     byte for byte.
//
// Input: a target byte, a layout byte, then the text (also the file's
// bytes and the parts' choices).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decode/kernels/kernels.hpp"
#include "decode/yenc/assembly.hpp"
#include "decode/yenc/crc32.hpp"
#include "decode/yenc/header.hpp"
#include "decode/yenc/kernel.hpp"
#include "decode/yenc/lines.hpp"
#include "harness.hpp"
#include "run/state.hpp"


namespace {

using namespace zorv::yenc;
using zorv::fuzz::fail;
constexpr unsigned char kGuard = 0xa5;

void kernel(const zorv::kernels::YencKernel& k, const std::vector<unsigned char>& text, std::size_t cut) {
    const std::size_t n = text.size();
    for (const bool before : {false, true}) {
        std::vector<unsigned char> plain(n + 1, kGuard), vec(n + 1, kGuard), two(n + 1, kGuard);
        bool a = before, b = before, c = before;
        const std::size_t na = decode_plain(text.data(), n, plain.data(), a);
        // An exact copy of the room, so that writing past it is caught.
        std::vector<unsigned char> room(n);
        const std::size_t nb = k.decode(text.data(), n, room.data(), b);
        std::copy(room.begin(), room.end(), vec.begin());
        std::size_t nc = k.decode(text.data(), cut, two.data(), c);
        nc += k.decode(text.data() + cut, n - cut, two.data() + nc, c);
        if (na != nb || a != b || !std::equal(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(na), vec.begin()))
            fail("the " + std::string(k.target) + " decoder differs from the plain one");
        if (k.crc32(a, text.data(), n) != crc32_plain(a, text.data(), n))
            fail("the " + std::string(k.target) + " CRC differs from the plain one");
        for (const bool orb : {false, true}) {
            std::vector<unsigned char> lp(n + 1, kGuard), lv(n);
            bool e = before, f = before;
            const LinesDecoded want = decodelines_plain(text.data(), n, lp.data(), e, orb);
            const LinesDecoded got = k.decodelines(text.data(), n, lv.data(), f, orb);
            if (got.chars != want.chars || got.lines != want.lines || got.bytes != want.bytes || e != f ||
                (want.lines > 0 && got.first != want.first) ||
                !std::equal(lp.begin(), lp.begin() + static_cast<std::ptrdiff_t>(want.bytes), lv.begin()))
                fail("the " + std::string(k.target) + " line decoder differs from the plain one");
            if (want.bytes > want.chars || lp[n] != kGuard) fail("the line decoder wrote past its room");
        }
        if (nc != na || c != a || !std::equal(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(na), two.begin()))
            fail("decoding in two pieces differs");
        if (plain[n] != kGuard || two[n] != kGuard) fail("decoder wrote past its room");
    }
}

void keywordlines(std::string_view text) {
    std::string_view first = text.substr(0, text.find('\n'));
    std::string_view second = text.size() > first.size() ? text.substr(first.size() + 1) : std::string_view{};
    second = second.substr(0, second.find('\n'));
    const std::string b = "=ybegin " + std::string(first);
    const auto begin = parsebegin(b);
    (void)parseend("=yend " + std::string(second));
    if (!begin) return;
    std::optional<PartLine> part;
    if (!second.empty()) part = parsepart("=ypart " + std::string(second));
    const Placement at = place(*begin, part);
    // The =ypart line run into the begin line places the part as its own
    // line does.
    if (part && first.find("=ypart") == std::string_view::npos && second.find("=ypart") == std::string_view::npos &&
        second.find("name=") == std::string_view::npos) {
        const auto joined = parsebegin(b + " =ypart " + std::string(second));
        if (!joined) fail("a begin line with =ypart after it is no begin line");
        const Placement j = place(*joined, std::nullopt);
        // (Which fault refuses it may differ: the =ypart line's own is told first then.)
        if ((j.fault == Fault::none) != (at.fault == Fault::none) ||
            (at.fault == Fault::none && (j.offset != at.offset || j.length != at.length)))
            fail("=ypart on the begin line places the part otherwise than its own line");
    }
    if (at.fault != Fault::none) return;
    if (begin->size > kMaxSize || at.offset > begin->size) fail("placement beyond the file");
    if (at.length && (*at.length > begin->size - at.offset)) fail("placement longer than the file");
}

// A part CRC printed as a signed number widened to 64 bits reads as its
// lower 32 bits.
void widecrc(std::string_view text) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4 && k < text.size(); ++k) v = v << 8 | static_cast<unsigned char>(text[k]);
    char hex[24];
    std::snprintf(hex, sizeof hex, "ffffffff%08x", v);
    const EndLine e = parseend(std::string("=yend size=1 pcrc32=") + hex + " crc32=0x" + hex);
    if (e.fault != Fault::none || e.pcrc32 != v || e.crc32 != v) fail("a 64-bit CRC is not read as its lower half");
}

void datalines(const std::vector<unsigned char>& text, std::uint8_t layout) {
    LineDecoder dec(layout % 4 == 0 ? std::nullopt : std::optional<std::uint64_t>(layout));
    std::size_t at = 0, total = 0;
    while (at < text.size()) {
        const auto* nl = static_cast<const unsigned char*>(std::memchr(text.data() + at, '\n', text.size() - at));
        const std::size_t end = nl ? static_cast<std::size_t>(nl - text.data()) : text.size();
        std::vector<unsigned char> room(end - at);
        const std::optional<std::uint64_t> left = layout & 1 ? std::optional<std::uint64_t>(text.size() - total) : std::nullopt;
        const std::size_t got = dec.line(text.data() + at, end - at, room.data(), left);
        if (got > end - at) fail("a line gave more bytes than characters");
        total += got;
        at = end + 1;
    }
}

class Sink final : public zorv::yenc::Sink {
public:
    explicit Sink(std::size_t size) : bytes(size, 0), written(size, false) {}
    bool write(std::uint64_t offset, const unsigned char* p, std::size_t n) override {
        if (offset > bytes.size() || n > bytes.size() - offset) fail("assembly wrote beyond the file's size");
        std::memcpy(bytes.data() + offset, p, n);
        std::fill(written.begin() + static_cast<std::ptrdiff_t>(offset),
                  written.begin() + static_cast<std::ptrdiff_t>(offset + n), true);
        return true;
    }
    std::vector<unsigned char> bytes;
    std::vector<bool> written;
};

// A reader of the choices, giving zeros once they run out.
struct Choices {
    const std::vector<unsigned char>& b;
    std::size_t at = 0;
    unsigned next() { return at < b.size() ? b[at++] : 0; }
    unsigned next16() { return next() | next() << 8; }
};

void assembly(const std::vector<unsigned char>& text, std::uint8_t layout) {
    Choices ch{text};
    const std::size_t size = ch.next16() % 3000;
    std::vector<unsigned char> file(size);
    for (auto& c : file) c = static_cast<unsigned char>(ch.next() * 131 + 7);
    const std::uint32_t filecrc = crc32(0, file.data(), file.size());
    Assembly a(size);
    Sink sink(size);
    const unsigned parts = 1 + layout % 12;
    for (unsigned k = 0; k < parts; ++k) {
        const unsigned kind = ch.next();
        std::size_t begin = 1 + ch.next16() % (size + 2), end = begin + ch.next16() % 1500;
        if (kind & 1) end = std::min<std::size_t>(end, size);       // mostly within the file
        if (kind & 2) end = 0;                                       // "end=0"
        if ((kind & 3) == 3) end = begin - 1;                        // an empty part
        Placement where{begin - 1, end ? std::optional<std::uint64_t>(end >= begin ? end - begin + 1 : 0) : std::nullopt,
                        Fault::none};
        if (end && end + 1 < begin) continue;  // refused by place() before it gets here
        const std::size_t part = a.startpart(1 + ch.next() % 8, where);
        // Its bytes: the file's own from its offset, maybe damaged by one
        // flipped bit, maybe longer than the file; in pieces of chosen size.
        std::vector<unsigned char> bytes;
        const std::size_t len = where.length ? *where.length + (kind & 4 ? ch.next() % 5 : 0) : ch.next16() % 2000;
        for (std::size_t i = 0; i < len; ++i) bytes.push_back(begin - 1 + i < size ? file[begin - 1 + i] : 0x5a);
        const std::uint32_t good = crc32(0, bytes.data(), bytes.size());
        if ((kind & 8) && !bytes.empty()) bytes[ch.next16() % bytes.size()] ^= static_cast<unsigned char>(1u << (kind >> 5));
        if (a.wanted(part))
            for (std::size_t at = 0; at < bytes.size();) {
                const std::size_t piece = std::min<std::size_t>(bytes.size() - at, 1 + ch.next() * 3);
                a.add(part, bytes.data() + at, piece, sink);
                at += piece;
            }
        if (kind & 16) {  // no =yend
            a.endpart(part, std::nullopt, sink);
            continue;
        }
        EndLine e;
        if (!(kind & 64)) e.pcrc32 = good;
        if (kind & 128) e.crc32 = filecrc;
        a.endpart(part, e, sink);
    }
    const Verdict v = a.verdict();
    // The missing ranges are exactly the bytes never written.
    std::vector<bool> missing(size, false);
    for (const Range& r : v.missing) {
        if (r.begin < 1 || r.end > size || r.begin > r.end) fail("a missing range outside the file");
        for (std::uint64_t k = r.begin - 1; k < r.end; ++k) missing[k] = true;
    }
    for (std::size_t k = 0; k < size; ++k)
        if (missing[k] == sink.written[k]) fail("missing ranges differ from what was written");
    if (v.verified && sink.bytes != file) fail("verified, but the bytes are not the file's");
}

// One part of a posting as an article: its subject, and its bytes at its
// offset (from 0) of a file of `size` bytes named f.bin.
struct Piece {
    std::uint64_t offset = 0;
    std::vector<unsigned char> bytes;
    std::uint32_t pcrc32 = 0;                // as its =yend gives it
    std::optional<std::uint32_t> crc32;      // the file's, on a last part
    unsigned number = 1, total = 1;
    // An obfuscated post's name= and size=, of its own in every part.
    std::string name = "f.bin";
    std::optional<std::uint64_t> givensize;
};

// Its body: begin, part, data and end lines.
std::string body(const Piece& p, std::size_t size) {
    std::string t = "=ybegin part=" + std::to_string(p.number) + " line=64 size=" + std::to_string(p.givensize.value_or(size)) +
                    " name=" + p.name + "\n";
    t += "=ypart begin=" + std::to_string(p.offset + 1) + " end=" + std::to_string(p.offset + p.bytes.size()) + "\n";
    std::string line;
    for (unsigned char b : p.bytes) {
        const auto c = static_cast<unsigned char>(b + 42);
        if (c == 0 || c == '\n' || c == '\r' || c == '=' || (line.empty() && (c == '.' || c == ' ' || c == '\t'))) {
            line += '=';
            line += static_cast<char>(c + 64);
        } else {
            line += static_cast<char>(c);
        }
        if (line.size() >= 64) {
            t += line + "\n";
            line.clear();
        }
    }
    if (!line.empty()) t += line + "\n";
    char crc[40];
    std::snprintf(crc, sizeof crc, " pcrc32=%08x", static_cast<unsigned>(p.pcrc32));
    t += "=yend size=" + std::to_string(p.bytes.size()) + " part=" + std::to_string(p.number) + crc;
    if (p.crc32) {
        std::snprintf(crc, sizeof crc, " crc32=%08x", static_cast<unsigned>(*p.crc32));
        t += crc;
    }
    return t + "\n";
}

// An article of one part, or of several (a copy posted inside another
// part's article); its subject is its first part's.
std::string article(const std::vector<Piece>& parts, std::size_t size) {
    std::string t = "From: poster@example.org\nSubject: \"f.bin\" yEnc (" + std::to_string(parts.front().number) + "/" +
                    std::to_string(parts.front().total) + ")\n\n";
    for (const Piece& p : parts) t += body(p, size);
    return t;
}

void postings(const std::vector<unsigned char>& text, std::uint8_t layout) {
    Choices ch{text};
    const std::size_t size = 1 + ch.next16() % 2000;
    // File a, and file b: a with some bytes changed, or other bytes through.
    std::vector<unsigned char> a(size), b(size);
    for (auto& c : a) c = static_cast<unsigned char>(ch.next() * 151 + 3);
    const unsigned how = ch.next();
    // Obfuscated postings: every part its own name= and size= (the size
    // often below its range's end), so that only the posting joins them.
    const unsigned obfuscated = ch.next();
    b = a;
    if (how & 1)
        for (auto& c : b) c = static_cast<unsigned char>(c * 7 + 1);
    else
        b[ch.next16() % size] ^= static_cast<unsigned char>(1 + (how >> 1) % 255);
    // Each posting's parts, of its own size (16 parts at most).
    const std::size_t least = size / 16 + 1;
    const std::size_t sizes[2] = {least + ch.next16() % size, least + ch.next16() % size};
    const bool withcrc32[2] = {(layout & 1) != 0, (layout & 2) != 0};
    const std::vector<unsigned char>* files[2] = {&a, &b};
    auto part = [&](int f, std::size_t k) {
        const std::size_t total = (size + sizes[f] - 1) / sizes[f];
        Piece p;
        p.offset = k * sizes[f];
        const std::size_t len = std::min(sizes[f], size - p.offset);
        p.bytes.assign(files[f]->begin() + static_cast<std::ptrdiff_t>(p.offset),
                       files[f]->begin() + static_cast<std::ptrdiff_t>(p.offset + len));
        p.pcrc32 = crc32(0, p.bytes.data(), p.bytes.size());
        p.number = static_cast<unsigned>(k + 1);
        p.total = static_cast<unsigned>(total);
        if (withcrc32[f] && k + 1 == total) p.crc32 = crc32(0, files[f]->data(), size);
        if (obfuscated & 1) {
            const unsigned salt = obfuscated >> 1;
            p.name = "o" + std::to_string((static_cast<unsigned>(f) * 131 + static_cast<unsigned>(k) * 7 + salt) % 1000);
            p.givensize = 1 + (salt * 37 * (k + 1) + static_cast<unsigned>(f)) % (2 * size);
        }
        return p;
    };
    // The articles: the parts of a, maybe all of b's, and copies of chosen
    // kinds, in a chosen order.
    std::vector<std::vector<Piece>> arts;
    for (std::size_t k = 0; k * sizes[0] < size; ++k) arts.push_back({part(0, k)});
    if (layout & 4)
        for (std::size_t k = 0; k * sizes[1] < size; ++k) arts.push_back({part(1, k)});
    const std::size_t posted = arts.size();
    const unsigned extra = (layout >> 3) % 6;
    for (unsigned e = 0; e < extra; ++e) {
        const unsigned kind = ch.next();
        const int f = kind & 1;
        Piece p = part(f, ch.next16() % ((size + sizes[f] - 1) / sizes[f]));
        switch ((kind >> 1) % 4) {
        case 0: break;  // the same bytes again
        case 1:         // other bytes, its CRC left as it was: its check fails
            p.bytes[ch.next16() % p.bytes.size()] ^= 0x20;
            break;
        case 2:         // other bytes, its own CRC right
            p.bytes[ch.next16() % p.bytes.size()] ^= 0x40;
            p.pcrc32 = crc32(0, p.bytes.data(), p.bytes.size());
            break;
        case 3: {       // a range reaching into its neighbours', the other file's bytes there
            const std::size_t from = p.offset > 0 ? p.offset - std::min<std::size_t>(p.offset, 1 + ch.next() % 300) : 0;
            const std::size_t to = std::min(size, p.offset + p.bytes.size() + ch.next() % 300);
            const std::vector<unsigned char>& other = *files[1 - f];
            p.offset = from;
            p.bytes.assign(other.begin() + static_cast<std::ptrdiff_t>(from), other.begin() + static_cast<std::ptrdiff_t>(to));
            p.pcrc32 = crc32(0, p.bytes.data(), p.bytes.size());
            p.crc32.reset();
            break;
        }
        }
        // In an article of its own (a duplicate there is a suspect, never
        // deleted), or after the part of another.
        if (kind & 16)
            arts[ch.next() % posted].push_back(std::move(p));
        else
            arts.push_back({std::move(p)});
    }
    for (std::size_t k = arts.size(); k > 1; --k) std::swap(arts[k - 1], arts[ch.next() % k]);

    zorv::fuzz::Scratch& sc = zorv::fuzz::scratch();
    sc.clear();
    zorv::fuzz::Articles before;
    std::vector<std::string> names;
    for (std::size_t k = 0; k < arts.size(); ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "p.%03zu", k);
        names.emplace_back(name);
        before.put(sc, name, article(arts[k], size));
    }
    // The suspects decoded or not; a second file of the name renamed, or
    // written over the first.
    std::string keys = layout & 0x80 ? "y" : "n";
    for (int k = 0; k < 3; ++k) keys += layout & 0x40 ? "o" : "rg" + std::to_string(k) + ".bin\n";
    zorv::fuzz::run_checked(sc, before, {"zorv", "/d", "p.*"}, keys + "y");
    // A deleted article's bytes are in an output, byte for byte, at its range.
    std::vector<std::string> outs;
    for (const std::string& n : sc.names())
        if (std::find(names.begin(), names.end(), n) == names.end())
            if (auto o = sc.get(n)) outs.push_back(*o);
    for (std::size_t k = 0; k < arts.size(); ++k) {
        if (sc.get(names[k])) continue;
        for (const Piece& p : arts[k]) {
            bool there = false;
            for (const std::string& out : outs)
                there = there || (out.size() >= p.offset + p.bytes.size() &&
                                  std::equal(p.bytes.begin(), p.bytes.end(),
                                             reinterpret_cast<const unsigned char*>(out.data()) + p.offset));
            if (!there)
                fail("article " + names[k] + " deleted, its bytes " + std::to_string(p.offset + 1) + "-" +
                     std::to_string(p.offset + p.bytes.size()) + " not in the output");
        }
    }
    sc.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const auto all = zorv::kernels::yenckernels();
    const std::uint8_t layout = data[1];
    const std::vector<unsigned char> text(data + 2, data + size);
    kernel(all[data[0] % all.size()], text, text.empty() ? 0 : layout % (text.size() + 1));
    keywordlines(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    widecrc(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    datalines(text, layout);
    assembly(text, layout);
    postings(text, layout);
    return 0;
}
