// The line encodings over their alphabet tables: the uu table gives what
// the uu loop's own routines give, line for line, so that a rule written
// over the table holds for uu and xx alike; xx lines as uuenview -x writes
// them decode to their text; and the first data-shaped line after a begin
// line tells xx from uu.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "decode/decode.hpp"
#include "decode/encodings.hpp"
#include "decode/uu/uu.hpp"
#include "decode/xx/kernel.hpp"
#include "decode/xx/xx.hpp"
#include "printing.hpp"


namespace zorv {
namespace {

TEST(Alphabets, TheUuTableIsTheUuLoop) {
    std::mt19937 rng(61);
    for (int round = 0; round < 200000; ++round) {
        // Lines near the data lengths, of the uu alphabet, with any code now and then.
        const int length = static_cast<int>(rng() % 4 ? 55 + rng() % 10 : rng() % 70);
        std::string line(static_cast<std::size_t>(length), ' ');
        for (char& c : line) c = static_cast<char>(rng() % 8 ? 32 + rng() % 65 : rng());
        if (length > 0 && rng() % 2) line[0] = static_cast<char>("M`! #L\x80"[rng() % 7]);
        // As the reader leaves it: the line feed after the line.
        const std::string buf = line + "\n";
        const lines::Classified c = lines::classify(lines::uu(), line.data(), length);
        const LineShape shape = lineclass(buf.data(), length);
        ASSERT_EQ(static_cast<int>(c.cls), static_cast<int>(shape.cls)) << test::legible(line);
        ASSERT_EQ(c.char_length, shape.char_length) << test::legible(line);
        ASSERT_EQ(lines::shortline(lines::uu(), line.data(), length), heldshort(buf.data(), length))
            << test::legible(line);
        unsigned char a[64] = {}, b[64] = {};
        const int n = std::min(length, 60);
        const Decoded x = uudecode(line.data(), n - (n % 4 ? 1 : 0), a);
        const lines::Decoded y = lines::decodegroups(lines::uu(), line.data(), n - (n % 4 ? 1 : 0), b);
        ASSERT_EQ(x.chars, y.chars);
        ASSERT_EQ(x.bytes, y.bytes);
        ASSERT_EQ(std::memcmp(a, b, sizeof a), 0);
    }
}

std::string decodelines(const lines::Alphabet& a, std::initializer_list<const char*> ls) {
    std::string out;
    for (const char* l : ls) {
        unsigned char buf[48];
        const int n = xx::decodeline(a, l, static_cast<int>(std::strlen(l)), buf);
        if (n < 0) return out + "<no data line: " + l + ">";
        out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
    }
    return out;
}

TEST(XxLines, AsUuenviewWritesThem) {
    // uuenview -x of a text line, of "Hi!\n" and of an empty file.
    EXPECT_EQ(decodelines(lines::xx(), {"hJ4VZ653pOKBf647mPrRi64NjS0-eRKpkQm-jRaJm65FcNG-gMLdt64FjNngU",
                                        "NA12mAnEpBXQsCG-VPaEUMKlg65FcMLEi0U++", "+"}),
              "The quick brown fox jumps over the lazy dog; 0123456789 and all that.\n");
    EXPECT_EQ(decodelines(lines::xx(), {"2G4YV0U++", "+"}), "Hi!\n");
    EXPECT_EQ(decodelines(lines::xx(), {"+"}), "");
    // Unpadded, and one short.
    EXPECT_EQ(decodelines(lines::xx(), {"2G4YV0U"}), "Hi!\n");
    EXPECT_EQ(decodelines(lines::xx(), {"2G4YV0"}), "<no data line: 2G4YV0>");
    // The same line in the uu alphabet.
    EXPECT_EQ(decodelines(lines::uu(), {"$2&DA\"@``"}), "Hi!\n");
}

struct Shown {
    std::string line;
    xx::Encoding enc;
};
void PrintTo(const Shown& s, std::ostream* os) {
    *os << test::legible(s.line) << " -> "
        << (s.enc == xx::Encoding::xx ? "xx" : s.enc == xx::Encoding::uu ? "uu" : "undecided");
}
class Decision : public ::testing::TestWithParam<Shown> {};

TEST_P(Decision, FromTheFirstDataShapedLine) {
    const Shown& s = GetParam();
    EXPECT_EQ(xx::lineencoding(s.line.data(), static_cast<int>(s.line.size())), s.enc);
}

const std::string kXxFull = "hJ4VZ653pOKBf647mPrRi64NjS0-eRKpkQm-jRaJm65FcNG-gMLdt64FjNngU";
INSTANTIATE_TEST_SUITE_P(
    Lines, Decision,
    ::testing::Values(
        Shown{kXxFull, xx::Encoding::xx}, Shown{kXxFull + "U", xx::Encoding::xx},
        Shown{"NA12mAnEpBXQsCG-VPaEUMKlg65FcMLEi0U++", xx::Encoding::xx}, Shown{"2G4YV0U++", xx::Encoding::xx},
        // A uu full line, whatever its characters, and a uu short line.
        Shown{"M" + std::string(60, 'h'), xx::Encoding::uu}, Shown{"M" + std::string(61, 'A'), xx::Encoding::uu},
        Shown{"$2&DA\"@``", xx::Encoding::uu}, Shown{"#86)C", xx::Encoding::uu},
        // An "h" line with a character outside the xx alphabet, or of the
        // wrong length; text; terminators; an empty line.
        Shown{"h" + std::string(59, 'A') + "!", xx::Encoding::undecided},
        Shown{"h" + std::string(59, 'A'), xx::Encoding::undecided},
        Shown{"here is the file, in xx:", xx::Encoding::undecided}, Shown{"+", xx::Encoding::undecided},
        Shown{"`", xx::Encoding::undecided}, Shown{"", xx::Encoding::undecided},
        Shown{"end", xx::Encoding::undecided}));

// The vector full-line kernel against the plain one, on every instruction
// set the machine has: lines of the alphabet, and lines with any code in
// any place.
TEST(XxKernel, VectorAsPlain) {
    for (const kernels::XxKernel& kernel : kernels::xxkernels()) {
        SCOPED_TRACE(std::string(kernel.target));
        const std::string alphabet = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        std::mt19937 rng(45);
        for (int round = 0; round < 30000; ++round) {
            char in[60];
            for (char& c : in) c = alphabet[rng() % 64];
            if (round % 2) in[rng() % 60] = static_cast<char>(round < 512 ? round / 2 : rng());
            unsigned char a[48], b[48];
            std::memset(a, 0xa5, sizeof a);
            std::memset(b, 0xa5, sizeof b);
            ASSERT_EQ(xx::fullplain(in, a), kernel.full(in, b)) << test::legible(std::string(in, 60));
            ASSERT_EQ(std::memcmp(a, b, 45), 0) << test::legible(std::string(in, 60));
            ASSERT_EQ(b[45], 0xa5);
        }
    }
}

}  // namespace
}  // namespace zorv
