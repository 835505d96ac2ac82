// Damaged data lines: the line tests, the parts cut short, and what the
// decode loop finds, repairs and records in postings damaged in each way,
// beside clean ones with text where text stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/damage.hpp"
#include "decode/decode.hpp"
#include "decode/encodings.hpp"
#include "decode/uu/uu.hpp"
#include "fakes.hpp"
#include "printing.hpp"
#include "uuencode.hpp"

namespace zorv {
namespace {

// ------------------------------------------------------------ the line tests

struct FitCase {
    std::string line;
    LineFit fit;
};

class Fit : public ::testing::TestWithParam<FitCase> {};

void PrintTo(const FitCase& c, std::ostream* os) { *os << test::legible(c.line); }

TEST_P(Fit, OfALineToItsCount) { EXPECT_EQ(linefit(uualphabet(), GetParam().line.data(), static_cast<int>(GetParam().line.size())), GetParam().fit); }

INSTANTIATE_TEST_SUITE_P(
    Lines, Fit,
    ::testing::Values(FitCase{"M" + std::string(60, '`'), LineFit::fits},
                      FitCase{"M" + std::string(61, '`'), LineFit::fits},
                      FitCase{"M" + std::string(59, '`'), LineFit::tooshort}, FitCase{"M", LineFit::tooshort},
                      FitCase{"M" + std::string(62, '`'), LineFit::toolong},
                      // 20 bytes take 27 characters; whole groups 28; one more 29.
                      FitCase{"4" + std::string(27, '!'), LineFit::fits},
                      FitCase{"4" + std::string(29, '!'), LineFit::fits},
                      FitCase{"4" + std::string(26, '!'), LineFit::tooshort},
                      FitCase{"4" + std::string(30, '!'), LineFit::toolong},
                      // Text: a character outside the alphabet, no count first.
                      FitCase{"M" + std::string(58, '`') + "a", LineFit::text}, FitCase{"+1 from me, too!", LineFit::text},
                      FitCase{"", LineFit::text}, FitCase{"`", LineFit::text}, FitCase{"end", LineFit::text},
                      // Shaped like data: a count first, the alphabet only.
                      FitCase{"FILE 2 OF 3", LineFit::tooshort}, FitCase{"-- ", LineFit::tooshort}));

TEST(Padded, ToTheCharactersItsCountNeeds) {
    EXPECT_EQ(padded(uualphabet(), "M!!", 3), "M!!" + std::string(58, ' '));
    EXPECT_EQ(padded(uualphabet(), "4!", 2), "4!" + std::string(26, ' '));
}

struct StuffCase {
    const char* what;
    std::string line;
    int lastfull;
    bool stuffed;
};

class Stuffed : public ::testing::TestWithParam<StuffCase> {};

void PrintTo(const StuffCase& c, std::ostream* os) { *os << c.what; }

TEST_P(Stuffed, TwoDotsAtTheStartOfAShortLine) {
    const StuffCase& c = GetParam();
    EXPECT_EQ(dotstuffed(uualphabet(), c.line.data(), static_cast<int>(c.line.size()), c.lastfull), c.stuffed);
}

// A short line of 14 bytes begins with a dot; whole groups take 20
// characters after it.
const std::string kDotLine = "." + std::string(20, '!');

INSTANTIATE_TEST_SUITE_P(
    Lines, Stuffed,
    ::testing::Values(StuffCase{"stuffed, after full lines of 61", "." + kDotLine, 61, true},
                      StuffCase{"the same after full lines of 62: its own extra character", "." + kDotLine, 62, false},
                      StuffCase{"stuffed, after full lines of 62, with its extra character", "." + kDotLine + "!", 62, true},
                      StuffCase{"no full line before it", "." + kDotLine, 0, false},
                      StuffCase{"a dot as its first data character", ".." + std::string(19, '!'), 61, false},
                      StuffCase{"only the characters its bytes need, and a dot first", ".." + std::string(18, '!'), 61, false},
                      StuffCase{"one dot", kDotLine, 61, false}),
    [](const auto& info) { return "row" + std::to_string(info.index); });

struct CutCase {
    std::vector<int> lines;  // data lines of each input file
    int cut;
};

class Cut : public ::testing::TestWithParam<CutCase> {};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << "lines";
    for (int n : c.lines) *os << " " << n;
}

TEST_P(Cut, MiddlePartsAgainstTheOthers) { EXPECT_EQ(partscutshort(GetParam().lines), GetParam().cut); }

INSTANTIATE_TEST_SUITE_P(Parts, Cut,
                         ::testing::Values(CutCase{{10, 4, 10, 3}, 1}, CutCase{{10, 8, 10, 3}, 1},
                                           CutCase{{10, 9, 10, 3}, 0},      // 90% is not clearly fewer
                                           CutCase{{5, 10, 10, 1}, 0},      // the first part may give fewer
                                           CutCase{{10, 0, 10, 3}, 1},      // a middle part that gave nothing
                                           CutCase{{10, 4, 10, 4, 10}, 2},  // each against the others
                                           CutCase{{10, 20, 3}, 0},         // a larger middle part alone
                                           CutCase{{10, 4, 0}, 0},          // the last part is the last with data
                                           CutCase{{10, 4}, 0}, CutCase{{}, 0}));

// ------------------------------------------------------------ in the decode loop

// A payload whose every full line ends in the value 0: written with blanks
// for zero, each loses its last character to a transport that strips
// trailing blanks.  40 full lines and a short one of 20 bytes.
std::string payload() {
    std::string data;
    for (int k = 0; k < 40 * 45 + 20; ++k) data.push_back(static_cast<char>(k * 37 + 11));
    for (int l = 0; l < 40; ++l) data[static_cast<std::size_t>(45 * l + 44)] &= static_cast<char>(0xC0);
    return data;
}

// A posting's files, each written as tokens, one a line:
//   D  the next data line        d  the next full line, its trailing blanks stripped
//   L  the next full line with two characters more (not repaired)
//   S  the short line; any other token is a line of text.
// The first file begins with the begin line; the last ends with its end
// line as the tokens give it.
struct LoopCase {
    const char* name;
    std::vector<std::vector<std::string>> files;
    int damaged, repaired, cutshort;
    bool whole;  // the output is the payload byte for byte
};

class Found : public ::testing::TestWithParam<LoopCase> {};

void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << c.name << ":";
    for (const auto& f : c.files) {
        *os << " [";
        for (const auto& t : f) *os << " " << test::legible(t);
        *os << " ]";
    }
}

