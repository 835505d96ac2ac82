// The BinHex stream decoder against a plain decoder written here from the
// format's description: the text goes through in one pass (characters to
// bits to bytes, the runs expanded, then the sections cut), with a CRC
// computed bit by bit.  The decoder is fed the same text in pieces of a
// fuzz-chosen size.  Every fork byte, the header, each check, the section
// reached and the counts of stray characters, bad runs and extra bytes
// must agree.  With the first byte's top bit set, the rest is a payload
// instead: a stream of it is encoded here (runs where bytes repeat), and
// the decoder must give it back with every CRC holding.
//
// Input: a mode and piece-size byte, then the text (or the payload).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "decode/binhex/binhex.hpp"
#include "harness.hpp"

namespace {

using Bytes = std::vector<unsigned char>;
using namespace zorv::binhex;

std::uint16_t bitcrc(const unsigned char* p, std::size_t n) {
    std::uint16_t crc = 0;
    for (std::size_t k = 0; k < n; ++k) {
        crc = static_cast<std::uint16_t>(crc ^ (p[k] << 8));
        for (int b = 0; b < 8; ++b) crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

struct Plain {
    Bytes data, rsrc;
    bool header = false;
    std::string name;
    std::uint32_t dlen = 0, rlen = 0;
    std::optional<Check> h, d, r;
    Section section = Section::header;
    std::uint64_t stray = 0, badruns = 0, extra = 0;
};

Plain plaindecode(const std::string& text) {
    Plain p;
    // Characters to bytes.
    Bytes raw;
    std::uint32_t acc = 0;
    int bits = 0;
    for (char ch : text) {
        const std::size_t v = kAlphabet.find(ch);
        if (v == std::string_view::npos) {
            if (ch != '\r' && ch != '\n' && ch != ' ' && ch != '\t') ++p.stray;
            continue;
        }
        acc = (acc << 6 | static_cast<std::uint32_t>(v)) & 0xfff;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            raw.push_back(static_cast<unsigned char>(acc >> bits));
        }
    }
    // The runs.
    Bytes s;
    for (std::size_t k = 0; k < raw.size(); ++k) {
        if (raw[k] != 0x90) {
            s.push_back(raw[k]);
            continue;
        }
        if (k + 1 == raw.size()) break;
        const unsigned n = raw[++k];
        if (n == 0) s.push_back(0x90);
        else if (s.empty()) ++p.badruns;
        else s.insert(s.end(), n - 1, s.back());
    }
    // The sections.
    std::size_t at = 0;
    const auto have = [&](std::size_t n) { return s.size() - at >= n; };
    const auto crcat = [&](std::size_t from, std::size_t n) { return bitcrc(s.data() + from, n); };
    const auto given = [&](std::size_t k) { return static_cast<std::uint16_t>(s[k] << 8 | s[k + 1]); };
    if (s.empty() || !have(s[0] + 22u)) return p;
    const std::size_t n = s[0];
    p.header = true;
    p.name.assign(reinterpret_cast<const char*>(s.data() + 1), n);
    const unsigned char* f = s.data() + 1 + n + 1 + 10;
    p.dlen = std::uint32_t{f[0]} << 24 | std::uint32_t{f[1]} << 16 | std::uint32_t{f[2]} << 8 | f[3];
    p.rlen = std::uint32_t{f[4]} << 24 | std::uint32_t{f[5]} << 16 | std::uint32_t{f[6]} << 8 | f[7];
    p.h = Check{given(n + 20), crcat(0, n + 20)};
    at = n + 22;
    // A fork, then its CRC.
    const auto fork = [&](std::uint32_t len, Bytes& out, std::optional<Check>& c, Section in, Section incrc) {
        const std::size_t got = std::min<std::size_t>(len, s.size() - at);
        out.assign(s.begin() + static_cast<long>(at), s.begin() + static_cast<long>(at + got));
        if (got < len) {
            p.section = in;
            return false;
        }
        if (!have(len + 2u)) {
            p.section = incrc;
            return false;
        }
        c = Check{given(at + len), crcat(at, len)};
        at += len + 2u;
        return true;
    };
    if (!fork(p.dlen, p.data, p.d, Section::data, Section::datacrc)) return p;
    if (!fork(p.rlen, p.rsrc, p.r, Section::rsrc, Section::rsrccrc)) return p;
    p.section = Section::done;
    p.extra = s.size() - at;
    return p;
}

bool same(const std::optional<Check>& a, const std::optional<Check>& b) {
    return a.has_value() == b.has_value() && (!a || (a->given == b->given && a->computed == b->computed));
}

// A stream of the payload, run-length encoded and as 6-bit text.
std::string encode(const Bytes& payload) {
    const std::size_t namelen = payload.empty() ? 1 : 1 + payload[0] % 63;
    const std::size_t split = payload.empty() ? 0 : payload.back() % (payload.size() + 1);
    Bytes s;
    s.push_back(static_cast<unsigned char>(namelen));
    for (std::size_t k = 0; k < namelen; ++k) s.push_back(static_cast<unsigned char>('a' + k % 26));
    s.push_back(0);
    for (int k = 0; k < 10; ++k) s.push_back(static_cast<unsigned char>(k * 37));
    const auto put32 = [&](std::size_t v) {
        for (int sh = 24; sh >= 0; sh -= 8) s.push_back(static_cast<unsigned char>(v >> sh));
    };
    const auto put16 = [&](std::uint16_t v) {
        s.push_back(static_cast<unsigned char>(v >> 8));
        s.push_back(static_cast<unsigned char>(v));
    };
    put32(split);
    put32(payload.size() - split);
    put16(bitcrc(s.data(), s.size()));
    s.insert(s.end(), payload.begin(), payload.begin() + static_cast<long>(split));
    put16(bitcrc(payload.data(), split));
    s.insert(s.end(), payload.begin() + static_cast<long>(split), payload.end());
    put16(bitcrc(payload.data() + split, payload.size() - split));
    // Runs of three or more, of at most 255.
    Bytes r;
    for (std::size_t k = 0; k < s.size();) {
        std::size_t n = 1;
        while (k + n < s.size() && s[k + n] == s[k] && n < 255) ++n;
        r.push_back(s[k]);
        if (s[k] == 0x90) r.push_back(0);
        if (n >= 3) {
            r.push_back(0x90);
            r.push_back(static_cast<unsigned char>(n));
        } else if (n == 2) {
            r.push_back(s[k]);
            if (s[k] == 0x90) r.push_back(0);
        }
        k += n;
    }
    std::string t;
    std::uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : r) {
        acc = acc << 8 | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            t.push_back(kAlphabet[(acc >> bits) & 63]);
        }
        acc &= 0xff;
    }
    if (bits > 0) t.push_back(kAlphabet[(acc << (6 - bits)) & 63]);
    return t;
}

