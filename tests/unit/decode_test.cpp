// The line reader, the group decoder, the line classes, the 8.3 names and
// the joining of parts across input files.
#include <gtest/gtest.h>

#include <filesystem>

#include <cstring>
#include <string>
#include <vector>

#include "decode/decode.hpp"
#include "decode/encodings.hpp"
#include "decode/uu/state.hpp"
#include "decode/uu/uu.hpp"
#include "fakes.hpp"
#include "printing.hpp"
#include "uuencode.hpp"

namespace zorv {
namespace {

// ------------------------------------------------------------ the reader

struct ReadStep {
    std::string line;  // the characters of the line, its line feed not counted
    // Comes up together with a last line that has no line feed, as "two" in "one\ntwo"; when the
    // data ends in a line feed it comes with an empty line of its own.
    bool endfile;
};

// One input file and what successive readline calls must give for it. The steps need not reach the
// end of the input: the cases of 489, 490 and 491 characters stop after the line that follows the
// long one.
struct ReadCase {
    // Becomes the last part of the test's name, so GoogleTest needs it to be unique within its
    // table and made of plain letters and digits.
    const char* name;
    std::string input;
    std::vector<ReadStep> steps;
};

// Holds no state; it only carries the parameter. The instance prefix puts the table's tests in the
// suite Table/Reader, apart from the plain TEST(Reader, ...) tests below, which do not use this
// class.
class Reader : public ::testing::TestWithParam<ReadCase> {};

// GoogleTest finds this overload through the namespace of ReadCase and calls it to print the
// parameter when a case fails; without it the struct would be shown as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << "input " << test::legible(c.input) << " -> lines";
    for (const auto& s : c.steps) *os << " " << test::legible(s.line) << (s.endfile ? " (end)" : "");
}

TEST_P(Reader, LinesLengthsAndTheEnd) {
    const auto& c = GetParam();
    test::TestRun t;
    t.scratch.put("in", c.input);
    t.run.dec.ifp = t.run.dir.open_text("in");
    // An assertion that stops the test, since every readline below reads from this stream.
    ASSERT_TRUE(t.run.dec.ifp);
    std::string before;
    for (std::size_t k = 0; k < c.steps.size(); ++k) {
        SCOPED_TRACE("call " + std::to_string(k + 1));
        const auto& s = c.steps[k];
        readline(t.run.dec);
        // Stops the case on a wrong length, because the comparisons below take that many
        // characters from the buffer and would only add noise.
        ASSERT_EQ(t.run.dec.length, static_cast<int>(s.line.size()));
        EXPECT_EQ(t.run.dec.endfile, s.endfile);
        EXPECT_EQ(std::string(t.run.dec.inline_.get(), s.line.size()), s.line);
        // A line that is not the last has a line feed stored right behind it, whatever ended it in
        // the input: a carriage return, or a cut after 490 characters, must give the same '\n' at
        // inline_[length].
        if (!s.endfile) {
            EXPECT_EQ(t.run.dec.inline_[t.run.dec.length], '\n');
        }
        // The empty call at the end leaves the previous line in place.
        if (s.endfile && s.line.empty() && !before.empty()) {
            EXPECT_EQ(std::string(t.run.dec.inline_.get(), before.size()), before);
        }
        // After an empty call this is empty too, so a second call at the end does not compare the
        // buffer again. With "one\n" the second call checks that "one" is still there and the
        // third checks only the length and the flag.
        before = s.line;
    }
}

// A full data line: 'M' is 77, and 77 - 32 = 45 bytes, which take 15 groups of four characters, so
// 61 characters with the length character.
const std::string kFull = "M" + std::string(60, 'A');

// Two modes are covered. With a line feed near the start, carriage returns are dropped wherever
// they stand, so "a\rb\r\r\n" gives "ab"; with none, each carriage return ends a line, so
// "two\r\rend" has an empty line in the middle. In both modes Ctrl-Z ends the data in mid-line,
// and the characters before it still come out as the last line.
INSTANTIATE_TEST_SUITE_P(
    Table, Reader,
    ::testing::Values(
        ReadCase{"LastLineWithoutLineFeed", "one\ntwo", {{"one", false}, {"two", true}}},
        ReadCase{"EndsWithLineFeed", "one\n", {{"one", false}, {"", true}, {"", true}}},
        ReadCase{"EmptyFile", "", {{"", true}}},
        ReadCase{"EmptyLines", "\n\nx\n", {{"", false}, {"", false}, {"x", false}, {"", true}}},
        ReadCase{"CarriageReturnsDropped", kFull + "\r\n" + "a\rb\r\r\n", {{kFull, false}, {"ab", false}, {"", true}}},
        // No line feed in the first 64 KiB, and carriage returns: they end the lines.
        ReadCase{"CarriageReturnLines", kFull + "\r" + "two\r\rend\rlast",
                 {{kFull, false}, {"two", false}, {"", false}, {"end", false}, {"last", true}}},
        ReadCase{"CarriageReturnLinesCtrlZ", "one\rtw\x1ao\r", {{"one", false}, {"tw", true}, {"", true}}},
        ReadCase{"CtrlZEndsTheData", "one\ntw\x1ao\nthree\n", {{"one", false}, {"tw", true}, {"", true}}},
        ReadCase{"CtrlZRightAfterALineFeed", "one\n\x1a" "two\n", {{"one", false}, {"", true}}},
        ReadCase{"Line489Whole", std::string(489, 'h') + "\nx\n", {{std::string(489, 'h'), false}, {"x", false}}},
        ReadCase{"Line490Whole", std::string(490, 'h') + "\nx\n", {{std::string(490, 'h'), false}, {"x", false}}},
        // A long line keeps its first 490 characters; the next line is read
        // as usual, so a long header cannot end the file.
        ReadCase{"LongLineCut", std::string(491, 'a') + "\nx\n", {{std::string(490, 'a'), false}, {"x", false}}},
        ReadCase{"VeryLongLineCut", std::string(300, 'a') + std::string(9000, 'b') + "\r\n" + kFull + "\n",
                 {{std::string(300, 'a') + std::string(190, 'b'), false}, {kFull, false}, {"", true}}},
        ReadCase{"LongLastLineWithoutLineFeed", std::string(700, 'c'), {{std::string(490, 'c'), false}, {"", true}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Reader, LinesAcrossTheStreamBuffer) {
    // Lines that straddle the stream's buffer boundary, with carriage
    // returns, come out whole.
    std::string input;
    // Kept beside the input as the expected result, without line ends.
    std::vector<std::string> lines;
    for (int k = 0; input.size() < 600 * 1024; ++k) {
        // Lengths run from 0 to 96 and the line ends repeat every three lines. As 97 and 3 have no
        // common factor, each length meets both kinds of line end, and the lines drift across the
        // block boundaries instead of falling at the same place.
        lines.push_back(std::string(static_cast<std::size_t>(k % 97), static_cast<char>('a' + k % 26)));
        input += lines.back() + (k % 3 == 0 ? "\r\n" : "\n");
    }
    test::TestRun t;
    t.scratch.put("in", input);
    t.run.dec.ifp = t.run.dir.open_text("in");
    for (const auto& l : lines) {
        readline(t.run.dec);
        ASSERT_FALSE(t.run.dec.endfile);
        ASSERT_EQ(std::string(t.run.dec.inline_.get(), static_cast<std::size_t>(t.run.dec.length)), l);
    }
    // The input ends in a line feed, so the end shows only in one more call, with an empty line.
    readline(t.run.dec);
    EXPECT_TRUE(t.run.dec.endfile);
    EXPECT_EQ(t.run.dec.length, 0);
}

TEST(Reader, CarriageReturnLinesAcrossTheStreamBuffer) {
    // A file of carriage-return lines (none in its first 64 KiB ends in a
    // line feed), then CR LF lines: each CR LF is one line end, also where
    // the reader's 64 KiB blocks fall between its two characters.
    std::string input;
    std::vector<std::string> lines;
    // Adds a line to the input and to the expected list together, so the two cannot drift apart.
    // The letter is taken from the number of lines before this one, which makes neighbouring lines
    // differ.
    const auto add = [&](std::size_t n, const char* end) {
        lines.push_back(std::string(n, static_cast<char>('a' + lines.size() % 26)));
        input += lines.back() + end;
    };
    while (input.size() < 70 * 1024) add(lines.size() % 50, "\r");
    // The filling stops with 9 to 40 bytes left before the boundary, since each added line takes
    // 32. The subtraction below therefore gives 8 to 39 characters and cannot wrap below zero. The
    // carriage return then lands at offset boundary - 1 and its line feed at offset boundary.
    for (const std::size_t boundary : {128 * 1024, 192 * 1024}) {
        while (input.size() + 40 < boundary) add(30, "\r\n");
        add(boundary - 1 - input.size(), "\r\n");  // its CR the block's last byte
    }
    // A line after the last boundary: if the line feed there were taken as a line end of its own,
    // an empty line would turn up before this one and the comparison would fail.
    add(10, "\r\n");
    test::TestRun t;
    t.scratch.put("in", input);
    t.run.dec.ifp = t.run.dir.open_text("in");
    for (const auto& l : lines) {
        readline(t.run.dec);
        ASSERT_FALSE(t.run.dec.endfile);
        ASSERT_EQ(std::string(t.run.dec.inline_.get(), static_cast<std::size_t>(t.run.dec.length)), l);
    }
    readline(t.run.dec);
    EXPECT_TRUE(t.run.dec.endfile);
    EXPECT_EQ(t.run.dec.length, 0);
}

// ------------------------------------------------------------ the decoder

struct DecodeCase {
    const char* name;
    std::string line;
    // Four for each whole group plus the number of bytes in the tail. So 60 means 15 groups and 45
    // bytes, while 6 means one group and a tail of two, 3 + 2 = 5 bytes.
    int char_length;
    std::string bytes;
    // The reading position after the call, starting from 1. A group moves it by four and a tail by
    // one more than its bytes: for a length of 6 it is 1 + 4 + 3 = 8. A length of zero or less
    // leaves it at 1.
    int count_after;
};

class Decoder : public ::testing::TestWithParam<DecodeCase> {};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << "line " << test::legible(c.line) << " length " << c.char_length << " -> " << test::legible(c.bytes)
        << ", count " << c.count_after;
}

TEST_P(Decoder, GroupsAndTails) {
    const auto& c = GetParam();
    test::TestRun t;
    zorv::Run& r = t.run;
    std::memcpy(r.dec.inline_.get(), c.line.data(), c.line.size());
    // The line is copied without a terminating zero, so the line feed is put behind it here, as
    // readline leaves it.
    r.dec.inline_[c.line.size()] = '\n';
    // Bytes are appended behind those already waiting.
    std::memcpy(r.dec.outline.get(), "xyz", 3);
    r.dec.pos = 3;
    // Position 0 holds the length character, which is not data; decoding begins with the character
    // after it.
    r.dec.count = 1;
    r.dec.char_length = c.char_length;
    decode(r.dec);
    // Built from pos rather than from a terminating zero, since decoded bytes may be zero. This
    // checks the new pos as well as the bytes, and that the three waiting bytes were not
    // overwritten.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.dec.outline.get()), static_cast<std::size_t>(r.dec.pos)),
              "xyz" + c.bytes);
    EXPECT_EQ(r.dec.count, c.count_after);
}

// Each character gives six bits, its code less 32, modulo 64. In "86)C" these are 24, 22, 9 and
// 35, which pack into 97, 98 and 99, "abc". Blank and backquote both give 0, and codes outside the
// usual range wrap: 0xff gives 223, which leaves 31.
INSTANTIATE_TEST_SUITE_P(
    Table, Decoder,
    ::testing::Values(
        // Three bytes held as a short line: no whole group and a tail of
        // three, which reads all four characters.
        DecodeCase{"ShortLineOfThree", "#86)C", 3, "abc", 5},
        DecodeCase{"FullLine", "M5&AE(\'%U:6-K(&)R;W=N(&9O>\"!J=6UP<R!O=F5R(\'1H92!L87IY(&1O9R$A", 60,
                   "The quick brown fox jumps over the lazy dog!!", 61},
        DecodeCase{"TailOfOneReadsTwo", "!80", 1, "a", 3},
        DecodeCase{"TailOfTwoReadsThree", "\"86(", 2, "ab", 4},
        DecodeCase{"GroupThenTail", "%86)C9&4", 6, "abcde", 8},
        DecodeCase{"ZeroAppendsNothing", "#86)C", 0, "", 1},
        DecodeCase{"NegativeAppendsNothing", "\n", -41, "", 1},
        DecodeCase{"BlankAndBackquoteAreZero", "$` `a", 4, std::string("\0\0\1", 3), 5},
        DecodeCase{"AnyCodeGivesAValue", "$\x7f\xff~a", 4, "}\xf7\x81", 5}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ line classes

struct ClassCase {
    const char* name;
    std::string line;
    // Only this member of lineclass's result is compared.
    LineClass cls;
};

class Classes : public ::testing::TestWithParam<ClassCase> {};

void PrintTo(const ClassCase& c, std::ostream* os) {
    const char* cls = c.cls == LineClass::full         ? "full"
                      : c.cls == LineClass::fullextra  ? "full with one extra"
                      : c.cls == LineClass::terminator ? "terminator"
                                                       : "other";
    *os << "line " << test::legible(c.line) << " -> " << cls;
}

TEST_P(Classes, OfALine) {
    const auto& c = GetParam();
    // The length passed below leaves this line feed out, as dec.length does for a line that was
    // read.
    const std::string line = c.line + "\n";  // the line feed stands after the line
    EXPECT_EQ(lineclass(line.c_str(), static_cast<int>(c.line.size())).cls, c.cls);
}

// A full line is 'M' with exactly 60 characters, or 61 for the class with one extra; one fewer or
// one more falls to other. A terminator is a single blank, a single backquote or two backquotes,
// but neither two blanks nor a mixture.
INSTANTIATE_TEST_SUITE_P(
    Table, Classes,
    ::testing::Values(ClassCase{"Full61", "M" + std::string(60, 'x'), LineClass::full},
                      ClassCase{"Full62", "M" + std::string(61, 'x'), LineClass::fullextra},
                      ClassCase{"M60", "M" + std::string(59, 'x'), LineClass::other},
                      ClassCase{"M63", "M" + std::string(62, 'x'), LineClass::other},
                      ClassCase{"L61", "L" + std::string(60, 'x'), LineClass::other},
                      ClassCase{"Backquote", "`", LineClass::terminator},
                      ClassCase{"Blank", " ", LineClass::terminator},
                      ClassCase{"TwoBackquotes", "``", LineClass::terminator},
                      ClassCase{"ThreeBackquotes", "```", LineClass::other},
                      ClassCase{"BackquoteBlank", "` ", LineClass::other},
                      ClassCase{"TwoBlanks", "  ", LineClass::other},
                      ClassCase{"Empty", "", LineClass::other},
                      ClassCase{"ShortData", "#86)C", LineClass::other},
                      ClassCase{"End", "end", LineClass::other}),
    [](const auto& info) { return std::string(info.param.name); });

struct HeldCase {
    const char* name;
    std::string line;
    // Whether the line's length fits the byte count in its first character.
    bool shortline;
};

class Held : public ::testing::TestWithParam<HeldCase> {};

void PrintTo(const HeldCase& c, std::ostream* os) {
    *os << "held " << test::legible(c.line) << " -> " << (c.shortline ? "a short line" : "no short line");
}

TEST_P(Held, WellFormedShortLine) {
    const auto& c = GetParam();
    EXPECT_EQ(heldshort(c.line.c_str(), static_cast<int>(c.line.size())), c.shortline);
}

// '#' is 35, so 35 - 32 = 3 bytes, which need four characters; one extra is accepted, two are not.
// For a tail the padding may be left out: one byte passes with two, four or five characters after
// the length character. Ordinary text fails because its first letter promises another length: 'H'
// stands for 40 bytes, far more than "Hello there" can hold.
INSTANTIATE_TEST_SUITE_P(
    Table, Held,
    ::testing::Values(HeldCase{"Three", "#86)C", true},
                      HeldCase{"ThreeOneExtra", "#86)Cx", true},
                      HeldCase{"ThreeTwoExtra", "#86)Cxy", false},
                      HeldCase{"ThreeTooFew", "#86)", false},
                      HeldCase{"OneUnpadded", "!80", true},
                      HeldCase{"OnePadded", "!80``", true},
                      HeldCase{"OnePaddedOneExtra", "!80```", true},
                      HeldCase{"OnePaddedTwoExtra", "!80````", false},
                      HeldCase{"TwentyPadded", "4" + std::string(28, 'x'), true},
                      HeldCase{"FortyFour", "L" + std::string(60, 'x'), true},
                      HeldCase{"M60", "M" + std::string(59, 'x'), false},
                      HeldCase{"Text", "Hello there", false},
                      HeldCase{"BeginLine", "begin 644 x", false},
                      HeldCase{"Header", "Subject: pic.gif (1/3)", false},
                      HeldCase{"Empty", "", false},
                      HeldCase{"ZeroBytes", "`", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ 8.3 names ("/8")

struct NameCase {
    const char* name;
    std::string field;  // what follows "begin " on the begin line
    // The name expected on disk, and the one offered in the question when there is one.
    std::string out;
    // Set where the name was shortened or lost a character. Replacing characters by '_' alone asks
    // nothing, as with "a.b.c", which becomes "a_b.c".
    bool prompt;
};

class Naming : public ::testing::TestWithParam<NameCase> {};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << "begin " << test::legible(c.field) << " -> " << test::legible(c.out) << (c.prompt ? ", asked" : "");
}

TEST_P(Naming, EightDotThree) {
    const auto& c = GetParam();
    test::TestRun t("k");
    zorv::Run& r = t.run;
    r.opt.dosnames = true;
    const std::string line = "begin " + c.field + "\n";
    std::memcpy(r.dec.inline_.get(), line.data(), line.size());
    r.dec.length = static_cast<int>(line.size()) - 1;
    Decoding d = r.decoding();
    getname(d);
    EXPECT_EQ(r.out.streamed->outfilename, c.out);
    const std::string asked = "Not a Standard MS-DOS UUDecoded File Name, ReNamed it to " + c.out +
                              "\nLike the name?! (C)hange or (K)eep it... Action -> Keep it...\n";
    EXPECT_EQ(t.con.out, c.prompt ? asked : "");
    EXPECT_EQ(t.kbd.asked, c.prompt ? 1 : 0);
    EXPECT_TRUE(r.out.streamed->ofp);
    EXPECT_TRUE(r.out.anybegun());
    r.out.streamed->ofp.reset();
    EXPECT_TRUE(t.scratch.has(c.out));
}

// A long base keeps its first four and last four characters, so "verylongname" becomes "veryname";
// an extension keeps its first three. Only the last dot separates the two, and earlier dots become
// '_'. In "../../etc/passwd" the last dot is the fifth character, so the base "../." gives "____"
// and the extension "/etc/passwd" gives "_et".
INSTANTIATE_TEST_SUITE_P(
    Table, Naming,
    ::testing::Values(NameCase{"Plain", "644 pic.gif", "pic.gif", false},
                      NameCase{"LongBaseAndExtension", "644 verylongname.jpeg", "veryname.jpe", true},
                      NameCase{"TwoDots", "644 a.b.c", "a_b.c", false},
                      NameCase{"EndsAtBlank", "644 my file", "my", false},
                      NameCase{"LongWithoutDot", "644 longfilename", "longname", true},
                      NameCase{"TarGz", "644 file.tar.gz", "file_tar.gz", false},
                      NameCase{"PlusSign", "644 file+name.txt", "filename.txt", true},
                      NameCase{"NineCharacters", "644 abcdefghi.txt", "abcdfghi.txt", true},
                      NameCase{"LongExtension", "644 abcdefgh.text", "abcdefgh.tex", true},
                      NameCase{"TrailingDot", "644 name.", "name", true},
                      NameCase{"DotFirst", "644 .profile", ".pro", true},
                      NameCase{"KeepsCaseAndDashHash", "644 Ab-c#d.TXT", "Ab-c#d.TXT", false},
                      NameCase{"EmptyMode", " 644 x", "644", false},
                      NameCase{"PathCharacters", "644 a/b\\c:d", "a_b_c_d", false},
                      NameCase{"UpPath", "644 ../../etc/passwd", "____._et", true},
                      NameCase{"HighBytes", "644 \xe9t\xe9.txt", "_t_.txt", false},
                      NameCase{"LongName", "644 " + std::string(70, 'n') + ".bin", "nnnnnnnn.bin", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Naming, ChangedNameIsTakenAsTyped) {
    test::TestRun t("c  ab+cd.long \n");
    zorv::Run& r = t.run;
    r.opt.dosnames = true;
    const std::string line = "begin 644 verylongname.jpeg\n";
    std::memcpy(r.dec.inline_.get(), line.data(), line.size());
    r.dec.length = static_cast<int>(line.size()) - 1;
    Decoding d = r.decoding();
    getname(d);
    EXPECT_EQ(r.out.streamed->outfilename, "ab+cd.long");
    EXPECT_EQ(t.con.out,
              "Not a Standard MS-DOS UUDecoded File Name, ReNamed it to veryname.jpe\n"
              "Like the name?! (C)hange or (K)eep it... Action -> Enter File Name: ");
    r.out.streamed->ofp.reset();
    EXPECT_TRUE(t.scratch.has("ab+cd.long"));
    EXPECT_FALSE(t.scratch.has("veryname.jpe"));
}

// ------------------------------------------------------------ names as the host holds them

// The default: the begin line's name as it stands when it is safe on every
// host, made safe (and asked about, k keeping it) when it is not.
class HostNaming : public ::testing::TestWithParam<NameCase> {};

TEST_P(HostNaming, KeptOrMadeSafe) {
    const auto& c = GetParam();
    test::TestRun t("k");
    zorv::Run& r = t.run;
    const std::string line = "begin " + c.field + "\n";
    std::memcpy(r.dec.inline_.get(), line.data(), line.size());
    r.dec.length = static_cast<int>(line.size()) - 1;
    Decoding d = r.decoding();
    getname(d);
    EXPECT_EQ(r.out.streamed->outfilename, c.out);
    const std::string asked = "Not a Standard MS-DOS UUDecoded File Name, ReNamed it to " + c.out +
                              "\nLike the name?! (C)hange or (K)eep it... Action -> Keep it...\n";
    EXPECT_EQ(t.con.out, c.prompt ? asked : "");
    EXPECT_EQ(t.kbd.asked, c.prompt ? 1 : 0);
    EXPECT_TRUE(r.out.streamed->ofp);
    r.out.streamed->ofp.reset();
    EXPECT_TRUE(t.scratch.has(c.out));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostNaming,
    ::testing::Values(NameCase{"Plain", "644 pic.gif", "pic.gif", false},
                      NameCase{"Long", "644 verylongname.jpeg", "verylongname.jpeg", false},
                      NameCase{"ManyDots", "644 my.holiday.photos.part01.rar", "my.holiday.photos.part01.rar", false},
                      NameCase{"Par2", "644 set.par2", "set.par2", false},
                      NameCase{"Blanks", "644 my file.txt", "my file.txt", false},
                      NameCase{"TrailingBlanksTabCr", "644 my  file.txt \t \r", "my  file.txt", false},
                      NameCase{"Utf8", "644 \xc3\xa9t\xc3\xa9 \xe5\x86\x99\xe7\x9c\x9f.jpg",
                               "\xc3\xa9t\xc3\xa9 \xe5\x86\x99\xe7\x9c\x9f.jpg", false},
                      NameCase{"KeepsCase", "644 Ab-c#d+e.TXT", "Ab-c#d+e.TXT", false},
                      NameCase{"EmptyMode", " 644 x", "644 x", false},
                      NameCase{"PathDropped", "644 ../../etc/passwd", "passwd", false},
                      NameCase{"AbsolutePathDropped", "644 /tmp/a b/x.gif", "x.gif", false},
                      NameCase{"DotFile", "644 .bashrc", "_bashrc", true},
                      NameCase{"DashFirst", "644 --checkpoint-action=exec=sh x.sh", "_-checkpoint-action=exec=sh x.sh", true},
                      NameCase{"Escape", "644 \x1b[2Jred.gif", "_[2Jred.gif", true},
                      NameCase{"Delete", "644 a\x7f.gif", "a_.gif", true},
                      NameCase{"RightToLeftOverride", "644 photo\xe2\x80\xaegpj.exe", "photo_gpj.exe", true},
                      NameCase{"ZeroWidthSpace", "644 a\xe2\x80\x8b.txt", "a_.txt", true},
                      NameCase{"ByteOrderMark", "644 \xef\xbb\xbf" "a.txt", "_a.txt", true},
                      NameCase{"C1InInvalidUtf8", "644 a\x9b""31mb.txt", "a_31mb.txt", true},
                      NameCase{"C1Character", "644 a\xc2\x85.txt", "a_.txt", true},
                      NameCase{"TooLong", "644 " + std::string(300, 'n') + ".bin", std::string(251, 'n') + ".bin", true},
                      NameCase{"JustFits", "644 " + std::string(251, 'n') + ".bin", std::string(251, 'n') + ".bin", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A typed name is the whole line, blanks and all, and goes through the
// same test: an unsafe one is asked about again, a safe name offered.
TEST(HostNaming, TypedLineIsTheNameAndIsTestedToo) {
    test::TestRun t("c  -my file.txt \nc my file.txt\n");
    zorv::Run& r = t.run;
    const std::string line = "begin 644 .profile\n";
    std::memcpy(r.dec.inline_.get(), line.data(), line.size());
    r.dec.length = static_cast<int>(line.size()) - 1;
    Decoding d = r.decoding();
    getname(d);
    EXPECT_EQ(r.out.streamed->outfilename, "my file.txt");
    EXPECT_EQ(t.con.out,
              "Not a Standard MS-DOS UUDecoded File Name, ReNamed it to _profile\n"
              "Like the name?! (C)hange or (K)eep it... Action -> Enter File Name: "
              "Not a Standard MS-DOS UUDecoded File Name, ReNamed it to _my file.txt\n"
              "Like the name?! (C)hange or (K)eep it... Action -> Enter File Name: ");
    r.out.streamed->ofp.reset();
    EXPECT_TRUE(t.scratch.has("my file.txt"));
}

// The rules of both hosts, checked on every build: what stands against a
// name, and the safe name made of it.
struct RuleCase {
    const char* name;
    bool windows;
    std::string given;
    host::NameFault fault;
    std::string safe;
};

void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << (c.windows ? "windows " : "posix ") << test::legible(c.given) << " -> " << test::legible(c.safe);
}

class NameRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(NameRules, FaultAndSafeName) {
    const auto& c = GetParam();
    const host::NameRules rules{c.windows};
    EXPECT_EQ(host::namefault(c.given, rules), c.fault);
    const std::string safe = host::madesafe(c.given, rules);
    EXPECT_EQ(safe, c.safe);
    EXPECT_EQ(host::namefault(safe, rules), host::NameFault::none);
    if (c.fault == host::NameFault::none) {
        EXPECT_EQ(safe, c.given);
    }
}

const std::string kE = "\xc3\xa9";           // é: two bytes, one UTF-16 unit
const std::string kClef = "\xf0\x9d\x84\x9e";  // U+1D11E: four bytes, two UTF-16 units
std::string times(const std::string& s, int n) {
    std::string out;
    for (int k = 0; k < n; ++k) out += s;
    return out;
}

using F = host::NameFault;
INSTANTIATE_TEST_SUITE_P(
    Table, NameRules,
    ::testing::Values(
        RuleCase{"Plain", false, "a b.c.d", F::none, "a b.c.d"},
        RuleCase{"Empty", false, "", F::cannot, "_"},
        RuleCase{"Dot", false, ".", F::cannot, "_"},
        RuleCase{"DotDot", false, "..", F::cannot, "_."},
        RuleCase{"Slash", false, "a/b", F::cannot, "a_b"},
        RuleCase{"BackslashOnPosix", false, "a\\b", F::cannot, "a_b"},
        RuleCase{"ColonOnPosix", false, "a:b", F::none, "a:b"},
        RuleCase{"ReservedOnPosix", false, "a<b>c|d?e*f\"g", F::none, "a<b>c|d?e*f\"g"},
        RuleCase{"DeviceOnPosix", false, "con.txt", F::none, "con.txt"},
        RuleCase{"TrailingDotOnPosix", false, "name.", F::none, "name."},
        RuleCase{"Latin1OnPosix", false, "\xe9t\xe9.gif", F::none, "\xe9t\xe9.gif"},
        RuleCase{"Tab", false, "a\tb", F::unsafe, "a_b"},
        RuleCase{"LeadingDash", false, "-", F::unsafe, "_"},
        RuleCase{"LeftToRightIsolate", false, "a\xe2\x81\xa6" "b", F::unsafe, "a_b"},
        RuleCase{"Posix255Bytes", false, std::string(255, 'x'), F::none, std::string(255, 'x')},
        RuleCase{"Posix256Bytes", false, std::string(256, 'x'), F::unsafe, std::string(255, 'x')},
        // Cut at a character boundary: 125 two-byte characters and ".txt".
        RuleCase{"PosixCutAtCharacter", false, times(kE, 200) + ".txt", F::unsafe, times(kE, 125) + ".txt"},
        // An "extension" too long to be one is cut with the rest.
        RuleCase{"PosixLongTail", false, "a." + std::string(300, 'x'), F::unsafe, "a." + std::string(253, 'x')},
        RuleCase{"WinPlain", true, "my file.tar.gz", F::none, "my file.tar.gz"},
        RuleCase{"WinReserved", true, "a<b>c|d?e*f\"g", F::unsafe, "a_b_c_d_e_f_g"},
        RuleCase{"WinColon", true, "a:b", F::cannot, "a_b"},
        RuleCase{"WinBackslash", true, "a\\b", F::cannot, "a_b"},
        RuleCase{"WinDevice", true, "con", F::cannot, "con_"},
        RuleCase{"WinDeviceExtension", true, "Nul.tar.gz", F::cannot, "Nul_.tar.gz"},
        RuleCase{"WinDeviceBlank", true, "aux .txt", F::cannot, "aux _.txt"},
        RuleCase{"WinDeviceDigit", true, "LPT9.x", F::cannot, "LPT9_.x"},
        RuleCase{"WinDeviceSuperscript", true, "com\xc2\xb9", F::cannot, "com\xc2\xb9_"},
        RuleCase{"WinNotDevice", true, "com0.txt", F::none, "com0.txt"},
        RuleCase{"WinDeviceTrailingDot", true, "nul.", F::cannot, "nul__"},
        RuleCase{"WinTrailingDot", true, "name.", F::unsafe, "name_"},
        RuleCase{"WinTrailingBlank", true, "name ", F::unsafe, "name_"},
        RuleCase{"WinTrailingDots", true, "name..", F::unsafe, "name._"},
        RuleCase{"WinDotDot", true, "..", F::cannot, "__"},
        RuleCase{"WinC1Latin1", true, "a\x85" "b", F::unsafe, "a_b"},
        RuleCase{"Win255Units", true, times(kE, 251) + ".txt", F::none, times(kE, 251) + ".txt"},
        RuleCase{"Win256Units", true, times(kE, 252) + ".txt", F::unsafe, times(kE, 251) + ".txt"},
        // A character of two UTF-16 units is never split.
        RuleCase{"WinSurrogatePair", true, "a" + times(kClef, 127) + ".txt", F::unsafe, "a" + times(kClef, 125) + ".txt"},
        // A name that is not UTF-8 is one unit a byte.
        RuleCase{"WinLatin1Long", true, std::string(300, '\xe9'), F::unsafe, std::string(255, '\xe9')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NameRules, LastComponent) {
    const host::NameRules posix{false}, windows{true};
    EXPECT_EQ(host::lastcomponent("../../x", posix), "x");
    EXPECT_EQ(host::lastcomponent("C:\\dir\\x", posix), "C:\\dir\\x");
    EXPECT_EQ(host::lastcomponent("C:\\dir\\x", windows), "x");
    EXPECT_EQ(host::lastcomponent("C:x", windows), "x");
    EXPECT_EQ(host::lastcomponent("dir/", posix), "");
}

TEST(Naming, NoNameFieldIsOfferedTheSafeName) {
    for (const char* line : {"begin 644\n", "begin 644 \n", "begin \n"}) {
        SCOPED_TRACE(line);
        test::TestRun t;
        zorv::Run& r = t.run;
        std::memcpy(r.dec.inline_.get(), line, std::strlen(line));
        r.dec.length = static_cast<int>(std::strlen(line)) - 1;
        Decoding d = r.decoding();
        getname(d);
        EXPECT_EQ(r.out.streamed->outfilename, "_");
        EXPECT_TRUE(r.out.streamed->ofp);
        EXPECT_FALSE(r.out.anyfailed());
        EXPECT_TRUE(t.scratch.has("_"));
        EXPECT_EQ(t.con.out,
                  "Cannot Create a File Named  Here, ReNamed it to _\n"
                  "Like the name?! (C)hange or (K)eep it... Action -> Keep it...\n");
    }
}

// Every safe name the search offers is taken already: nothing is created
// (an empty or unsafe name must never reach the directory), and the
// output is told as one that could not be created.
TEST(Naming, NoFreeSafeNameCreatesNothing) {
    test::TestRun t;
    zorv::Run& r = t.run;
    std::string taken;
    for (int k = 0; k < 9; ++k) t.scratch.put(taken += "_", "x");
    const std::string line = "begin 644 \n";
    std::memcpy(r.dec.inline_.get(), line.data(), line.size());
    r.dec.length = static_cast<int>(line.size()) - 1;
    Decoding d = r.decoding();
    getname(d);
    EXPECT_FALSE(r.out.streamed->ofp);
    EXPECT_TRUE(r.out.anyfailed());
    const auto files = std::distance(std::filesystem::directory_iterator(t.scratch.path), {});
    EXPECT_EQ(files, 9);  // the names taken before, and nothing else
    EXPECT_EQ(t.con.out, "Could not Create !\n");
}

// ------------------------------------------------------------ joining

std::vector<std::string> split(const std::string& lines) {
    std::vector<std::string> out;
    // Each piece keeps its line feed, so pieces can be put together again as they are. The text
    // must end in a line feed, because the next start is worked out from the one found.
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t lf = lines.find('\n', at);
        out.push_back(lines.substr(at, lf + 1 - at));
        at = lf + 1;
    }
    return out;
}

struct JoinCase {
    const char* name;
    // Each tail has an end line, while the terminator before it may be there once, twice, emptied
    // or not at all. The resulting file must be the same.
    std::string tail;  // what follows the short line in the last part
};

class Joining : public ::testing::TestWithParam<JoinCase> {};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << "after the short line " << test::legible(c.tail); }

TEST_P(Joining, ThreePartsGiveTheWholeFile) {
    std::string data;
    for (int k = 0; k < 245; ++k) data.push_back(static_cast<char>(k * 37 + 11));
    const auto lines = split(test::uutext(data));
    ASSERT_EQ(lines.size(), 6u);  // five full lines and a short one of 20 bytes
    const std::string head = "From: poster@example.org\nSubject: pic.gif (%/3)\n\n";
    auto header = [&](char part) {
        std::string h = head;
        h[h.find('%')] = part;
        return h;
    };

    test::TestRun t;
    t.scratch.put("a.01", header('1') + "begin 644 pic.gif\n" + lines[0] + lines[1] + "\n-- \nposter\n");
    t.scratch.put("a.02", header('2') + lines[2] + lines[3] + "\n");
    t.scratch.put("a.03", header('3') + lines[4] + lines[5] + GetParam().tail);
    zorv::Run& r = t.run;
    r.opt.onefile = false;
    Decoding d = r.decoding();
    for (const char* name : {"a.01", "a.02", "a.03"}) {
        processfile(d, name);
        if (std::string(name) != "a.03") {
            // Still open, with two data lines from each part read so far.
            EXPECT_TRUE(r.out.isopen());
            ASSERT_TRUE(r.out.current());
            EXPECT_EQ(r.out.current()->inputs.size(), std::string(name) == "a.01" ? 1u : 2u);
            EXPECT_EQ(r.out.current()->inputs.back().article.file, name);
            EXPECT_EQ(r.out.current()->inputs.back().datalines, 2);
        }
    }
    EXPECT_FALSE(r.out.isopen());
    EXPECT_FALSE(r.states.of<UuLines>(kUuEncoding).uuend);
    EXPECT_TRUE(r.out.anybegun());
    EXPECT_TRUE(r.dec.opened);
    EXPECT_FALSE(r.out.streamed);
    EXPECT_EQ(t.scratch.get("pic.gif"), data);
    const std::string pad28(28, ' ');
    EXPECT_EQ(t.con.out, "Reading........ a.01" + pad28 + "\rStart to Write => pic.gif" + std::string(18, ' ') +
                             "\rReading........ a.02" + pad28 + "\rReading........ a.03" + pad28 +
                             "\rThe UUDeCoded File is pic.gif\n");
}

INSTANTIATE_TEST_SUITE_P(Table, Joining,
                         ::testing::Values(JoinCase{"TerminatorEndBlank", "`\nend\n\n"},
                                           JoinCase{"EndIsTheLastLine", "`\nend\n"},
                                           JoinCase{"EndWithoutLineFeed", "`\nend"},
                                           JoinCase{"NoTerminator", "end\n\n"},
                                           JoinCase{"StrippedTerminator", "\nend\n"},
                                           JoinCase{"TwoTerminators", "`\n`\nend\n"},
                                           JoinCase{"CarriageReturns", "`\r\nend\r\n\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorv

namespace zorv {
namespace {

// The same 245 bytes as in the test above, already encoded: five full lines and a short one of 20
// bytes, without begin, terminator or end line.
std::string piclines() {
    std::string data;
    for (int k = 0; k < 245; ++k) data.push_back(static_cast<char>(k * 37 + 11));
    return test::uutext(data);
}

TEST(Joining, TheHeldShortLineWaitsForTheNextFile) {
    // The part ends right after the short line; its terminator and end line
    // come at the start of the next input file.
    const auto lines = split(piclines());
    std::string first = "begin 644 pic.gif\n";
    for (const auto& l : lines) first += l;
    test::TestRun t;
    t.scratch.put("a.01", first);
    t.scratch.put("a.02", "`\nend\n");
    Decoding d = t.run.decoding();
    for (const char* name : {"a.01", "a.02"}) processfile(d, name);
    EXPECT_FALSE(t.run.out.isopen());
    // 225 would mean that the 20 bytes of the short line were lost at the change of file.
    EXPECT_EQ(t.scratch.get("pic.gif").size(), 245u);
}

TEST(Joining, AFileThatCannotBeOpenedLeavesTheOutputOpen) {
    const auto lines = split(piclines());
    test::TestRun t;
    t.scratch.put("a.01", "begin 644 pic.gif\n" + lines[0]);
    // Starts with data and no begin line, so it is of use only if the output from a.01 is still
    // open.
    t.scratch.put("a.03", lines[1] + "end\n");
    Decoding d = t.run.decoding();
    for (const char* name : {"a.01", "a.02", "a.03"}) processfile(d, name);
    // Two full lines of 45 bytes, one from each file that could be read.
    EXPECT_EQ(t.scratch.get("pic.gif").size(), 90u);
    // Only this stretch of the console text is checked: the message about a.02 is followed
    // directly by the reading of a.03. The whole text is shown on failure.
    EXPECT_NE(t.con.out.find("\rCould not Open a.02\rReading........ a.03"), std::string::npos) << t.con.out;
}

TEST(Joining, AGivenUpFileTellsWhichInputGoesOn) {
    // Outside the one-file run the give-up names the input file read on.
    const auto lines = split(piclines());
    test::TestRun t;
    t.run.opt.onefile = false;
    t.scratch.put("a.01", "begin 644 one.bin\n" + lines[0] + "begin 644 two.bin\n" + lines[1] + "`\nend\n");
    Decoding d = t.run.decoding();
    processfile(d, "a.01");
    EXPECT_EQ(t.con.out, "Reading........ a.01" + std::string(28, ' ') + "\rStart to Write => one.bin" +
                             std::string(18, ' ') +
                             "\rThe UUDeCoded File is one.bin\n"
                             "END Line not Found, UUdeCoded File may Exist Errors!\n"
                             "Not Proven Whole => one.bin: END line not found\n"
                             "Go On Reading.. a.01" +
                             std::string(18, ' ') + "\rThe UUDeCoded File is two.bin\n");
    EXPECT_EQ(t.scratch.get("one.bin").size(), 45u);
    EXPECT_EQ(t.scratch.get("two.bin").size(), 45u);
}

}  // namespace
}  // namespace zorv
