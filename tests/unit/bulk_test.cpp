// The bulk path of the decode loop against the plain loop: over random
// inputs read in random blocks, every pass with the bulk path must leave
// exactly what the plain loop leaves after as many lines, down to the bytes
// of the line buffers, the output and the console.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "decode/decode.hpp"
#include "fakes.hpp"

namespace zorv {
namespace {

// An input file over a string, handed on in blocks of random sizes; each
// block is copied into the one buffer, which is overwritten before the
// next, as a host's read buffer is.
class BlockFile final : public host::InFile {
public:
    BlockFile(std::string data, unsigned seed, std::size_t maxblock)
        : data_(std::move(data)), rng_(seed), maxblock_(maxblock) {}

protected:
    std::span<const unsigned char> rawblock() override {
        std::fill(buf_.begin(), buf_.end(), 'M');
        if (at_ >= data_.size()) return {};
        const std::size_t n = std::min(data_.size() - at_, std::uniform_int_distribution<std::size_t>(1, maxblock_)(rng_));
        buf_.assign(data_.begin() + static_cast<std::ptrdiff_t>(at_), data_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return {buf_.data(), buf_.size()};
    }

private:
    std::string data_;
    std::mt19937 rng_;
    std::size_t maxblock_;
    std::size_t at_ = 0;
    std::vector<unsigned char> buf_;
};

// Random articles: headers, begin lines, full data lines (61 and 62
// characters, some with a control character or a carriage return inside),
// short lines, terminators, end lines, text and long lines, with line
// feeds or carriage return and line feed, a Ctrl-Z now and then.
std::string article(std::mt19937& rng, int lines) {
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    auto chars = [&](int n) {
        std::string s;
        for (int k = 0; k < n; ++k) s.push_back(static_cast<char>(32 + pick(pick(4) == 0 ? 95 : 65)));
        return s;
    };
    std::string out = "Subject: test (1/1)\n\n";
    if (pick(4)) out += "begin 644 out.bin\n";
    for (int k = 0; k < lines; ++k) {
        std::string line;
        const int kind = pick(100) - 30 * pick(2);  // runs of full lines, and mixes
        if (kind < 60) {
            line = "M" + chars(60);
        } else if (kind < 66) {
            line = "M" + chars(61);
        } else if (kind < 70) {
            line = "M" + chars(60);
            static const char kOdd[] = {'\r', '\t', '\0', '\n', 127, static_cast<char>(200), '\r', 26};
            line[static_cast<std::size_t>(1 + pick(61))] = kOdd[pick(sizeof kOdd - (pick(8) ? 1 : 0))];
        } else if (kind < 74) {
            const int bytes = 1 + pick(44);
            line = static_cast<char>(32 + bytes) + chars((bytes * 4 + 2) / 3 + pick(3));
        } else if (kind < 78) {
            static const char* const kTerm[] = {"`", " ", "``"};
            line = kTerm[pick(3)];
        } else if (kind < 79) {
            // End and begin lines now and then (an output ended early skips
            // the rest to the next begin line).
            const int which = pick(8);
            line = which < 4 ? "end" : which < 5 ? "endless" : which < 7 ? "begin 644 out.bin" : "begin 644 next.bin";
        } else if (kind < 85) {
            line = "";
        } else if (kind < 87) {
            line = "M" + chars(59 + 3 * pick(2));  // 60 or 63 characters
        } else if (kind < 88) {
            line = std::string(static_cast<std::size_t>(480 + pick(300)), 'x');
        } else if (kind < 89) {
            line = "M" + chars(60) + "\r\r";  // two carriage returns are dropped alike
        } else {
            line = chars(pick(80));
        }
        const int end = pick(1000);
        if (end < 600)
            line += "\n";
        else if (end < 999)
            line += "\r\n";
        else
            line += "\x1a";
        out += line;
    }
    if (pick(4) == 0) out.pop_back();  // a last line without its line feed
    return out;
}

void samestate(const Run& a, const Run& b, const test::TestRun& ta, const test::TestRun& tb) {
    for (int k = 0; k < kLineSize; ++k)
        if (a.dec.inline_[k] != b.dec.inline_[k]) {
            ADD_FAILURE() << "inline_ differs at " << k << ": " << int(a.dec.inline_[k]) << " / " << int(b.dec.inline_[k])
                          << ", length " << a.dec.length << " / " << b.dec.length;
            break;
        }
    EXPECT_EQ(std::memcmp(a.dec.templine.get(), b.dec.templine.get(), kLineSize), 0) << "templine";
    EXPECT_EQ(a.dec.length, b.dec.length);
    EXPECT_EQ(a.dec.endfile, b.dec.endfile);
    EXPECT_EQ(a.dec.t_length, b.dec.t_length);
    EXPECT_EQ(a.dec.temp_char_length, b.dec.temp_char_length);
    EXPECT_EQ(a.dec.char_length, b.dec.char_length);
    EXPECT_EQ(a.dec.count, b.dec.count);
    ASSERT_EQ(a.dec.pos, b.dec.pos);
    EXPECT_EQ(std::memcmp(a.dec.outline.get(), b.dec.outline.get(), static_cast<std::size_t>(a.dec.pos)), 0) << "outline";
    EXPECT_EQ(a.out.isopen(), b.out.isopen());
    EXPECT_EQ(a.dec.uuend, b.dec.uuend);
    EXPECT_EQ(a.out.outfilename, b.out.outfilename);
    EXPECT_EQ(a.out.current.has_value(), b.out.current.has_value());
    if (a.out.current && b.out.current) {
        EXPECT_EQ(a.out.current->inputs.back().datalines, b.out.current->inputs.back().datalines);
    }
    EXPECT_EQ(a.out.finished.size(), b.out.finished.size());
    EXPECT_EQ(ta.con.out, tb.con.out);
    for (const char* name : {"out.bin", "next.bin"}) EXPECT_EQ(ta.scratch.get(name), tb.scratch.get(name)) << name;
}

TEST(BulkPath, LeavesWhatThePlainLoopLeaves) {
    std::mt19937 rng(20261222);
    long bulklines = 0, alllines = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Two input files in one run, so that an output goes on into the next.
        test::TestRun ta("oooooooo"), tb("oooooooo");
        zorv::Run& a = ta.run;
        zorv::Run& b = tb.run;
        // Rounds with many lines cross the 30000-byte mark.
        const int lines = round % 10 == 0 ? 2000 : 1 + static_cast<int>(rng() % 200);
        const std::size_t maxblock = round % 3 == 0 ? 70000 : 1 + rng() % 300;
        for (int file = 0; file < 2; ++file) {
            const std::string text = article(rng, lines);
            const unsigned seed = static_cast<unsigned>(rng());
            a.dec.ifp = std::make_unique<BlockFile>(text, seed, maxblock);
            b.dec.ifp = std::make_unique<BlockFile>(text, seed ^ 0x5555u, maxblock);  // other blocks
            Decoding da = a.decoding(), db = b.decoding();
            const bool ga = begin_found(da) || a.out.isopen();
            const bool gb = begin_found(db) || b.out.isopen();
            ASSERT_EQ(ga, gb);
            samestate(a, b, ta, tb);
            if (!ga) continue;
            a.dec.pos = b.dec.pos = 0;
            while (!b.dec.endfile) {
                const int n = decodestep(db, true);
                alllines += n;
                if (n > 1) bulklines += n;
                int m = 0;
                for (int k = 0; k < std::max(n, 1); ++k) {
                    ASSERT_FALSE(a.dec.endfile);
                    m = decodestep(da, false);
                    if (n > 1) {
                        ASSERT_EQ(m, 1);
                    }
                }
                ASSERT_EQ(m == 0, n == 0);
                samestate(a, b, ta, tb);
                if (::testing::Test::HasFailure()) return;
                if (n == 0) break;
            }
            ASSERT_EQ(a.dec.endfile, b.dec.endfile);
        }
        Decoding da = a.decoding(), db = b.decoding();
        closeoutput(da);
        closeoutput(db);
        samestate(a, b, ta, tb);
    }
    // The bulk path took a good share of the lines.
    EXPECT_GT(bulklines, alllines / 4);
}

// A clean encoded file is taken in bulk, but for the first line of each
// buffer and of each block written, and its bytes come out whole.
TEST(BulkPath, TakesCleanDataInBulk) {
    std::string data;
    for (int k = 0; k < 45 * 3000; ++k) data.push_back(static_cast<char>(k * 131 + k / 7));
    std::string text = "begin 644 out.bin\n";
    auto ch = [](unsigned v) { return static_cast<char>(v ? v + 32 : '`'); };
    for (std::size_t at = 0; at < data.size(); at += 45) {
        text.push_back('M');
        for (std::size_t k = 0; k < 45; k += 3) {
            const unsigned b0 = static_cast<unsigned char>(data[at + k]), b1 = static_cast<unsigned char>(data[at + k + 1]),
                           b2 = static_cast<unsigned char>(data[at + k + 2]);
            text += {ch(b0 >> 2), ch((b0 & 3) << 4 | b1 >> 4), ch((b1 & 15) << 2 | b2 >> 6), ch(b2 & 63)};
        }
        text += at % 2 ? "\r\n" : "\n";
    }
    text += "`\nend\n";
    test::TestRun t;
    zorv::Run& r = t.run;
    r.dec.ifp = std::make_unique<BlockFile>(text, 1, 50000);
    Decoding d = r.decoding();
    ASSERT_TRUE(begin_found(d));
    int steps = 0;
    r.dec.pos = 0;
    while (!r.dec.endfile && decodestep(d, true) > 0) ++steps;
    EXPECT_LT(steps, 3000 / 20);  // a step per buffer and per block written, about
    EXPECT_FALSE(r.out.isopen());
    EXPECT_EQ(t.scratch.get("out.bin"), data);
}

}  // namespace
}  // namespace zorv