struct Fed {
    Bytes data, rsrc;
    Stream s;
};

void feed(Fed& f, const std::string& text, std::size_t piece) {
    for (std::size_t at = 0; at < text.size(); at += piece) {
        f.s.feed(std::string_view(text).substr(at, piece));
        f.data.insert(f.data.end(), f.s.data().begin(), f.s.data().end());
        f.s.data().clear();
        f.rsrc.insert(f.rsrc.end(), f.s.rsrc().begin(), f.s.rsrc().end());
        f.s.rsrc().clear();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using zorv::fuzz::fail;
    if (size < 1) return 0;
    const std::size_t piece = 1 + (data[0] & 0x7f);
    if (data[0] & 0x80) {
        const Bytes payload(data + 1, data + size);
        std::string text = encode(payload);
        // Lines of 64 characters, as posted.
        std::string lines;
        for (std::size_t at = 0; at < text.size(); at += 64) lines += text.substr(at, 64) + "\n";
        Fed f;
        feed(f, lines, piece);
        if (f.s.section() != Section::done || !f.s.headercheck()->holds() || !f.s.datacheck()->holds() ||
            !f.s.rsrccheck()->holds())
            fail("a stream encoded here does not decode whole with its CRCs holding");
        Bytes back = f.data;
        back.insert(back.end(), f.rsrc.begin(), f.rsrc.end());
        if (back != payload) fail("a stream encoded here gives other bytes back");
        if (!describe(f.s, true, false).empty() || !describe(f.s, true, true).empty())
            fail("a whole stream is said to be damaged");
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    Fed f;
    feed(f, text, piece);
    const Plain p = plaindecode(text);
    if (f.data != p.data || f.rsrc != p.rsrc) fail("the fork bytes differ from the plain decoder's");
    if (f.s.header().has_value() != p.header ||
        (p.header && (f.s.header()->name != p.name || f.s.header()->datalength != p.dlen ||
                      f.s.header()->rsrclength != p.rlen)))
        fail("the header differs from the plain decoder's");
    if (!same(f.s.headercheck(), p.h) || !same(f.s.datacheck(), p.d) || !same(f.s.rsrccheck(), p.r))
        fail("a check differs from the plain decoder's");
    if (f.s.section() != p.section) fail("the section reached differs from the plain decoder's");
    if (f.s.stray() != p.stray || f.s.badruns() != p.badruns || f.s.extra() != p.extra)
        fail("the counts differ from the plain decoder's");
    return 0;
}