TEST_P(Found, RepairedAndRecorded) {
    const LoopCase& c = GetParam();
    const std::string data = payload();
    const std::vector<std::string> lines = test::uulines(data, ' ');
    test::TestRun t;
    t.run.opt.onefile = false;
    std::size_t next = 0;
    std::string expect;  // what the output holds when nothing is lost
    for (std::size_t f = 0; f < c.files.size(); ++f) {
        std::string text = "Subject: pic.bin (" + std::to_string(f + 1) + "/" + std::to_string(c.files.size()) + ")\n\n";
        if (f == 0) text += "begin 644 pic.bin\n";
        for (const std::string& tok : c.files[f]) {
            if (tok == "D" || tok == "d" || tok == "L" || tok == "S") {
                std::string l = tok == "S" ? lines.back() : lines[next];
                const std::size_t at = tok == "S" ? 40 * 45 : 45 * next;
                expect += data.substr(at, tok == "S" ? 20 : 45);
                if (tok != "S") ++next;
                if (tok == "d") l.erase(l.find_last_not_of(' ') + 1);
                if (tok == "L") l += "!!";
                text += l + "\n";
            } else {
                text += tok + "\n";
            }
        }
        t.scratch.put("p" + std::to_string(f + 1), text);
    }
    Decoding d = t.run.decoding();
    for (std::size_t f = 0; f < c.files.size(); ++f) processfile(d, "p" + std::to_string(f + 1));
    ASSERT_FALSE(t.run.out.isopen()) << t.con.out;
    ASSERT_EQ(t.run.out.finished.size(), 1u);
    const OutputRecord& o = t.run.out.finished[0];
    EXPECT_EQ(o.damagedlines, c.damaged);
    EXPECT_EQ(o.repaired, c.repaired);
    EXPECT_EQ(o.cutshort, c.cutshort);
    EXPECT_EQ(t.scratch.get("pic.bin") == expect, c.whole) << t.scratch.get("pic.bin").size() << " bytes";
    // One line names the damage, right after the line that names the output.
    const bool reported = t.con.out.find("pic.bin\nDamaged Data (") != std::string::npos;
    EXPECT_EQ(reported, c.damaged > 0 || c.cutshort > 0) << t.con.out;
}

