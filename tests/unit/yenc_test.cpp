// The yEnc pieces: the CRC against zlib's and its joining, the vector data
// decoder against the plain one, the keyword lines, the data lines (lone
// escapes, dot-stuffing) and the assembly of a file from its parts with
// its verdict.  Postings are made here by a small encoder that follows the
// format as encoders write it; the end-to-end cases use uuenview's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "decode/kernels/kernels.hpp"
#include "decode/yenc/assembly.hpp"
#include "decode/yenc/crc32.hpp"
#include "decode/yenc/header.hpp"
#include "decode/yenc/kernel.hpp"
#include "decode/yenc/lines.hpp"
#include "printing.hpp"

#if ZORV_TEST_ZLIB
#include <zlib.h>
#endif

namespace zorv::yenc {
namespace {

using Bytes = std::vector<unsigned char>;

// Takes the low byte of one draw per byte, so it moves rng on by n draws. With the fixed seeds
// used here the same data comes back on each run, and an extra draw put before a call changes all
// data made after it.
Bytes randombytes(std::mt19937& rng, std::size_t n) {
    Bytes b(n);
    for (auto& c : b) c = static_cast<unsigned char>(rng());
    return b;
}

// Runs a check of each yEnc kernel (the plain one first).
template <class F>
void oneverykernel(F check) {
    // A fatal ASSERT inside check returns from check alone, so the loop has to ask for it and
    // stop. The trace names the kernel in the message of a failure.
    for (const kernels::YencKernel& k : kernels::yenckernels()) {
        SCOPED_TRACE(std::string(k.target));
        check(k);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// The two lists must agree in length and order, since the targets are compared by index. The
// length is asserted first, so that yk[k] and all[k] both exist.
TEST(YencKernels, OneForEachInstructionSetTheRunsOneChosen) {
    const auto all = kernels::targets();
    const auto yk = kernels::yenckernels();
    ASSERT_EQ(yk.size(), all.size());
    for (std::size_t k = 0; k < yk.size(); ++k) EXPECT_EQ(yk[k].target, all[k]);
    EXPECT_EQ(kernels::yenckernel().target, kernels::target());
}

// ------------------------------------------------------------ CRC-32

TEST(YencCrc, KnownValues) {
    // The nine digits are the usual check text for CRC-32, with 0xcbf43926 as its result. An empty
    // text must give back the seed it was handed, here 0.
    const std::string check = "123456789";
    EXPECT_EQ(crc32_plain(0, check.data(), check.size()), 0xcbf43926u);
    EXPECT_EQ(crc32(0, check.data(), check.size()), 0xcbf43926u);
    EXPECT_EQ(crc32(0, "", 0), 0u);
}

#if ZORV_TEST_ZLIB
// Holds the plain CRC and the kernel's against zlib's, so a failure shows which of the two is off.
// The eight starts shift the data against a vector's alignment. Lengths go up by 1 to 64, then by
// 2 to 128, then by 3 and so on, to cover short tails closely without trying all the long ones.
TEST(YencCrc, AsZlibOnEveryLengthAndKernel) { oneverykernel([](const kernels::YencKernel& kernel) {
    std::mt19937 rng(32);
    const Bytes data = randombytes(rng, 5000);
    for (std::size_t start = 0; start < 8; ++start)
        for (std::size_t n = 0; n + start <= 1200; n += 1 + n / 64) {
            // A random seed stands for the finished CRC of bytes that came before, so carrying on
            // is tested along with starting from 0.
            const std::uint32_t seed = static_cast<std::uint32_t>(rng());
            const auto want = static_cast<std::uint32_t>(::crc32(seed, data.data() + start, static_cast<uInt>(n)));
            ASSERT_EQ(crc32_plain(seed, data.data() + start, n), want) << start << "+" << n;
            ASSERT_EQ(kernel.crc32(seed, data.data() + start, n), want) << start << "+" << n;
        }
    // The whole 5000 bytes in one call, well past the 1200 the loop reaches.
    const auto whole = static_cast<std::uint32_t>(::crc32(0, data.data(), static_cast<uInt>(data.size())));
    EXPECT_EQ(kernel.crc32(0, data.data(), data.size()), whole);
}); }

// Joining works on the two CRC values and the second piece's length, with no data needed, so
// random values will do and sizes far beyond memory can be tried. The lengths include 0 and 2^32,
// which no longer fits in 32 bits.
TEST(YencCrc, CombineAsZlibUpToTheLargestSize) {
    std::mt19937 rng(7);
    for (const std::uint64_t len2 : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{5}, std::uint64_t{4096},
                                     std::uint64_t{123456789}, std::uint64_t{1} << 32, kMaxSize}) {
        const auto a = static_cast<std::uint32_t>(rng()), b = static_cast<std::uint32_t>(rng());
        EXPECT_EQ(crc32_combine(a, b, len2),
                  static_cast<std::uint32_t>(::crc32_combine64(a, b, static_cast<z_off64_t>(len2))))
            << len2;
    }
}
#endif

// Cuts a text in two and checks both ways to the whole's CRC: joining two CRCs that each started
// from 0, and carrying the first on over the second piece. The cuts at 0 and 3000 leave one piece
// empty, and its CRC of 0 must change nothing.
TEST(YencCrc, PiecesJoinToTheWhole) {
    std::mt19937 rng(11);
    const Bytes data = randombytes(rng, 3000);
    const std::uint32_t whole = crc32(0, data.data(), data.size());
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{64}, std::size_t{1499}, std::size_t{3000}}) {
        const std::uint32_t a = crc32(0, data.data(), cut), b = crc32(0, data.data() + cut, data.size() - cut);
        EXPECT_EQ(crc32_combine(a, b, data.size() - cut), whole) << cut;
        // A CRC carried on from the first piece gives the same.
        EXPECT_EQ(crc32(a, data.data() + cut, data.size() - cut), whole) << cut;
    }
}

// ------------------------------------------------------------ the data decoder

// Encodes as encoders do: +42, the four critical characters escaped, and
// (when asked) a "." or a blank or tab at a line's start and a blank or
// tab at its end too; lines end once they hold `width` characters.
struct Encoding {
    // Counted in encoded characters. An escape pair is not split, so a line can be one longer than
    // this.
    std::size_t width = 128;
    // Covers the blanks and tabs at a line's ends as well as the dots. Set to false, a "." at a
    // line's start stays bare, which the dot-stuffing tests need.
    bool escapedots = true;
};
// Gives lines without line ends. Empty data gives no lines, and data that ends just as a line
// fills adds no empty one.
std::vector<std::string> encodelines(const Bytes& data, Encoding how = {}) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t k = 0; k < data.size(); ++k) {
        const auto c = static_cast<unsigned char>(data[k] + 42);
        // Judged after the 42 is added, as it is the encoded character that must not appear. Byte
        // 214 gives 256, which wraps to 0, so it is written as "=" and 64, that is "=@".
        bool esc = c == 0 || c == '\n' || c == '\r' || c == '=';
        if (how.escapedots && line.empty() && (c == '.' || c == ' ' || c == '\t')) esc = true;
        // One more character would fill the line, so c would be its last. A blank there could be
        // lost on the way.
        if (how.escapedots && line.size() + 1 >= how.width && (c == ' ' || c == '\t')) esc = true;
        if (esc) {
            line += '=';
            line += static_cast<char>(static_cast<unsigned char>(c + 64));
        } else {
            line += static_cast<char>(c);
        }
        // Not a plain equality, because an escape pair can step over the width: 127 characters
        // held and a pair added make 129 where 128 was asked.
        if (line.size() >= how.width) {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// What a kernel (or the plain decoder) makes of a text.
Bytes decoded(std::string_view text, const kernels::YencKernel* kernel, bool& escaped) {
    // One byte of room for each character, as decoding never gives more than that, and a marker
    // byte behind it to show a write past the end.
    Bytes out(text.size() + 1, 0xa5);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = kernel ? kernel->decode(p, text.size(), out.data(), escaped)
                                 : decode_plain(p, text.size(), out.data(), escaped);
    // Must come before the resize, which cuts the marker off.
    EXPECT_EQ(out[text.size()], 0xa5) << "written beyond the room given";
    out.resize(n);
    return out;
}

// Text and bytes are strings with their own length, as both may hold any byte. Expected bytes that
// include a zero are built with a count, since a bare literal would end at the first zero.
struct DecodeCase {
    const char* name;
    std::string text;
    bool escapedbefore;
    std::string bytes;  // what it gives
    bool escapedafter;
};
// googletest finds this by its name and the type, and uses it to print the parameter of a failing
// row in readable form.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name << ": " << test::legible(c.text) << (c.escapedbefore ? " after an escape" : "");
}
class YencDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(YencDecode, GivesItsBytes) {
    const auto& c = GetParam();
    oneverykernel([&](const kernels::YencKernel& kernel) {
        // Set anew for each kernel, since decoding changes it.
        bool esc = c.escapedbefore;
        const Bytes got = decoded(c.text, &kernel, esc);
        EXPECT_EQ(std::string(got.begin(), got.end()), c.bytes);
        EXPECT_EQ(esc, c.escapedafter);
    });
}

// A plain character gives its value less 42, an escaped one less 42 and 64, both modulo 256. So
// "*" (42) gives 0, ")" (41) gives 0xff and "=}" gives 125 - 106 = 19, or 0x13. A CR or LF gives
// nothing and does not use up a waiting escape, which is why "=\r\n}" also gives 0x13.
INSTANTIATE_TEST_SUITE_P(Rows, YencDecode, ::testing::Values(
    DecodeCase{"plain", "*+,r", false, std::string("\x00\x01\x02H", 4), false},
    DecodeCase{"escapes", "=@=J=M=}", false, "\xd6\xe0\xe3\x13", false},
    DecodeCase{"wrap below zero", "\x29", false, "\xff", false},
    DecodeCase{"line ends are no data", "*\r\n+", false, std::string("\x00\x01", 2), false},
    DecodeCase{"a lone escape at the end waits", "*=", false, std::string("\x00", 1), true},
    DecodeCase{"and takes the next text's first", "}*", true, std::string("\x13\x00", 2), false},
    DecodeCase{"across a line end", "=\r\n}", false, "\x13", false},
    DecodeCase{"an escaped escape", "==*", false, std::string("\xd3\x00", 2), false},
    DecodeCase{"any character may be escaped", "=y=\xff", false, "\x0f\x95", false}),
    [](const auto& info) {
        // googletest takes only letters, digits and underscores in a test's name, so "wrap below
        // zero" becomes "wrap_below_zero". Row names must stay distinct after this change.
        std::string s = info.param.name;
        for (char& ch : s) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

// Compares the bytes and the escape state left behind, on texts short and long enough to end at
// many places in a vector. Each text is run with and without an escape waiting from before.
TEST(YencDecode, EveryKernelAsThePlainOne) { oneverykernel([](const kernels::YencKernel& kernel) {
    std::mt19937 rng(1);
    // Mostly what encoders write, now and then escapes in runs, line ends
    // and any byte.
    const std::string odd = "====\r\n.";
    for (int round = 0; round < 4000; ++round) {
        const std::size_t n = rng() % 400;
        std::string text(n, '\0');
        // Sets how often a character is drawn from the odd ones: 2, 10, 18 or 26 in a hundred.
        // Four of the seven odd ones are "=", so runs of escapes turn up often.
        const unsigned oddness = rng() % 4;
        for (char& c : text) {
            const unsigned r = rng() % 100;
            c = static_cast<char>(r < 2 + 8 * oddness ? odd[rng() % odd.size()] : rng());
        }
        for (const bool before : {false, true}) {
            bool a = before, b = before;
            ASSERT_EQ(decoded(text, nullptr, a), decoded(text, &kernel, b)) << test::legible(text, 400);
            ASSERT_EQ(a, b);
        }
    }
}); }

// Compares all a decoder reports of a run of lines: the characters and lines taken, the bytes
// given, the first value and the escape state. A kernel must therefore stop at the same place as
// the plain decoder, not just give the same bytes.
TEST(YencDecode, EveryKernelTakesWholeDataLinesAsThePlainOne) { oneverykernel([](const kernels::YencKernel& kernel) {
    // Lines of a few widths, now and then one beginning with characters
    // that end the run (".", "=y", "b") or nearly do ("=x"), escapes and line ends anywhere in
    // a vector, empty lines, and texts that end inside a line or right
    // after its line feed.
    std::mt19937 rng(7);
    const std::string starts = ".=bxy\n", odd = "==\r\n.";
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        // Width is 1 to 140 and size 0 to 699, so a text may be empty. Most lines are shorter than
        // the width, as their length is drawn from 0 up to it.
        const std::size_t width = 1 + rng() % 140, size = rng() % 700;
        const unsigned stops = rng() % 30, oddness = rng() % 10;
        while (text.size() < size) {
            std::string line(rng() % (width + 1), 'a');
            for (char& c : line) c = static_cast<char>(rng() % 100 < oddness ? odd[rng() % odd.size()] : rng());
            if (!line.empty() && rng() % 100 < stops) line[0] = starts[rng() % starts.size()];
            // Half of the lines that begin with "=" are made to begin "=y". A random second
            // character would seldom give that.
            if (line.size() > 1 && line[0] == '=' && rng() % 2) line[1] = 'y';
            text += line + (rng() % 4 ? "\n" : "\r\n");
        }
        // One text in three is cut at a random place. The test for empty keeps the remainder from
        // being taken by zero.
        if (rng() % 3 == 0 && !text.empty()) text.resize(rng() % text.size());
        const auto* p = reinterpret_cast<const unsigned char*>(text.data());
        for (const bool orb : {false, true})
            for (const bool before : {false, true}) {
                // One more than the text's length, so that there is a buffer to point to even for
                // an empty text.
                std::vector<unsigned char> want(text.size() + 1), got(text.size() + 1);
                bool a = before, b = before;
                const yenc::LinesDecoded w = yenc::decodelines_plain(p, text.size(), want.data(), a, orb);
                const yenc::LinesDecoded g = kernel.decodelines(p, text.size(), got.data(), b, orb);
                ASSERT_EQ(g.chars, w.chars) << orb << before << " " << test::legible(text, 700);
                ASSERT_EQ(g.lines, w.lines);
                ASSERT_EQ(g.bytes, w.bytes);
                ASSERT_EQ(a, b);
                // With no line taken there is no first to compare.
                if (w.lines > 0) {
                    ASSERT_EQ(g.first, w.first);
                }
                // Just the bytes reported count. What a decoder leaves in the buffer behind them
                // is not compared.
                ASSERT_TRUE(std::equal(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(w.bytes), got.begin()));
            }
    }
}); }

// A round trip through the encoder and the kernel chosen for this run. Width 1 puts each byte on
// its own line, escaped ones as a line of two characters. The escape state is carried from line to
// line, as a reader of the lines would do.
TEST(YencDecode, EncodedLinesComeBackWhole) {
    std::mt19937 rng(3);
    const Bytes data = randombytes(rng, 20000);
    for (const std::size_t width : {std::size_t{1}, std::size_t{61}, std::size_t{128}, std::size_t{997}}) {
        Bytes back;
        bool esc = false;
        for (const std::string& line : encodelines(data, {width, true})) {
            const Bytes b = decoded(line, &kernels::yenckernel(), esc);
            back.insert(back.end(), b.begin(), b.end());
        }
        EXPECT_EQ(back, data) << width;
    }
}

// ------------------------------------------------------------ keyword lines

TEST(YencHeader, BeginLines) {
    struct Row {
        std::string line;
        // False where the line starts like a header but is only prose, and parsebegin must give
        // nothing.
        bool header;
        Fault fault;
        std::string name;
        std::uint64_t size;
        std::optional<std::uint64_t> part, total;
        std::optional<Range> range;
    };
    // The name runs to the end of the line or to a "=ypart", with the blanks around it taken off,
    // so "a=b size=3.txt" is all name and its size= does not replace the 10 before it. A line with
    // a fault still gives its name. The twenty nines are beyond 64 bits and so a bad number, while
    // 1099511627777 (2^40 + 1) can be read and is refused as too large.
    const std::vector<Row> rows = {
        {"=ybegin line=128 size=3000 name=data.bin", true, Fault::none, "data.bin", 3000, {}, {}, {}},
        {"=ybegin part=2 total=3 line=128 size=60000 name=  my file (1).bin  ", true, Fault::none, "my file (1).bin", 60000, 2, 3, {}},
        {"=ybegin part=1 total=2 line=128 size=500 name=a b.bin =ypart begin=1 end=250", true, Fault::none, "a b.bin", 500, 1, 2, Range{1, 250}},
        {"=ybegin part=1 line=128 size=500 name=x.bin=ypart begin=1 end=250", true, Fault::none, "x.bin", 500, 1, {}, Range{1, 250}},
        {"=ybegin part=1 size=500 =ypart begin=1 end=250 name=x.bin", true, Fault::none, "x.bin", 500, 1, {}, Range{1, 250}},
        {"=ybegin line=128 size=10 name=", true, Fault::none, "", 10, {}, {}, {}},
        {"=ybegin line=128 size=10 name=(null)", true, Fault::none, "(null)", 10, {}, {}, {}},
        {"=ybegin line=128 size=10 name=a=b size=3.txt", true, Fault::none, "a=b size=3.txt", 10, {}, {}, {}},
        {"=ybegin is what starts a yEnc part, says the FAQ", false, Fault::none, "", 0, {}, {}, {}},
        {"=ybegin line=128 name=x.bin", true, Fault::nosize, "x.bin", 0, {}, {}, {}},
        {"=ybegin line=128 size=12x name=x.bin", true, Fault::badnumber, "x.bin", 0, {}, {}, {}},
        {"=ybegin line=128 size=99999999999999999999 name=x", true, Fault::badnumber, "x", 0, {}, {}, {}},
        {"=ybegin line=128 size=1099511627777 name=x", true, Fault::sizetoolarge, "x", 1099511627777, {}, {}, {}},
        {"=ybegin part=4 total=3 size=10 name=x", true, Fault::partbeyondtotal, "x", 10, 4, 3, {}},
        {"=ybegin part=0 total=3 size=10 name=x", true, Fault::badnumber, "x", 10, 0, 3, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const auto b = parsebegin(row.line);
        ASSERT_EQ(b.has_value(), row.header);
        if (!b) continue;
        EXPECT_EQ(b->fault, row.fault);
        EXPECT_EQ(b->name, row.name);
        // Under the other faults the size is left unchecked, since it may be absent or unreadable.
        if (row.fault == Fault::none || row.fault == Fault::sizetoolarge || row.fault == Fault::partbeyondtotal) {
            EXPECT_EQ(b->size, row.size);
        }
        EXPECT_EQ(b->part, row.part);
        EXPECT_EQ(b->total, row.total);
        EXPECT_EQ(b->range, row.range);
    }
}

TEST(YencHeader, EndLinesAndKinds) {
    const EndLine e = parseend("=yend size=25600 part=1 pcrc32=c03912d2 crc32=4567708E ");
    EXPECT_EQ(e.fault, Fault::none);
    EXPECT_EQ(e.size, 25600u);
    EXPECT_EQ(e.part, 1u);
    EXPECT_EQ(e.pcrc32, 0xc03912d2u);
    EXPECT_EQ(e.crc32, 0x4567708eu);
    EXPECT_EQ(parseend("=yend size=3 crc32=0x1f").crc32, 0x1fu);
    EXPECT_EQ(parseend("=yend size=3 crc32=123456789").fault, Fault::badnumber);
    EXPECT_EQ(parseend("=yend size=3 crc32=zz").crc32, std::nullopt);
    // A signed CRC widened to 64 bits: its lower half; any other 64-bit
    // number is none.
    EXPECT_EQ(parseend("=yend size=3 pcrc32=ffffffff79b5066a").pcrc32, 0x79b5066au);
    EXPECT_EQ(parseend("=yend size=3 crc32=0xFFFFFFFF8000000a").crc32, 0x8000000au);
    EXPECT_EQ(parseend("=yend size=3 pcrc32=fffffffe79b5066a").fault, Fault::badnumber);
    EXPECT_EQ(parseend("=yend size=3 pcrc32=ffffffff79b5066a0").fault, Fault::badnumber);
    EXPECT_TRUE(isendline("=yend"));
    EXPECT_TRUE(isendline("=yend size=1"));
    EXPECT_FALSE(isendline("=yendx"));
    EXPECT_TRUE(isbeginline("=ybegin size=1"));
    EXPECT_FALSE(isbeginline("=ybegin2 size=1"));
    EXPECT_TRUE(ispartline("=ypart begin=1 end=2"));
    EXPECT_EQ(parsepart("=ypart begin=5 end=9").range, (Range{5, 9}));
    EXPECT_EQ(parsepart("=ypart begin=0 end=9").fault, Fault::beginzero);
    EXPECT_EQ(parsepart("=ypart end=9").fault, Fault::badnumber);
}

// Turns the lines' positions, counted from 1 with the end included, into an offset from 0 and a
// length: begin=1001 end=2000 gives offset 1000 and length 1000.
TEST(YencHeader, Placement) {
    struct Row {
        std::string begin, part;  // part: "" for none
        Fault fault;
        std::uint64_t offset;
        std::optional<std::uint64_t> length;
    };
    // An end of 0 leaves the length unknown, but the begin is still held against the size. An end
    // one below the begin is an empty part, allowed even right after the last byte (3001 to 3000
    // of 3000). Without a =ypart, part 1 of 1 is the whole file, while part 2 has no place.
    const std::vector<Row> rows = {
        {"=ybegin line=128 size=3000 name=a", "", Fault::none, 0, 3000},
        {"=ybegin line=128 size=0 name=a", "", Fault::none, 0, 0},
        {"=ybegin part=2 size=3000 name=a", "=ypart begin=1001 end=2000", Fault::none, 1000, 1000},
        {"=ybegin part=2 size=3000 name=a =ypart begin=1001 end=2000", "", Fault::none, 1000, 1000},
        {"=ybegin part=2 size=3000 name=a", "=ypart begin=1001 end=0", Fault::none, 1000, std::nullopt},
        {"=ybegin part=1 total=1 size=3000 name=a", "", Fault::none, 0, 3000},
        {"=ybegin part=2 size=3000 name=a", "", Fault::nopart, 0, std::nullopt},
        {"=ybegin part=2 size=3000 name=a", "=ypart begin=2001 end=1001", Fault::beginafterend, 0, std::nullopt},
        {"=ybegin part=2 size=3000 name=a", "=ypart begin=2001 end=3001", Fault::endbeyondsize, 0, std::nullopt},
        {"=ybegin part=2 size=3000 name=a", "=ypart begin=3001 end=0", Fault::endbeyondsize, 0, std::nullopt},
        {"=ybegin part=4 size=3000 name=a", "=ypart begin=3001 end=3000", Fault::none, 3000, 0},
        {"=ybegin part=2 size=3000 name=a", "=ypart begin=1001 end=1000", Fault::none, 1000, 0},
        {"=ybegin part=2 size=3000 name=a", "=ypart begin=x end=10", Fault::badnumber, 0, std::nullopt},
        {"=ybegin part=2 total=1 size=3000 name=a", "=ypart begin=1 end=10", Fault::partbeyondtotal, 0, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.begin + " / " + row.part);
        const auto b = parsebegin(row.begin);
        ASSERT_TRUE(b);
        std::optional<PartLine> p;
        if (!row.part.empty()) p = parsepart(row.part);
        const Placement at = place(*b, p);
        EXPECT_EQ(at.fault, row.fault);
        // With a fault the offset and length carry no promise, so they are not looked at.
        if (row.fault == Fault::none) {
            EXPECT_EQ(at.offset, row.offset);
            EXPECT_EQ(at.length, row.length);
        }
    }
}

// ------------------------------------------------------------ data lines

Bytes decodepart(const std::vector<std::string>& lines, std::optional<std::uint64_t> width,
                 std::optional<std::uint64_t> size, bool* stuffed = nullptr) {
    // One decoder for all the lines of a part, as it carries a lone escape from one line to the
    // next and keeps what it has learnt about dot-stuffing.
    LineDecoder dec(width);
    Bytes out;
    for (const std::string& line : lines) {
        Bytes b(line.size() + 1);
        std::optional<std::uint64_t> left;
        // The bytes still to come, worked out anew before each line from what has been given so
        // far. With no size the decoder gets no such hint.
        if (size) left = *size - out.size();
        const std::size_t n = dec.line(reinterpret_cast<const unsigned char*>(line.data()), line.size(), b.data(), left);
        out.insert(out.end(), b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
    }
    if (stuffed) *stuffed = dec.stuffed();
    return out;
}

// What a news server's dot-stuffing makes of lines.
std::vector<std::string> stuffed(std::vector<std::string> lines) {
    for (auto& l : lines)
        if (!l.empty() && l[0] == '.') l.insert(l.begin(), '.');
    return lines;
}

// Data of whole lines of `width` bytes that need no escape, so that each
// is one encoded line; some lines begin with the byte 4 (a ".") and some
// with two of them ("..").
Bytes dottydata(std::mt19937& rng, std::size_t width, std::size_t lines) {
    // The half line at the end makes a short last line, whose length cannot be judged by the
    // width.
    Bytes data(width * lines + width / 2);
    for (auto& c : data) {
        // The first four would encode to NUL, LF, CR and "=", which need an escape and would make
        // a line longer than its width. The 4 would encode to "." and is kept out so that dots
        // stand just where they are put below.
        do c = static_cast<unsigned char>(rng());
        while (c == 214 || c == 224 || c == 227 || c == 19 || c == 4);
    }
    for (std::size_t k = 1; k < lines; k += 3) {
        data[k * width] = 4;
        if (k % 2 == 0) data[k * width + 1] = 4;
    }
    data[lines * width] = 4;  // the short last line too
    data[lines * width + 1] = 4;
    return data;
}

TEST(YencLines, WireDumpsAreUnstuffed) {
    std::mt19937 rng(9);
    for (int round = 0; round < 30; ++round) {
        const std::size_t width = round % 2 ? 128 : 61;
        const Bytes data = dottydata(rng, width, 40);
        // Without the extra escapes each full line holds exactly width characters, so a stuffed
        // one shows as one too long.
        const auto lines = encodelines(data, {width, false});
        // Starts as true so that the check below proves it was set to false.
        bool wasstuffed = true;
        // As saved by a reader: no stuffing, nothing undone.
        EXPECT_EQ(decodepart(lines, width, data.size(), &wasstuffed), data);
        EXPECT_FALSE(wasstuffed);
        // As dumped from the wire: unstuffed, also when line= lies.
        EXPECT_EQ(decodepart(stuffed(lines), width, data.size(), &wasstuffed), data);
        EXPECT_TRUE(wasstuffed);
        EXPECT_EQ(decodepart(stuffed(lines), width * 2, data.size()), data);
        EXPECT_EQ(decodepart(stuffed(lines), std::nullopt, data.size()), data);
    }
}

TEST(YencLines, AShortLastLineIsToldByTheBytesLeft) {
    // One full line, then a last line that begins "..": stuffed or not,
    // only the bytes still to come tell.
    const std::vector<std::string> lines = {std::string(10, 'a'), "..bc"};
    EXPECT_EQ(decodepart(lines, 10, 13).size(), 13u);
    EXPECT_EQ(decodepart(stuffed({std::string(10, 'a'), ".bc"}), 10, 13).size(), 13u);
    EXPECT_EQ(decodepart(lines, 10, 14).size(), 14u);
}

TEST(YencLines, ALoneEscapeAtALineEndTakesTheNextLinesFirst) {
    // The escape at the end of the first line turns "}" into 0x13. In the second case the CR is no
    // data and must not count towards the width of 2.
    EXPECT_EQ(decodepart({"**=", "}*"}, 3, std::nullopt), (Bytes{0, 0, 0x13, 0}));
    EXPECT_EQ(decodepart({"**\r", "**"}, 2, std::nullopt), (Bytes{0, 0, 0, 0}));
}

// ------------------------------------------------------------ assembly

// An output in memory, written by offset; every write is checked against
// the file's size.
class MemorySink final : public Sink {
public:
    explicit MemorySink(std::uint64_t size) : bytes(size, 0), writes(size, 0) {}
    // Writes past the end are both reported and refused, so a wrong offset fails the test without
    // overrunning the buffer.
    bool write(std::uint64_t offset, const unsigned char* p, std::size_t n) override {
        EXPECT_LE(offset + n, bytes.size()) << "write beyond the file's size";
        if (offset + n > bytes.size()) return false;
        std::memcpy(bytes.data() + offset, p, n);
        for (std::size_t k = 0; k < n; ++k) ++writes[offset + k];
        // With fail set the bytes are stored all the same. What an assembly gets to see is the
        // false.
        return !fail;
    }
    Bytes bytes;
    // How many times each byte was written, to tell a part written once from one written over with
    // the same bytes.
    std::vector<int> writes;
    bool fail = false;
};

// One part as a posting gives it.
struct Post {
    // The number 0 is used for a post without parts.
    std::uint64_t number;
    std::uint64_t begin, end;  // 1-based; end 0 as some posters write it
    Bytes data;                // what its lines decode to
    // Kept apart from the data, as is endsize, so that a test can spoil one and leave the other as
    // it was. Empty means that the =yend names no pcrc32.
    std::optional<std::uint32_t> pcrc32;
    bool ended = true;
    std::optional<std::uint64_t> endsize;
};

struct File {
    Bytes data;
    std::vector<Post> parts;  // in order
};

// A file cut into parts of `partsize` bytes, each with its right pcrc32.
File posting(std::mt19937& rng, std::size_t size, std::size_t partsize) {
    File f{randombytes(rng, size), {}};
    for (std::size_t at = 0, n = 1; at < size; at += partsize, ++n) {
        const std::size_t len = std::min(partsize, size - at);
        Bytes piece(f.data.begin() + static_cast<std::ptrdiff_t>(at), f.data.begin() + static_cast<std::ptrdiff_t>(at + len));
        const std::uint32_t crc = crc32(0, piece.data(), piece.size());
        f.parts.push_back({n, at + 1, at + len, piece, crc, true, len});
    }
    return f;
}

// Feeds the posts to an assembly, each part's bytes in pieces of `chunk`.
Verdict assemble(const File& f, const std::vector<Post>& posts, MemorySink& sink, bool withcrc32 = true,
                 std::size_t chunk = 100) {
    Assembly a(f.data.size());
    for (const Post& p : posts) {
        Placement where{p.begin - 1, p.end ? std::optional<std::uint64_t>(p.end - p.begin + 1) : std::nullopt, Fault::none};
        const std::size_t k = a.startpart(p.number, where);
        if (a.wanted(k))
            for (std::size_t at = 0; at < p.data.size(); at += chunk)
                a.add(k, p.data.data() + at, std::min(chunk, p.data.size() - at), sink);
        std::optional<EndLine> end;
        if (p.ended) {
            end = EndLine{};
            end->size = p.endsize;
            end->part = p.number;
            end->pcrc32 = p.pcrc32;
            if (withcrc32 && &p == &posts.back()) end->crc32 = crc32(0, f.data.data(), f.data.size());
        }
        a.endpart(k, end, sink);
    }
    return a.verdict();
}

// The order of arrival must not matter, neither for the bytes nor for the verdict. A verified file
// has nothing to describe.
TEST(YencAssembly, PartsInAnyOrderMakeTheFile) {
    std::mt19937 rng(5);
    const File f = posting(rng, 10000, 2600);
    for (const std::vector<int>& order : {std::vector<int>{0, 1, 2, 3}, {3, 1, 0, 2}, {2, 3, 0, 1}}) {
        std::vector<Post> posts;
        for (int k : order) posts.push_back(f.parts[static_cast<std::size_t>(k)]);
        MemorySink sink(f.data.size());
        const Verdict v = assemble(f, posts, sink);
        EXPECT_TRUE(v.verified) << describe(v);
        EXPECT_EQ(describe(v), "");
        EXPECT_EQ(sink.bytes, f.data);
    }
}

TEST(YencAssembly, WhatIsWrongIsTold) {
    std::mt19937 rng(6);
    const File f = posting(rng, 10000, 2600);
    auto badcrc = [](Post p) { p.data[7] ^= 1; return p; };
    auto noend = [](Post p) { p.ended = false; return p; };
    auto nocrc = [](Post p) { p.pcrc32.reset(); return p; };
    auto endzero = [](Post p) { p.end = 0; return p; };
    auto shorter = [](Post p) { p.data.resize(p.data.size() - 10); return p; };
    auto longer = [](Post p) { p.data.push_back(1); p.data.push_back(2); return p; };
    auto wrongsize = [](Post p) { p.endsize = *p.endsize + 1; return p; };
    const auto& P = f.parts;
    struct Row {
        const char* name;
        std::vector<Post> posts;
        bool withcrc32;
        std::string verdict;  // "" for verified
    };
    const std::vector<Row> rows = {
        {"a part missing leaves a hole", {P[0], P[1], P[3]}, true, "missing bytes 5201-7800"},
        {"the last part missing", {P[0], P[1], P[2]}, false, "missing bytes 7801-10000"},
        {"a bad CRC", {P[0], badcrc(P[1]), P[2], P[3]}, true, "CRC failed in part 2"},
        {"a corrupt copy first, a good one after", {badcrc(P[1]), P[0], P[1], P[2], P[3]}, true, ""},
        {"a good copy first, a corrupt one after", {P[1], P[0], badcrc(P[1]), P[2], P[3]}, true, ""},
        {"two corrupt copies", {badcrc(P[1]), P[0], badcrc(P[1]), P[2], P[3]}, true, "CRC failed in part 2"},
        {"no =yend", {P[0], noend(P[1]), P[2], P[3]}, true, "no =yend in part 2"},
        {"no pcrc32 but the file's CRC", {P[0], nocrc(P[1]), P[2], P[3]}, true, ""},
        {"no CRC at all", {P[0], nocrc(P[1]), P[2], P[3]}, false, "no CRC in part 2"},
        {"end=0", {P[0], endzero(P[1]), P[2], P[3]}, true, "wrong length in part 2"},
        {"a part short of its range", {P[0], shorter(P[1]), P[2], P[3]}, true, "missing bytes 5191-5200, wrong length in part 2"},
        {"a part longer than its range", {P[0], longer(P[1]), P[2], P[3]}, true, "wrong length in part 2"},
        {"=yend size differs", {P[0], wrongsize(P[1]), P[2], P[3]}, true, "wrong length in part 2"},
        {"nothing at all", {}, true, "missing bytes 1-10000"},
        {"an empty part after the last byte, and one in between", {P[0], P[1], P[2], P[3],
                                                                    Post{5, 10001, 10000, {}, 0, true, 0},
                                                                    Post{6, 2601, 2600, {}, 0, true, 0}},
         true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MemorySink sink(f.data.size());
        const Verdict v = assemble(f, row.posts, sink, row.withcrc32);
        EXPECT_EQ(describe(v), row.verdict);
        EXPECT_EQ(v.verified, row.verdict.empty());
        // The output's evidence proves it exactly when the verdict does, and
        // its items together say what the verdict says.
        const EvidenceList ev = evidenceof(v, row.withcrc32);
        EXPECT_EQ(evidence::proves(ev), v.verified);
        EXPECT_EQ(evidence::anywrong(ev), !v.verified);
        EXPECT_EQ(evidence::find(ev, Evidence::Kind::wholecrc) != nullptr, row.withcrc32);
        auto pieces = [](const std::string& s) {
            std::vector<std::string> p;
            for (std::size_t at = 0; at < s.size();) {
                const std::size_t comma = std::min(s.find(", ", at), s.size());
                p.push_back(s.substr(at, comma - at));
                at = comma + 2;
            }
            std::sort(p.begin(), p.end());
            return p;
        };
        std::string words;
        for (const Evidence& e : ev)
            if (e.wrong()) words += (words.empty() ? "" : ", ") + e.words;
        EXPECT_EQ(pieces(words), pieces(row.verdict));
        EXPECT_EQ(evidence::find(ev, Evidence::Kind::size)->ranges.empty(), v.missing.empty());
        if (row.verdict.empty()) {
            EXPECT_EQ(sink.bytes, f.data);
        }
    }
}

TEST(YencAssembly, AVerifiedCopyIsWrittenOnceAndNeverOverwritten) {
    std::mt19937 rng(8);
    const File f = posting(rng, 6000, 2000);
    Post bad = f.parts[1];
    bad.data[0] ^= 0xff;
    // Another poster's part overlapping two verified ones, corrupt: what it
    // wrote past them, part 3 writes again, so nothing of it stays and the
    // file is proven by the others (its article is kept: it is not used).
    Post across{9, 1501, 4500, Bytes(3000, 0xee), 0, true, 3000};
    MemorySink sink(f.data.size());
    const Verdict v = assemble(f, {f.parts[0], f.parts[1], bad, across, f.parts[2]}, sink);
    EXPECT_EQ(sink.bytes, f.data);
    for (std::size_t k = 0; k < f.data.size(); ++k)
        if (k < 1500 || k >= 4500) {
            ASSERT_EQ(sink.writes[k], 1) << k;
        }
    EXPECT_EQ(describe(v), "");
    // Without part 3 after it, its bytes stand: the file is not proven.
    MemorySink sink2(f.data.size());
    EXPECT_EQ(describe(assemble(f, {f.parts[0], f.parts[1], bad, across}, sink2)), "missing bytes 4501-6000, CRC failed in part 9");
}

TEST(YencAssembly, APartInTwoPiecesAndHolesAsZeros) {
    std::mt19937 rng(10);
    const File f = posting(rng, 5000, 2500);
    MemorySink sink(f.data.size());
    // Part 2 alone, its bytes in pieces of odd sizes.
    const Verdict v = assemble(f, {f.parts[1]}, sink, true, 777);
    EXPECT_EQ(describe(v), "missing bytes 1-2500");
    EXPECT_TRUE(std::equal(f.data.begin() + 2500, f.data.end(), sink.bytes.begin() + 2500));
    // The sink starts out as zeros, so this shows that the hole was left alone.
    EXPECT_EQ(std::count(sink.bytes.begin(), sink.bytes.begin() + 2500, 0), 2500);
}

TEST(YencAssembly, AFailedWriteIsTold) {
    std::mt19937 rng(12);
    const File f = posting(rng, 300, 300);
    MemorySink sink(f.data.size());
    sink.fail = true;
    // The failed write is all that is told, with no missing bytes or CRC beside it.
    EXPECT_EQ(describe(assemble(f, f.parts, sink)), "write failed");
}

TEST(YencAssembly, ASinglePartPostAndAnEmptyFile) {
    std::mt19937 rng(13);
    File f = posting(rng, 700, 700);
    f.parts[0].number = 0;
    f.parts[0].pcrc32.reset();  // its =yend has crc32 only
    MemorySink sink(f.data.size());
    EXPECT_TRUE(assemble(f, f.parts, sink).verified);
    EXPECT_EQ(describe(assemble(f, f.parts, sink, false)), "no CRC");
    f.parts[0].data[3] ^= 4;
    EXPECT_EQ(describe(assemble(f, f.parts, sink)), "CRC failed");

    const File empty{{}, {{0, 1, 0, {}, std::nullopt, true, 0}}};
    Assembly a(0);
    const std::size_t k = a.startpart(0, {0, 0, Fault::none});
    EndLine e;
    e.size = 0;
    e.crc32 = 0;
    MemorySink none(0);
    a.endpart(k, e, none);
    EXPECT_TRUE(a.verdict().verified) << describe(a.verdict());
}

// Copies of parts that overlap what verified parts wrote: a range is proven
// only by the bytes written there, so a copy is compared with every
// verified part it covers, by the CRC of its own bytes over that range.
TEST(YencAssembly, CopiesAreComparedWithWhatWasWritten) {
    std::mt19937 rng(21);
    const File f = posting(rng, 6000, 2000);
    const File other = posting(rng, 6000, 2000);   // another file of the same name and size
    const File resized = posting(rng, 6000, 2500);  // and one posted in other part sizes
    // Part 2 claiming 2001-6000 with other bytes past 4000, its own CRC right.
    Post wide{2, 2001, 6000, Bytes(f.data.begin() + 2000, f.data.end()), 0, true, 4000};
    for (std::size_t k = 2000; k < 4000; ++k) wide.data[k] ^= 0x5a;
    wide.pcrc32 = crc32(0, wide.data.data(), wide.data.size());
    // The same file again in parts of 3000 bytes, each of which overlaps a
    // 2000-byte part it does not cover.
    const File again{f.data, {}};
    File f3 = posting(rng, 6000, 3000);
    f3.data = f.data;
    for (Post& p : f3.parts) {
        p.data.assign(f.data.begin() + static_cast<std::ptrdiff_t>(p.begin - 1), f.data.begin() + static_cast<std::ptrdiff_t>(p.end));
        p.pcrc32 = crc32(0, p.data.data(), p.data.size());
    }
    auto badcrc = [](Post p) { p.data[7] ^= 1; return p; };
    const auto& P = f.parts;
    const auto& O = other.parts;
    struct Row {
        const char* name;
        std::vector<Post> posts;
        bool withcrc32;
        std::string verdict;     // "" for verified
        std::vector<bool> used;  // of each post, in order
    };
    const std::vector<Row> rows = {
        {"an exact copy of every part is compared and used", {P[0], P[1], P[2], P[0], P[1], P[2]}, false, "",
         {true, true, true, true, true, true}},
        {"a failed copy after a verified one is left unused", {P[0], P[1], badcrc(P[1]), P[2]}, true, "",
         {true, true, false, true}},
        {"a failed copy before a verified one is written over", {P[0], badcrc(P[1]), P[1], P[2]}, true, "",
         {true, false, true, true}},
        {"another file of this name and size, the first without crc32", {P[0], P[1], P[2], O[0], O[1], O[2]}, false,
         "another file of this name in parts 1, 2, 3", {true, true, true, false, false, false}},
        {"the other file's parts in between", {P[0], O[0], P[1], O[1], P[2], O[2]}, false,
         "another file of this name in parts 1, 2, 3", {true, false, true, false, true, false}},
        {"the other file in other part sizes, with crc32", {P[0], P[1], P[2], resized.parts[0], resized.parts[1], resized.parts[2]},
         true, "overlapping parts differ in part 1, overlap not compared in parts 2, 3", {true, true, true, false, false, false}},
        {"a wide part with other bytes, written first", {P[0], wide, P[2]}, true,
         "overlap not compared in part 3", {true, true, false}},
        {"a wide part with other bytes, after the part it covers", {P[0], P[2], wide}, true,
         "overlapping parts differ in part 2", {true, true, false}},
        {"the same bytes in other part sizes cannot be compared", {P[0], P[1], P[2], f3.parts[0], f3.parts[1]}, true,
         "overlap not compared in parts 1, 2", {true, true, true, false, false}},
        {"the same bytes in larger parts that cover the others", {P[0], P[2], Post{7, 1, 6000, f.data, crc32(0, f.data.data(), f.data.size()), true, 6000}},
         true, "", {true, true, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MemorySink sink(f.data.size());
        Assembly a(f.data.size());
        for (const Post& p : row.posts) {
            Placement where{p.begin - 1, std::optional<std::uint64_t>(p.end - p.begin + 1), Fault::none};
            const std::size_t k = a.startpart(p.number, where);
            for (std::size_t at = 0; at < p.data.size(); at += 333)
                a.add(k, p.data.data() + at, std::min<std::size_t>(333, p.data.size() - at), sink);
            EndLine end;
            end.size = p.data.size();
            end.pcrc32 = p.pcrc32;
            if (row.withcrc32 && &p == &row.posts.back()) end.crc32 = crc32(0, f.data.data(), f.data.size());
            a.endpart(k, end, sink);
        }
        const Verdict v = a.verdict();
        EXPECT_EQ(describe(v), row.verdict);
        EXPECT_EQ(v.verified, row.verdict.empty());
        for (std::size_t k = 0; k < row.used.size(); ++k) EXPECT_EQ(a.used(k), row.used[k]) << "post " << k;
        // What verified parts wrote first is never written over.
        if (row.posts.front().pcrc32 == P[0].pcrc32) {
            EXPECT_TRUE(std::equal(f.data.begin(), f.data.begin() + 2000, sink.bytes.begin()));
        }
        if (v.verified) {
            EXPECT_EQ(sink.bytes, f.data);
        }
    }
}

// A copy that meets what verified parts wrote holds its bytes to its end:
// written then when it agrees (or failed its check), handed over whole when
// it passes its own check but differs from a verified part of its range.
TEST(YencAssembly, ACopyHoldsItsBytesUntilItsEnd) {
    std::mt19937 rng(23);
    const File f = posting(rng, 6000, 2000);
    const File other = posting(rng, 6000, 2000);
    auto feed = [](Assembly& a, const Post& p, MemorySink& sink) {
        const std::size_t k = a.startpart(p.number, {p.begin - 1, p.end - p.begin + 1, Fault::none});
        a.add(k, p.data.data(), p.data.size(), sink);
        EndLine end;
        end.pcrc32 = p.pcrc32;
        a.endpart(k, end, sink);
        return k;
    };
    MemorySink sink(6000);
    Assembly a(6000);
    feed(a, f.parts[0], sink);
    const int writes = std::accumulate(sink.writes.begin(), sink.writes.end(), 0);
    EXPECT_FALSE(a.another(feed(a, f.parts[0], sink)));  // the same bytes: nothing written again
    EXPECT_EQ(std::accumulate(sink.writes.begin(), sink.writes.end(), 0), writes);
    const std::size_t k = feed(a, other.parts[0], sink);
    EXPECT_TRUE(a.another(k));
    EXPECT_EQ(a.moveout(k), other.parts[0].data);
    EXPECT_EQ(a.parts()[k].check, PartCheck::moved);
    EXPECT_FALSE(a.used(k));
    feed(a, f.parts[1], sink);
    feed(a, f.parts[2], sink);
    EXPECT_EQ(describe(a.verdict()), "");
    EXPECT_EQ(sink.bytes, f.data);
}

// No output is made longer than its bytes written and a bounded hole: a
// part further out is not written.
TEST(YencAssembly, APartFarPastTheBytesWrittenIsNotWritten) {
    const std::uint64_t size = std::uint64_t{1} << 40;
    Assembly a(size);
    MemorySink sink(0);
    const std::size_t k = a.startpart(2, {size - 1000, 1000, Fault::none});
    EXPECT_FALSE(a.wanted(k));
    EXPECT_FALSE(a.used(k));
    EXPECT_EQ(a.parts()[k].check, PartCheck::beyond);
    EXPECT_EQ(describe(a.verdict()), "missing bytes 1-1099511627776, far past the bytes written in part 2");
    // Within the hole it is written.
    Assembly b(size);
    EXPECT_EQ(b.parts().size(), 0u);
    EXPECT_TRUE(b.wanted(b.startpart(1, {kHole - 1, 1000, Fault::none})));
    EXPECT_GE(b.reach(), kHole);
}

// Parts joined by their posting (their name= and size= differ): the file
// is as long as their ranges reach, and the whole file's CRC alone proves
// it; without one the evidence leaves that item open, for a check of the
// whole output from another source to settle.
TEST(YencAssembly, PartsJoinedByTheirPostingNeedTheFileCrc) {
    std::mt19937 rng(33);
    const File f = posting(rng, 10000, 2600);
    for (const bool withcrc32 : {true, false}) {
        SCOPED_TRACE(withcrc32 ? "crc32 given" : "no crc32");
        // The first part's size= says 777; each part that joins gives the
        // end of the ranges so far.
        Assembly a(777);
        MemorySink sink(f.data.size());
        for (const Post& p : f.parts) {
            a.joinbyposting(p.end);
            const std::size_t k = a.startpart(p.number, {p.begin - 1, p.end - p.begin + 1, Fault::none});
            a.add(k, p.data.data(), p.data.size(), sink);
            EndLine end;
            end.size = p.endsize;
            end.part = p.number;
            end.pcrc32 = p.pcrc32;
            if (withcrc32 && &p == &f.parts.back()) end.crc32 = crc32(0, f.data.data(), f.data.size());
            a.endpart(k, end, sink);
        }
        EXPECT_EQ(a.size(), f.data.size());
        EXPECT_EQ(sink.bytes, f.data);
        const Verdict v = a.verdict();
        EvidenceList list = evidenceof(v, a.hascrc32());
        EXPECT_EQ(v.verified, withcrc32) << describe(v);
        EXPECT_EQ(evidence::proves(list), withcrc32);
        EXPECT_FALSE(evidence::anywrong(list));
        if (withcrc32) continue;
        EXPECT_EQ(describe(v), "parts joined by their posting, no file CRC");
        const Evidence* whole = evidence::find(list, Evidence::Kind::wholecrc);
        ASSERT_NE(whole, nullptr);
        EXPECT_EQ(whole->finding, Evidence::Finding::unproven);
        // A decisive check of the whole output that holds proves it.
        Evidence par2;
        par2.kind = Evidence::Kind::par2;
        par2.finding = Evidence::Finding::holds;
        par2.decisive = true;
        list.push_back(par2);
        EXPECT_TRUE(evidence::proves(list));
    }
    // A part that would fail its own CRC is told as such, joined or not.
    Assembly a(777);
    MemorySink sink(f.data.size());
    for (const Post& p : f.parts) {
        a.joinbyposting(p.end);
        const std::size_t k = a.startpart(p.number, {p.begin - 1, p.end - p.begin + 1, Fault::none});
        Bytes data = p.data;
        if (p.number == 2) data[5] ^= 1;
        a.add(k, data.data(), data.size(), sink);
        EndLine end;
        end.pcrc32 = p.pcrc32;
        end.part = p.number;
        if (&p == &f.parts.back()) end.crc32 = crc32(0, f.data.data(), f.data.size());
        a.endpart(k, end, sink);
    }
    EXPECT_EQ(describe(a.verdict()), "CRC failed in part 2");
}

}  // namespace
}  // namespace zorv::yenc
