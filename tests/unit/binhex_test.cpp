// The BinHex stream decoder: the CRC against its published check value,
// the run-length rules as a table of encoded and decoded bytes, a stream
// fed in pieces of every size, and what a damaged or cut stream is said to
// lack.  The streams are built here with a CRC computed bit by bit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "decode/binhex/binhex.hpp"
#include "decode/decode.hpp"
#include "fakes.hpp"
#include "report/report.hpp"

namespace zorv::binhex {
namespace {

using Bytes = std::vector<unsigned char>;

std::uint16_t bitcrc(const Bytes& b) {
    std::uint16_t crc = 0;
    for (unsigned char c : b) {
        crc = static_cast<std::uint16_t>(crc ^ (c << 8));
        for (int k = 0; k < 8; ++k) crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

void put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<unsigned char>(v >> 8));
    b.push_back(static_cast<unsigned char>(v));
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, static_cast<std::uint16_t>(v >> 16));
    put16(b, static_cast<std::uint16_t>(v));
}

// The 6-bit text of bytes (as they stand after run-length encoding).
std::string text(const Bytes& b) {
    std::string s;
    std::uint32_t bits = 0;
    int n = 0;
    for (unsigned char c : b) {
        bits = bits << 8 | c;
        n += 8;
        while (n >= 6) {
            n -= 6;
            s.push_back(kAlphabet[(bits >> n) & 63]);
        }
    }
    if (n > 0) s.push_back(kAlphabet[(bits << (6 - n)) & 63]);
    return s;
}

// A whole stream before its 6-bit text: `dataenc` is the data fork as it
// stands run-length encoded, `data` what it decodes to (its length and CRC
// go into the stream); the resource fork is given plain (no 0x90 in it).
Bytes stream(const std::string& name, const Bytes& dataenc, const Bytes& data, const Bytes& rsrc) {
    Bytes h;
    h.push_back(static_cast<unsigned char>(name.size()));
    h.insert(h.end(), name.begin(), name.end());
    h.push_back(0);
    for (char c : std::string("TEXTttxt")) h.push_back(static_cast<unsigned char>(c));
    put16(h, 0);
    put32(h, static_cast<std::uint32_t>(data.size()));
    put32(h, static_cast<std::uint32_t>(rsrc.size()));
    Bytes s = h;
    put16(s, bitcrc(h));
    s.insert(s.end(), dataenc.begin(), dataenc.end());
    put16(s, bitcrc(data));
    s.insert(s.end(), rsrc.begin(), rsrc.end());
    put16(s, bitcrc(rsrc));
    return s;
}

// Bytes as they stand run-length encoded with no runs: each 0x90 escaped.
Bytes escaped(const Bytes& b) {
    Bytes e;
    for (unsigned char c : b) {
        e.push_back(c);
        if (c == 0x90) e.push_back(0);
    }
    return e;
}

std::string hex4(std::uint16_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04x", v);
    return buf;
}

struct Fed {
    Bytes data, rsrc;
    Stream s;
};
Fed feed(const std::string& t, std::size_t piece) {
    Fed f;
    for (std::size_t at = 0; at < t.size(); at += piece) {
        f.s.feed(std::string_view(t).substr(at, piece));
        f.data.insert(f.data.end(), f.s.data().begin(), f.s.data().end());
        f.s.data().clear();
        f.rsrc.insert(f.rsrc.end(), f.s.rsrc().begin(), f.s.rsrc().end());
        f.s.rsrc().clear();
    }
    return f;
}

TEST(Binhex, CrcCheckValue) {
    const std::string nine = "123456789";
    EXPECT_EQ(crc16(0, reinterpret_cast<const unsigned char*>(nine.data()), nine.size()), 0x31c3);
    EXPECT_EQ(crc16(0, nullptr, 0), 0);
}

TEST(Binhex, RunLengthRules) {
    struct Row {
        const char* what;
        Bytes encoded, decoded;
    };
    const Row rows[] = {
        {"a run repeats the byte before it to n copies", {'A', 0x90, 5, 'B'}, {'A', 'A', 'A', 'A', 'A', 'B'}},
        {"a count of one is the byte alone", {'A', 0x90, 1}, {'A'}},
        {"0x90 then 0 is a 0x90", {0x90, 0, 'x'}, {0x90, 'x'}},
        {"a run after a literal 0x90 repeats 0x90", {0x90, 0, 0x90, 3}, {0x90, 0x90, 0x90}},
        {"a run of runs goes on from the run's byte", {'z', 0x90, 255, 0x90, 2},
         Bytes(256, 'z')},
        {"a zero byte repeated", {0, 0x90, 4}, {0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        const std::string t = text(stream("f", r.encoded, r.decoded, {}));
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, t.size()}) {
            const Fed f = feed(t, piece);
            EXPECT_EQ(f.data, r.decoded) << r.what << ", pieces of " << piece;
            ASSERT_TRUE(f.s.datacheck()) << r.what;
            EXPECT_TRUE(f.s.datacheck()->holds()) << r.what;
            EXPECT_EQ(f.s.section(), Section::done) << r.what;
            EXPECT_EQ(describe(f.s, true, false), "") << r.what;
        }
    }
}

TEST(Binhex, PiecesOfEverySizeGiveTheWholeStream) {
    Bytes data, rsrc;
    for (int k = 0; k < 700; ++k) data.push_back(static_cast<unsigned char>(k * 7 % 251));
    for (int k = 0; k < 300; ++k) rsrc.push_back(static_cast<unsigned char>(k % 0x80));
    const std::string t = text(stream("Read Me", escaped(data), data, rsrc));
    for (std::size_t piece = 1; piece <= 70; ++piece) {
        const Fed f = feed(t, piece);
        ASSERT_TRUE(f.s.header()) << piece;
        EXPECT_EQ(f.s.header()->name, "Read Me");
        EXPECT_EQ(std::string(f.s.header()->type.data(), 4), "TEXT");
        EXPECT_EQ(std::string(f.s.header()->creator.data(), 4), "ttxt");
        EXPECT_EQ(f.data, data) << piece;
        EXPECT_EQ(f.rsrc, rsrc) << piece;
        EXPECT_EQ(describe(f.s, true, false), "") << piece;
        EXPECT_EQ(describe(f.s, true, true), "") << piece;
    }
}

TEST(Binhex, DamageSaidOfTheOutputItBelongsTo) {
    const Bytes data = {'d', 'a', 't', 'a'}, rsrc = {'r', 's', 'r', 'c'};
    const Bytes good = stream("n", data, data, rsrc);
    const auto with = [&](std::size_t at, unsigned char v) {
        Bytes b = good;
        b[at] = v;
        return feed(text(b), 5);
    };
    const std::size_t header = 1 + 1 + 1 + 18;  // the header's CRC follows
    // A data byte changed: the data fork's CRC fails, the resource fork is whole.
    Fed f = with(header + 2 + 1, 'X');
    EXPECT_EQ(describe(f.s, true, false), "data fork CRC " + hex4(bitcrc({'d', 'X', 't', 'a'})) + ", " +
                                              hex4(bitcrc(data)) + " given");
    EXPECT_EQ(describe(f.s, true, true), "");
    // A resource byte changed: only the resource fork's output says so.
    f = with(good.size() - 3, 'Y');
    EXPECT_EQ(describe(f.s, true, false), "");
    EXPECT_NE(describe(f.s, true, true).find("resource fork CRC"), std::string::npos);
    // The header's flags changed: its CRC fails, said of the data fork.
    f = with(1 + 1 + 1 + 8, 1);
    EXPECT_NE(describe(f.s, true, false).find("header CRC"), std::string::npos);
    // Cut inside the data fork, closed or not.
    const std::string cut = text(Bytes(good.begin(), good.begin() + static_cast<long>(header + 4)));
    f = feed(cut, 100);
    EXPECT_EQ(describe(f.s, true, false), "cut short");
    EXPECT_EQ(describe(f.s, false, false), "no closing colon");
    // Bytes after the end, stray characters, and a run with nothing before it.
    Bytes more = stream("n", data, data, {});
    more.insert(more.end(), {1, 2});
    f = feed(text(more) + "~", 100);
    EXPECT_EQ(describe(f.s, true, false), "bytes after its end, characters outside the BinHex alphabet");
    Bytes run = good;
    run.insert(run.begin(), {0x90, 4});
    f = feed(text(run), 100);
    EXPECT_EQ(f.s.badruns(), 1u);
}

// The decode step over articles: the records of both forks' outputs.
std::string article(const std::string& text) {
    std::string a = "Subject: x\n\n(This file must be converted with BinHex 4.0)\n";
    for (std::size_t at = 0; at < text.size(); at += 64) a += text.substr(at, 64) + "\n";
    return a;
}

TEST(BinhexLoop, RecordsOfBothForksAcrossTwoArticles) {
    Bytes data(900), rsrc(500);
    for (std::size_t k = 0; k < data.size(); ++k) data[k] = static_cast<unsigned char>(k * 13 % 256);
    for (std::size_t k = 0; k < rsrc.size(); ++k) rsrc[k] = static_cast<unsigned char>(k % 0x70);
    struct Row {
        const char* what;
        std::size_t flip;  // a character of the text changed (0: none)
        bool dataproven, rsrcproven;
    };
    const std::string good = ":" + text(stream("Read Me", escaped(data), data, rsrc)) + ":";
    const Row rows[] = {
        {"clean", 0, true, true},
        {"a character of the data fork changed", 200, false, true},
        {"a character of the resource fork changed", good.size() - 100, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::string t = good;
        if (r.flip) t[r.flip] = t[r.flip] == 'A' ? 'B' : 'A';
        const std::string a = article(t);
        // Cut after the data fork, so that the resource fork is in both.
        const std::size_t cut = a.find('\n', a.size() * 4 / 5) + 1;
        test::TestRun run("k");
        run.scratch.put("p1", a.substr(0, cut));
        run.scratch.put("p2", "Subject: x\n\nthe rest:\n" + a.substr(cut));
        run.run.opt.onefile = false;
        Decoding d = run.run.decoding();
        processfile(d, "p1");
        processfile(d, "p2");
        const auto& out = run.run.out.finished;
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].name, "Read Me");
        EXPECT_EQ(out[1].name, "Read Me.rsrc");
        EXPECT_EQ(decodedcompletely(out[0]), r.dataproven);
        EXPECT_EQ(decodedcompletely(out[1]), r.rsrcproven);
        const Evidence* crc = evidence::find(out[0].evidence, Evidence::Kind::wholecrc);
        ASSERT_TRUE(crc);
        EXPECT_EQ(crc->holds(), r.dataproven);
        // The resource fork's output reads the data fork's articles too.
        ASSERT_EQ(out[0].inputs.size(), 1u);
        ASSERT_EQ(out[1].inputs.size(), 2u);
        EXPECT_EQ(out[1].inputs[0].article.file, "p1");
        if (r.dataproven) {
            EXPECT_EQ(run.scratch.get("Read Me"), std::string(data.begin(), data.end()));
        }
        if (r.rsrcproven) {
            EXPECT_EQ(run.scratch.get("Read Me.rsrc"), std::string(rsrc.begin(), rsrc.end()));
        }
    }
}

}  // namespace
}  // namespace zorv::binhex