using Files = std::vector<std::vector<std::string>>;
std::vector<std::string> run(int n, const char* tok = "D") { return std::vector<std::string>(static_cast<std::size_t>(n), tok); }
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const std::vector<std::string> kClose{"S", " ", "end"};

INSTANTIATE_TEST_SUITE_P(
    Postings, Found,
    ::testing::Values(
        // Clean, with text where posters put it.
        LoopCase{"clean", {run(20), run(20) + kClose}, 0, 0, 0, true},
        LoopCase{"text_around_the_data",
                 {run(20) + std::vector<std::string>{"-- ", "poster"},
                  std::vector<std::string>{"Here is part 2:", "FILE 2 OF 3", "+1 from me, too!"} + run(20) + kClose +
                      std::vector<std::string>{"", "-- ", "JOHN"}},
                 0, 0, 0, true},
        LoopCase{"a_stripped_blank_terminator", {run(40) + std::vector<std::string>{"S", "", "end"}}, 0, 0, 0, true},
        // Damaged where data stands on both sides.
        LoopCase{"between_data_lines", {run(7) + run(1, "d") + run(12), run(20) + kClose}, 1, 1, 0, true},
        LoopCase{"a_run_of_two", {run(7) + run(2, "d") + run(11), run(20) + kClose}, 2, 2, 0, true},
        LoopCase{"too_long_not_repaired", {run(7) + run(1, "L") + run(12), run(20) + kClose}, 1, 0, 0, false},
        LoopCase{"before_the_short_line", {run(20), run(19) + run(1, "d") + kClose}, 1, 1, 0, true},
        LoopCase{"before_a_stripped_terminator", {run(20), run(19) + run(1, "d") + std::vector<std::string>{"S", "", "end"}},
                 1, 1, 0, true},
        // Lines that begin as full lines do, at the edges of a part.
        LoopCase{"the_last_line_of_a_part", {run(19) + run(1, "d"), run(20) + kClose}, 1, 1, 0, true},
        LoopCase{"the_last_line_before_a_signature", {run(19) + run(1, "d") + std::vector<std::string>{"", "-- ", "poster"},
                                                      run(20) + kClose},
                 1, 1, 0, true},
        LoopCase{"the_first_line_of_a_part", {run(20), std::vector<std::string>{"FILE 2 OF 2"} + run(1, "d") + run(19) + kClose},
                 1, 1, 0, true},
        LoopCase{"the_first_line_after_the_begin_line", {run(1, "d") + run(19), run(20) + kClose}, 1, 1, 0, true},
        // A text line shaped like data that does not begin as a full line
        // does, at the end of a part: text.
        LoopCase{"a_signature_mark_right_after_the_data", {run(20) + std::vector<std::string>{"-- "}, run(20) + kClose},
                 0, 0, 0, true},
        // An all-caps line well short of a full one, text after it: in a
        // posting that writes 0 as a blank it may be a line whose trailing
        // blanks went, so it stays damage (with backquotes it is text: see
        // the end-to-end case of text lines).
        LoopCase{"a_short_capital_line_before_a_signature_zero_as_blank",
                 {run(20) + std::vector<std::string>{"MORE IN PART 2", "", "-- ", "poster"}, run(20) + kClose}, 1, 1, 0,
                 false},
        // A middle part that gave clearly fewer lines than the others.
        LoopCase{"a_part_cut_short", {run(13), run(7), run(13), run(7) + kClose}, 0, 0, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorv

namespace zorv {
namespace {

// ------------------------------------------------------------ data lines that went into no output

struct StrayCase {
    const char* name;
    std::vector<std::string> files;  // each file's lines; D: the next data line, S: the short line
    std::vector<int> stray;          // data lines of each file that went into no output
    std::size_t bytes;               // what the output holds
};

class Stray : public ::testing::TestWithParam<StrayCase> {};

void PrintTo(const StrayCase& c, std::ostream* os) { *os << c.name; }

TEST_P(Stray, CountedPerInputFile) {
    const StrayCase& c = GetParam();
    std::string data;
    for (int k = 0; k < 4 * 45 + 20; ++k) data.push_back(static_cast<char>(k * 29 + 3));
    const std::vector<std::string> lines = test::uulines(data);
    test::TestRun t;
    t.run.opt.onefile = false;
    std::size_t next = 0;
    for (std::size_t f = 0; f < c.files.size(); ++f) {
        std::string text;
        for (std::size_t at = 0; at < c.files[f].size(); ++at) {
            const char tok = c.files[f][at];
            if (tok == 'D') text += lines[next++] + "\n";
            if (tok == 'S') text += lines.back() + "\n";
            if (tok == 'b') text += "begin 644 out.bin\n";
            if (tok == 'x') text += "endless thanks to all posters\n";
            if (tok == '+') text += "+1 from me, too!\n";
            if (tok == 'e') text += "`\nend\n";
            if (tok == '-') text += "\n-- \nposter\n";
        }
        t.scratch.put("p" + std::to_string(f + 1), text);
    }
    Decoding d = t.run.decoding();
    for (std::size_t f = 0; f < c.files.size(); ++f) processfile(d, "p" + std::to_string(f + 1));
    // The run's end finishes an output still open.
    if (t.run.out.isopen()) finishoutput(d, OutputEnd::open);
    std::vector<int> got(c.files.size(), 0);
    for (const InputRecord& r : t.run.out.read) got[static_cast<std::size_t>(r.article.file[1] - '1')] += r.straylines;
    EXPECT_EQ(got, c.stray);
    EXPECT_EQ(t.scratch.get("out.bin").size(), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Stray,
    ::testing::Values(StrayCase{"clean", {"bDD-", "DDSe"}, {0, 0}, 200},
                      // A line that only begins with "end" is text when data
                      // of the output follows it: in the next file before any
                      // begin line, or in its own file.
                      StrayCase{"a_false_end_line_in_the_first_part", {"bDx-", "DDDSe"}, {0, 0}, 200},
                      StrayCase{"a_false_end_line_before_the_short_line", {"bDD", "DDxSe"}, {0, 0}, 200},
                      StrayCase{"text_before_a_false_end_line", {"bDD", "D+xDSe"}, {0, 0}, 200},
                      // With no data after it, it ends the output as before:
                      // at the end of the last file, or when the next file
                      // gives no data.
                      StrayCase{"a_false_end_line_at_the_end", {"bDD", "DDx-"}, {0, 0}, 180},
                      StrayCase{"a_false_end_line_then_a_file_of_text", {"bDDx", "-", "DDSe"}, {0, 0, 3}, 90},
                      StrayCase{"data_before_the_begin_line", {"DbDD-", "DSe"}, {1, 0}, 155}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorv
