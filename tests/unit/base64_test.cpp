// The base64 body decoder: what each kind of body gives and the verdict on
// it; the vector kernel against the plain one on every instruction set the
// machine has; and encoded files of every size and line shape come back
// whole, fed in pieces of any size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "decode/base64/base64.hpp"
#include "printing.hpp"


namespace zorv {
namespace {

struct Body {
    std::string text;
    std::string bytes;
    std::size_t stray = 0, badpadding = 0;
    bool afterpadding = false, unpadded = false;
};
void PrintTo(const Body& b, std::ostream* os) { *os << test::legible(b.text); }

std::string decodeall(const std::string& text, const kernels::Base64Kernel& kernel, base64::Verdict* verdict,
                      std::size_t piece = 0) {
    base64::Decoder dec(kernel);
    std::vector<unsigned char> out(base64::outroom(text.size()) + base64::kSlack);
    std::size_t n = 0, at = 0;
    while (at < text.size()) {
        const std::size_t len = piece ? std::min(piece, text.size() - at) : text.size() - at;
        n += dec.feed(text.data() + at, len, out.data() + n);
        at += len;
    }
    n += dec.finish(out.data() + n);
    *verdict = dec.verdict();
    return std::string(out.begin(), out.begin() + static_cast<long>(n));
}

// Every kernel's entry points, named: each instruction set's kernel and,
// where it has one, the one classifying by ranges.
std::vector<std::pair<std::string, kernels::Base64Kernel>> everykernel() {
    std::vector<std::pair<std::string, kernels::Base64Kernel>> all;
    for (const kernels::Base64Kernel& kernel : kernels::base64kernels()) {
        all.emplace_back(std::string(kernel.target), kernel);
        if (kernel.ranges != kernel.decode)
            all.emplace_back(std::string(kernel.target) + " ranges",
                             kernels::Base64Kernel{kernel.target, kernel.ranges, kernel.ranges});
    }
    return all;
}

class Bodies : public ::testing::TestWithParam<Body> {};

TEST_P(Bodies, GiveTheirBytesAndVerdict) {
    const Body& b = GetParam();
    for (const auto& [name, kernel] : everykernel()) {
        base64::Verdict v;
        EXPECT_EQ(decodeall(b.text, kernel, &v), b.bytes) << name;
        EXPECT_EQ(v.stray, b.stray);
        EXPECT_EQ(v.badpadding, b.badpadding);
        EXPECT_EQ(v.afterpadding, b.afterpadding);
        EXPECT_EQ(v.unpadded, b.unpadded);
        EXPECT_EQ(v.whole(), !b.stray && !b.badpadding && !b.afterpadding && !b.unpadded);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Base64, Bodies,
    ::testing::Values(
        Body{"TWFu", "Man"}, Body{"TWE=", "Ma"}, Body{"TQ==", "M"}, Body{"", ""},
        Body{"TWFu\r\nTWFu\nTQ==\r\n", "ManManM"},
        // Blanks and tabs that a transport put in are no damage.
        Body{"TW Fu\tTQ== \n", "ManM"},
        Body{"+/+/", "\xfb\xff\xbf"},
        // Characters outside the alphabet are counted and passed over.
        Body{"TW!Fu.TQ==", "ManM", 2}, Body{"TWFu\x1a", "Man", 1}, Body{"TWFu\xc3\xa9", "Man", 2},
        // Padding where no group ends, or cut short, or missing.
        Body{"T===", "", 0, 3, false, true}, Body{"TQ=", "M", 0, 1}, Body{"TQ=Q", "M", 0, 1, false, true},
        Body{"TWFuTQ", "ManM", 0, 0, false, true}, Body{"TWFuT", "Man", 0, 0, false, true},
        Body{"TWE=TWFu", "MaMan", 0, 0, true}, Body{"TWE==", "Ma", 0, 1},
        // Line ends after the padding are the body's end, nothing more.
        Body{"TWE=\r\n\r\n", "Ma"}));

// Runs a check of each kernel (the plain one too).
template <class F>
void oneverykernel(F check) {
    for (const auto& [name, kernel] : everykernel()) {
        SCOPED_TRACE(name);
        check(kernel);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(Base64Kernel, VectorAsPlainOnAnyCharacters) { oneverykernel([](const kernels::Base64Kernel& kernel) {
    std::mt19937 rng(64);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<char> in(300);
    for (int round = 0; round < 20000; ++round) {
        // Mostly the alphabet, with line ends, and now and then any code.
        for (char& c : in) {
            const unsigned r = rng() % 100;
            c = r < 90 ? alphabet[rng() % 64] : r < 97 ? "\r\n"[rng() % 2] : static_cast<char>(rng());
        }
        const std::size_t n = rng() % in.size();
        base64::Carry a, b;
        a.n = b.n = static_cast<int>(rng() % 4);
        for (int k = 0; k < a.n; ++k) a.value[k] = b.value[k] = static_cast<std::uint8_t>(rng() % 64);
        std::vector<unsigned char> plain(base64::outroom(n), 0xa5), vec(plain);
        const base64::Step x = base64::decodeplain(a, in.data(), n, plain.data());
        const base64::Step y = kernel.decode(b, in.data(), n, vec.data());
        ASSERT_EQ(x.consumed, y.consumed);
        ASSERT_EQ(x.written, y.written);
        ASSERT_EQ(a.n, b.n);
        ASSERT_EQ(std::memcmp(a.value, b.value, static_cast<std::size_t>(a.n)), 0);
        ASSERT_EQ(std::memcmp(plain.data(), vec.data(), x.written), 0);
    }
}); }

// Every byte: the vector kernel tells the alphabet, the line ends and the
// rest apart as the plain one does, wherever in a block it stands.
TEST(Base64Kernel, EveryCodeAtEveryPlace) { oneverykernel([](const kernels::Base64Kernel& kernel) {
    for (int code = 0; code < 256; ++code)
        for (int at = 0; at < 40; ++at) {
            std::string in(40, 'Q');
            in[static_cast<std::size_t>(at)] = static_cast<char>(code);
            base64::Carry a, b;
            std::vector<unsigned char> plain(base64::outroom(in.size()), 0), vec(plain);
            const base64::Step x = base64::decodeplain(a, in.data(), in.size(), plain.data());
            const base64::Step y = kernel.decode(b, in.data(), in.size(), vec.data());
            ASSERT_EQ(x.consumed, y.consumed) << code << " at " << at;
            ASSERT_EQ(x.written, y.written) << code << " at " << at;
            ASSERT_EQ(std::memcmp(plain.data(), vec.data(), x.written), 0) << code << " at " << at;
        }
}); }

std::string encode(const std::string& data, std::size_t width, const std::string& eol) {
    static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string flat;
    for (std::size_t at = 0; at < data.size(); at += 3) {
        const std::size_t n = std::min<std::size_t>(3, data.size() - at);
        unsigned bits = 0;
        for (std::size_t k = 0; k < 3; ++k)
            bits = bits << 8 | (k < n ? static_cast<unsigned char>(data[at + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k) flat += k <= n ? kAlphabet[bits >> (18 - 6 * k) & 63] : '=';
    }
    if (width == 0) return flat;
    std::string out;
    for (std::size_t at = 0; at < flat.size(); at += width) out += flat.substr(at, width) + eol;
    return out;
}

TEST(Base64Decoder, EncodedFilesComeBackWhole) { oneverykernel([](const kernels::Base64Kernel& kernel) {
    std::mt19937 rng(76);
    for (std::size_t size : {0, 1, 2, 3, 56, 57, 58, 1000, 100000}) {
        std::string data(size, '\0');
        for (char& c : data) c = static_cast<char>(rng());
        for (std::size_t width : {0, 4, 60, 64, 72, 76})
            for (const char* eol : {"\n", "\r\n"})
                for (std::size_t piece : {0, 1, 7, 77, 4096}) {
                    const std::string text = encode(data, width, eol);
                    base64::Verdict v;
                    ASSERT_EQ(decodeall(text, kernel, &v, piece), data) << size << " " << width << " " << piece;
                    ASSERT_TRUE(v.whole());
                }
    }
}); }

// Bodies in lines of whole groups (the form the vector kernels take line by
// line) and others, each kernel against the plain one from every carry:
// with any code put at every place of the first lines, and cut short at
// every length.
TEST(Base64Kernel, LinesAsPlainWithDamageAndTails) {
    std::mt19937 rng(78);
    std::string data(700, '\0');
    for (char& c : data) c = static_cast<char>(rng());
    const auto all = everykernel();
    std::size_t compared = 0;
    const auto same = [&](const std::string& in, std::size_t n, const std::string& what) {
        for (int carried = 0; carried < 4; carried += 3) {
            base64::Carry a;
            a.n = carried;
            for (int k = 0; k < carried; ++k) a.value[k] = static_cast<std::uint8_t>(17 * k + 5);
            const base64::Carry start = a;
            std::vector<unsigned char> plain(base64::outroom(n + 4), 0), vec(plain);
            const base64::Step x = base64::decodeplain(a, in.data(), n, plain.data());
            for (const auto& [name, kernel] : all) {
                base64::Carry b = start;
                std::fill(vec.begin(), vec.end(), 0);
                const base64::Step y = kernel.decode(b, in.data(), n, vec.data());
                ++compared;
                ASSERT_EQ(x.consumed, y.consumed) << name << " " << what << " carry " << carried;
                ASSERT_EQ(x.written, y.written) << name << " " << what << " carry " << carried;
                ASSERT_EQ(a.n, b.n) << name << " " << what;
                ASSERT_EQ(std::memcmp(a.value, b.value, static_cast<std::size_t>(a.n)), 0) << name << " " << what;
                ASSERT_EQ(std::memcmp(plain.data(), vec.data(), x.written), 0) << name << " " << what;
            }
        }
    };
    for (std::size_t width : {76, 64, 128, 4, 60, 72, 132, 77})
        for (const char* eol : {"\n", "\r\n"}) {
            const std::string text = encode(data, width, eol);
            const std::string shape = std::to_string(width) + (eol[1] ? " CR LF" : " LF");
            for (std::size_t n = 0; n <= text.size(); ++n) {
                same(text, n, shape + " cut at " + std::to_string(n));
                if (::testing::Test::HasFatalFailure()) return;
            }
            const std::size_t reach = std::min<std::size_t>(text.size(), 2 * (width + 2) + 3);
            for (std::size_t at = 0; at < reach; ++at)
                for (int code = 0; code < 256; code += width == 76 ? 1 : 7) {
                    std::string in = text;
                    in[at] = static_cast<char>(code);
                    same(in, in.size(), shape + " code " + std::to_string(code) + " at " + std::to_string(at));
                    if (::testing::Test::HasFatalFailure()) return;
                }
        }
    EXPECT_GT(compared, 0u);
}

// A piece that begins wherever the one before ended (inside a group, on a
// line end, between CR and LF): each kernel takes the rest from the carry
// the plain one left, as the plain one does, also when the piece holds a
// stop or ends again inside a group.
TEST(Base64Kernel, PiecesFromEveryPlaceOfTheLines) {
    std::mt19937 rng(79);
    std::string data(600, '\0');
    for (char& c : data) c = static_cast<char>(rng());
    const auto all = everykernel();
    for (std::size_t width : {76, 64, 72})
        for (const char* eol : {"\n", "\r\n"}) {
            std::string text = encode(data, width, eol);
            const std::string shape = std::to_string(width) + (eol[1] ? " CR LF" : " LF");
            for (int stop = 0; stop < 2; ++stop) {
                // The second time with a stray character in its fifth line.
                if (stop) text[4 * (width + 2) + 9] = '*';
                for (std::size_t from = 0; from < 2 * (width + 2); ++from)
                    for (std::size_t to : {text.size(), text.size() - 1, text.size() - 2, from + 200}) {
                        base64::Carry a;
                        std::vector<unsigned char> head(base64::outroom(from), 0);
                        base64::decodeplain(a, text.data(), from, head.data());
                        const base64::Carry start = a;
                        const std::size_t n = to - from;
                        std::vector<unsigned char> plain(base64::outroom(n + 4), 0), vec(plain);
                        const base64::Step x = base64::decodeplain(a, text.data() + from, n, plain.data());
                        for (const auto& [name, kernel] : all) {
                            base64::Carry b = start;
                            std::fill(vec.begin(), vec.end(), 0);
                            const base64::Step y = kernel.decode(b, text.data() + from, n, vec.data());
                            const std::string what = name + " " + shape + " from " + std::to_string(from) + " to " +
                                                     std::to_string(to) + (stop ? " with a stop" : "");
                            ASSERT_EQ(x.consumed, y.consumed) << what;
                            ASSERT_EQ(x.written, y.written) << what;
                            ASSERT_EQ(a.n, b.n) << what;
                            ASSERT_EQ(std::memcmp(a.value, b.value, static_cast<std::size_t>(a.n)), 0) << what;
                            ASSERT_EQ(std::memcmp(plain.data(), vec.data(), x.written), 0) << what;
                        }
                    }
            }
        }
}

}  // namespace
}  // namespace zorv
