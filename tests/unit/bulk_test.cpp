// The bulk path of the decode loop against the plain loop: over random
// inputs read in random blocks, and over full data lines with a control
// character in every place, every pass with the bulk path must leave what
// the plain loop leaves after as many lines: the bytes waiting for the
// output, the held line that the next lines may take in, the output files,
// their records and the console.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "decode/decode.hpp"
#include "decode/encodings.hpp"
#include "decode/uu/state.hpp"
#include "decode/uu/uu.hpp"
#include "fakes.hpp"
#include "uuencode.hpp"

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
// Odd characters for full lines; Ctrl-Z last.
const char kOdd[] = {'\r', '\t', '\0', '\n', 127, static_cast<char>(200), 26};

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
            // A full line of 61 or 62 characters with an odd character in
            // any place, the last one as often as all others.  A Ctrl-Z ends
            // the file, so it comes about once in two files.
            line = "M" + chars(60 + pick(2));
            const int size = static_cast<int>(line.size());
            char odd = pick(3) ? kOdd[pick(sizeof kOdd - 1)] : static_cast<char>(pick(26));
            if (pick(lines / 20 + 1) == 0) odd = 26;
            line[static_cast<std::size_t>(pick(2) ? size - 1 : pick(size))] = odd;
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

// What the next step reads and what the user sees: the bytes waiting for
// the output, the held line, whether an output is open and its end line
// seen, the records, the console and the files.
void samestate(const Run& a, const Run& b, const test::TestRun& ta, const test::TestRun& tb) {
    EXPECT_EQ(a.dec.endfile, b.dec.endfile);
    ASSERT_EQ(a.dec.pos, b.dec.pos);
    EXPECT_EQ(std::memcmp(a.dec.outline.get(), b.dec.outline.get(), static_cast<std::size_t>(a.dec.pos)), 0) << "outline";
    const UuLines& ua = a.states.of<UuLines>(kUuEncoding);
    const UuLines& ub = b.states.of<UuLines>(kUuEncoding);
    EXPECT_EQ(std::string_view(ua.templine.get(), static_cast<std::size_t>(ua.t_length)),
              std::string_view(ub.templine.get(), static_cast<std::size_t>(ub.t_length)))
        << "held line";
    EXPECT_EQ(ua.temp_char_length, ub.temp_char_length);
    EXPECT_EQ(ua.heldwaits, ub.heldwaits);
    EXPECT_EQ(a.out.isopen(), b.out.isopen());
    EXPECT_EQ(ua.uuend, ub.uuend);
    EXPECT_EQ(a.out.streamed.has_value(), b.out.streamed.has_value());
    if (a.out.streamed && b.out.streamed) {
        EXPECT_EQ(a.out.streamed->outfilename, b.out.streamed->outfilename);
    }
    if (a.out.current() && b.out.current()) {
        EXPECT_EQ(a.out.current()->inputs.back().datalines, b.out.current()->inputs.back().datalines);
    }
    ASSERT_EQ(a.out.finished.size(), b.out.finished.size());
    for (std::size_t k = 0; k < a.out.finished.size(); ++k) {
        const OutputRecord &x = a.out.finished[k], &y = b.out.finished[k];
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.how, y.how);
        EXPECT_EQ(x.failed, y.failed);
        EXPECT_EQ(x.endinput, y.endinput);
        ASSERT_EQ(x.inputs.size(), y.inputs.size());
        for (std::size_t i = 0; i < x.inputs.size(); ++i) EXPECT_EQ(x.inputs[i].datalines, y.inputs[i].datalines);
    }
    EXPECT_EQ(ta.con.out, tb.con.out);
    for (const char* name : {"out.bin", "next.bin"}) EXPECT_EQ(ta.scratch.get(name), tb.scratch.get(name)) << name;
}

// Runs the input files through one run with the bulk path and one without,
// step by step, and compares them after every step; the bulk path reads
// each file in other blocks.  Counts the lines taken, and those taken in
// bulk.
void differential(const std::vector<std::string>& texts, std::mt19937& rng, std::size_t maxblock, long& bulklines,
                  long& alllines) {
    test::TestRun ta("oooooooo"), tb("oooooooo");
    zorv::Run& a = ta.run;
    zorv::Run& b = tb.run;
    for (const std::string& text : texts) {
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

TEST(BulkPath, LeavesWhatThePlainLoopLeaves) {
    std::mt19937 rng(20261222);
    long bulklines = 0, alllines = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Two input files in one run, so that an output goes on into the next.
        // Rounds with many lines cross the 30000-byte mark.
        const int lines = round % 10 == 0 ? 2000 : 1 + static_cast<int>(rng() % 200);
        const std::size_t maxblock = round % 3 == 0 ? 70000 : 1 + rng() % 300;
        const std::string one = article(rng, lines);
        differential({one, article(rng, lines)}, rng, maxblock, bulklines, alllines);
        if (::testing::Test::HasFailure()) return;
    }
    // The bulk path took a good share of the lines.
    EXPECT_GT(bulklines, alllines / 4);
}

// Full data lines of 61 and 62 characters with a control character (or
// another odd one) in each place, the first and the last included, amid
// full lines that the bulk path takes, in one buffer or across small ones.
TEST(BulkPath, ControlCharactersInEveryPlaceOfAFullLine) {
    std::mt19937 rng(62);
    const std::string full = "M" + std::string(60, 'A');
    std::string before;
    for (int k = 0; k < 4; ++k) before += full + (k % 2 ? "\r\n" : "\n");
    long bulklines = 0, alllines = 0;
    for (const std::size_t size : {61, 62})
        for (std::size_t at = 0; at < size; ++at)
            for (const char odd : std::string(kOdd, sizeof kOdd) + std::string("\x01\x1b\x1f", 3)) {
                std::string line = full + (size == 62 ? "B" : "");
                line[at] = odd;
                const std::string text = "begin 644 out.bin\n" + before + line + "\n" + before + "#86)C\n`\nend\n";
                SCOPED_TRACE("a line of " + std::to_string(size) + " with code " +
                             std::to_string(static_cast<unsigned char>(odd)) + " at " + std::to_string(at));
                // One buffer for the whole file, or small ones, by turns.
                const std::size_t maxblock = (at + static_cast<unsigned char>(odd)) % 2 ? 70000 : 1 + rng() % 200;
                differential({text}, rng, maxblock, bulklines, alllines);
                if (::testing::Test::HasFailure()) return;
            }
    EXPECT_GT(bulklines, alllines / 4);
}

// A clean encoded file is taken in bulk, but for the first line of each
// buffer and of each block written, and its bytes come out whole.
TEST(BulkPath, TakesCleanDataInBulk) {
    std::string data;
    for (int k = 0; k < 45 * 3000; ++k) data.push_back(static_cast<char>(k * 131 + k / 7));
    std::string text = "begin 644 out.bin\n";
    const std::vector<std::string> lines = test::uulines(data);
    for (std::size_t k = 0; k < lines.size(); ++k) text += lines[k] + (k % 2 ? "\r\n" : "\n");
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
