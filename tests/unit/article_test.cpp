// Articles as values: the mbox splitter (where messages begin, fed in
// pieces of any size), an article read from its file (mboxrd quoting
// undone), and the verdict on the parts of a posting that lies partly in
// an mbox.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <filesystem>
#include <fstream>

#include "article/mbox.hpp"
#include "article/reader.hpp"
#include "decode/decode.hpp"
#include "decode/output.hpp"
#include "fakes.hpp"
#include "recording_dir.hpp"
#include "printing.hpp"
#include "report/report.hpp"

namespace zorv {
namespace {

constexpr const char* kFrom = "From a@b.c Mon Apr  3 10:00:00 1995\n";

std::string msg(const std::string& subject, const std::string& body) {
    return std::string(kFrom) + "Subject: " + subject + "\n\n" + body;
}

std::vector<std::uint64_t> starts(const std::string& text, std::size_t piece) {
    mbox::Splitter s;
    for (std::size_t at = 0; at < text.size(); at += piece) s.feed(std::string_view(text).substr(at, piece));
    s.finish();
    std::vector<std::uint64_t> out;
    std::uint64_t next = 0;
    for (const auto& f : s.take()) {
        EXPECT_EQ(f.offset, next) << "the articles must join to the file";
        next = f.offset + f.length;
        out.push_back(f.offset);
    }
    if (!out.empty()) {
        EXPECT_EQ(next, text.size());
    }
    return out;
}

struct SplitCase {
    const char* what;
    std::string text;
    std::vector<std::string> messages;  // the text split as it must be (empty: no mbox)
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.what; }

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, MessagesBeginWhereTheRuleSaysInPiecesOfAnySize) {
    const SplitCase& c = GetParam();
    std::vector<std::uint64_t> want;
    std::uint64_t at = 0;
    for (const std::string& m : c.messages) {
        want.push_back(at);
        at += m.size();
    }
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{64}, c.text.size() + 1})
        EXPECT_EQ(starts(c.text, piece), want) << "in pieces of " << piece;
}

const std::string kA = msg("a", "one\n\n");
// A message whose header gives its body's length.
std::string cl(const std::string& body) {
    return std::string(kFrom) + "Content-Length: " + std::to_string(body.size()) + "\n\n" + body;
}
const std::string kB = msg("b", "two\n");

INSTANTIATE_TEST_SUITE_P(
    Cases, Split,
    ::testing::Values(
        SplitCase{"two_messages", kA + kB, {kA, kB}},
        SplitCase{"no_from_line_first", "Subject: x\n\n" + kA, {}},
        SplitCase{"first_from_line_without_a_date", "From me to you\nSubject: x\n\n" + kA, {}},
        SplitCase{"a_from_line_after_a_text_line_is_body", msg("a", "text\n" + std::string(kFrom) + "more\n"),
                  {msg("a", "text\n" + std::string(kFrom) + "more\n")}},
        SplitCase{"from_me_to_you_after_an_empty_line_is_body", msg("a", "text\n\nFrom me to you\n\n") + kB,
                  {msg("a", "text\n\nFrom me to you\n\n"), kB}},
        SplitCase{"date_forms_with_zone_and_weekday_comma",
                  kA + "From x@y Tue, 4 Apr 1995 10:00 +0200\nSubject: c\n\nthree\n",
                  {kA, "From x@y Tue, 4 Apr 1995 10:00 +0200\nSubject: c\n\nthree\n"}},
        SplitCase{"crlf_line_ends", "From a@b.c Mon Apr  3 10:00:00 1995\r\nS: a\r\n\r\nx\r\n\r\n"
                                    "From a@b.c Mon Apr  3 10:00:00 1995\r\nS: b\r\n",
                  {"From a@b.c Mon Apr  3 10:00:00 1995\r\nS: a\r\n\r\nx\r\n\r\n",
                   "From a@b.c Mon Apr  3 10:00:00 1995\r\nS: b\r\n"}},
        // mboxcl2: the body measured by Content-Length holds a From line
        // after an empty line, unquoted; the length points at the next one.
        SplitCase{"content_length_honoured", cl("x\n\n" + std::string(kFrom)) + "\n" + kB,
                  {cl("x\n\n" + std::string(kFrom)) + "\n", kB}},
        SplitCase{"content_length_to_the_end_of_the_file", cl("x\n\n" + std::string(kFrom) + "y\n"),
                  {cl("x\n\n" + std::string(kFrom) + "y\n")}},
        SplitCase{"content_length_pointing_elsewhere_is_not_believed",
                  std::string(kFrom) + "Content-Length: 5\n\n" + "x\n\n" + kB,
                  {std::string(kFrom) + "Content-Length: 5\n\n" + "x\n\n", kB}},
        SplitCase{"content_length_beyond_the_end_is_not_believed",
                  std::string(kFrom) + "Content-Length: 9999\n\n" + "x\n\n" + kB,
                  {std::string(kFrom) + "Content-Length: 9999\n\n" + "x\n\n", kB}},
        SplitCase{"last_line_without_a_line_feed", kA + "From a@b.c Mon Apr  3 10:00:00 1995",
                  {kA, "From a@b.c Mon Apr  3 10:00:00 1995"}}));

TEST(FromLine, TheWordASenderAndADate) {
    EXPECT_TRUE(mbox::fromline("From a@b.c Mon Apr  3 10:00:00 1995"));
    EXPECT_TRUE(mbox::fromline("From MAILER-DAEMON Fri Jul  8 12:08:34 2011"));
    EXPECT_TRUE(mbox::fromline("From x Sat, 3 Jan 1996 01:05 -0500"));
    EXPECT_FALSE(mbox::fromline("From me to you"));
    EXPECT_FALSE(mbox::fromline("From a@b.c"));
    EXPECT_FALSE(mbox::fromline("From: a@b.c Mon Apr  3 10:00:00 1995"));
    EXPECT_FALSE(mbox::fromline(">From a@b.c Mon Apr  3 10:00:00 1995"));
    EXPECT_FALSE(mbox::fromline("From a@b.c Mon Apr  3 1995"));  // no time of day
    EXPECT_TRUE(mbox::quotedfrom(">From x"));
    EXPECT_TRUE(mbox::quotedfrom(">>>From x"));
    EXPECT_FALSE(mbox::quotedfrom("From x"));
    EXPECT_FALSE(mbox::quotedfrom(">Fro"));
}

// The text an article's file gives, read through getc().
std::string readall(host::InFile& in) {
    std::string s;
    for (int c = in.getc(); c >= 0; c = in.getc()) s.push_back(static_cast<char>(c));
    return s;
}

TEST(ArticleRead, ItsStretchOfTheFileWithOneLevelOfQuotingUndone) {
    const std::string first = msg("a", "body\n>From x\n>>From y\n>Fro\n>From\n\n");
    const std::string second = msg("b", ">From z\nend\n");
    const std::string text = first + second;
    auto found = splitfile(*textfile(text), "all.mbox");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].article.label(), "all.mbox:1");
    EXPECT_EQ(found[1].article.offset, first.size());
    EXPECT_EQ(found[1].head, second);
    // Both in file order from one source, then the first again from a new one.
    auto src = std::make_shared<ArticleSource>(ArticleSource{textfile(text), "all.mbox", 0});
    auto a = openarticle(src, found[0].article);
    ASSERT_TRUE(a);
    // The empty line before the next "From " line separates: it is not read.
    EXPECT_EQ(readall(*a), msg("a", "body\nFrom x\n>From y\n>Fro\n>From\n"));
    auto b = openarticle(src, found[1].article);
    ASSERT_TRUE(b);
    EXPECT_EQ(readall(*b), msg("b", "From z\nend\n"));
    EXPECT_FALSE(openarticle(src, found[0].article)) << "the source has read past it";
    // A plain file is no mbox, nor is a file of one message.
    EXPECT_TRUE(splitfile(*textfile("Subject: x\n\nbody\n"), "p").empty());
    EXPECT_TRUE(splitfile(*textfile(first), "p").empty());
}

TEST(ArticleRead, QuotingSplitAcrossTheFilesBlocks) {
    // The quote marks of a line in one block of the source, "From " in the next.
    struct Blocks final : host::InFile {
        std::vector<std::string> parts;
        std::size_t next = 0;
        std::span<const unsigned char> rawblock() override {
            if (next == parts.size()) return {};
            const std::string& p = parts[next++];
            return {reinterpret_cast<const unsigned char*>(p.data()), p.size()};
        }
    };
    const std::string text = msg("a", "x\n>>Fr") + "om y\n>From z\n";
    for (std::size_t cut = 1; cut < text.size(); ++cut) {
        auto in = std::make_unique<Blocks>();
        in->parts = {text.substr(0, cut), text.substr(cut)};
        Article art("all.mbox");
        art.number = 1;
        art.length = text.size();
        art.unquote = true;
        auto src = std::make_shared<ArticleSource>(ArticleSource{std::move(in), "all.mbox", 0});
        auto a = openarticle(src, art);
        EXPECT_EQ(readall(*a), msg("a", "x\n>From y\nFrom z\n")) << "cut at " << cut;
    }
}

// A posting of three parts: two in an mbox, one a file of its own.
TEST(SeveralArticles, TheMboxIsNamedOnceAndNeverDeletedThePlainPartGoes) {
    Article m1("all.mbox"), m2("all.mbox");
    m1.number = 1;
    m2.number = 2;
    m2.offset = 100;
    Plan plan;
    plan.complete = {{m1, "pic (1/3)", 1, {}}, {m2, "pic (2/3)", 2, {}}, {Article("p3"), "pic (3/3)", 3, {}}};
    plan.runsizes = {3};
    plan.suspects = {{Article("all.mbox"), "x", 0, {}}};
    std::vector<InputRecord> read{{m1, std::nullopt, 0}, {m2, std::nullopt, 0}, {Article("p3"), std::nullopt, 0}};
    OutputRecord o;
    o.name = "pic.bin";
    o.inputs = {{m1, 5}, {m2, 5}, {Article("p3"), 2}};
    o.endinput = 2;
    o.how = OutputEnd::endline;
    settlestream(o);
    PartsVerdict v = decideparts(plan, {o}, read);
    EXPECT_EQ(v.remove, std::vector<std::string>{"p3"});
    EXPECT_TRUE(v.keep.empty());
    EXPECT_EQ(v.several, std::vector<std::string>{"all.mbox"});
    // The mbox's second article gave the output nothing: the plain part stays too.
    o.inputs[1].datalines = 0;
    settlestream(o);
    v = decideparts(plan, {o}, read);
    EXPECT_TRUE(v.remove.empty());
    EXPECT_EQ(v.keep, std::vector<std::string>{"p3"});
    EXPECT_EQ(v.several, std::vector<std::string>{"all.mbox"});
}

// The verdict tells articles apart by their file and their place in it: the
// stray lines of an mbox's second article taint neither its first article
// nor a plain file whose name is that second article's label.
TEST(SeveralArticles, TheVerdictTellsArticlesApartByFileAndPlace) {
    Article m1("all.mbox"), m2("all.mbox");
    m1.number = 1;
    m2.number = 2;
    m2.offset = 100;
    const Article lookalike("all.mbox:2");
    Plan plan;
    plan.complete = {{m1, "pic (1/2)", 1, {}}, {Article("p2"), "pic (2/2)", 2, {}}, {lookalike, "b (1/1)", 1, {}}};
    plan.runsizes = {2, 1};
    plan.suspects = {{m2, "notes", 0, {}}};
    std::vector<InputRecord> read{{m1, std::nullopt, 0}, {m2, std::nullopt, 3}, {Article("p2"), std::nullopt, 0},
                                  {lookalike, std::nullopt, 0}};
    OutputRecord pic, b;
    pic.name = "pic.bin";
    pic.inputs = {{m1, 5}, {Article("p2"), 2}};
    pic.endinput = 1;
    b.name = "b.bin";
    b.inputs = {{lookalike, 3}};
    b.endinput = 0;
    for (OutputRecord* o : {&pic, &b}) {
        o->how = OutputEnd::endline;
        o->created = true;
        settlestream(*o);
    }
    const PartsVerdict v = decideparts(plan, {pic, b}, read);
    EXPECT_EQ(v.remove, (std::vector<std::string>{"p2", "all.mbox:2"}));
    EXPECT_TRUE(v.keep.empty());
    EXPECT_EQ(v.several, std::vector<std::string>{"all.mbox"});
    EXPECT_TRUE(v.unproven.empty());
    // The second article's stray lines are its own once it fed an output.
    pic.inputs.push_back({m2, 1});
    settlestream(pic);
    const PartsVerdict w = decideparts(plan, {pic, b}, read);
    EXPECT_EQ(w.remove, std::vector<std::string>{"all.mbox:2"});
    EXPECT_EQ(w.keep, std::vector<std::string>{"p2"});
    ASSERT_EQ(w.unproven.size(), 1u);
    EXPECT_EQ(w.unproven[0].why, "stray data lines in all.mbox:2");
}

// Many articles, read and decoded in other orders than the plan's (the
// records found in the verdict's table, not by their places): each part is
// judged by its own record.
TEST(SeveralArticles, ManyArticlesInAnyOrderAreEachJudgedByTheirOwnRecord) {
    constexpr int kCount = 300;
    auto name = [](int k) { return "f" + std::to_string(k); };
    auto stray = [](int k) { return k % 7 == 3; };
    Plan plan;
    for (int k = 0; k < kCount; ++k) {
        plan.complete.push_back({Article(name(k)), "post " + std::to_string(k) + " (1/1)", 1, {}});
        plan.runsizes.push_back(1);
    }
    std::vector<InputRecord> read;
    for (int k = kCount - 1; k >= 0; --k) read.push_back({Article(name(k)), std::nullopt, stray(k) ? 2 : 0});
    std::vector<OutputRecord> outputs;
    for (int j = 0; j < kCount; ++j) {
        const int k = j * 37 % kCount;
        OutputRecord o;
        o.name = "out" + std::to_string(k);
        o.inputs = {{Article(name(k)), 3}};
        o.endinput = 0;
        o.how = OutputEnd::endline;
        o.created = true;
        settlestream(o);
        outputs.push_back(std::move(o));
    }
    const PartsVerdict v = decideparts(plan, outputs, read);
    std::vector<std::string> removed, kept, unproven;
    for (int k = 0; k < kCount; ++k) (stray(k) ? kept : removed).push_back(name(k));
    for (int j = 0; j < kCount; ++j)
        if (const int k = j * 37 % kCount; stray(k)) unproven.push_back("out" + std::to_string(k) + ": stray data lines in " + name(k));
    EXPECT_EQ(v.remove, removed);
    EXPECT_EQ(v.keep, kept);
    std::vector<std::string> told;
    for (const PartsVerdict::Unproven& u : v.unproven) told.push_back(outputs[u.output].name + ": " + u.why);
    EXPECT_EQ(told, unproven);
}

// A file opened where an article begins: the host's seek and the default
// that reads through the bytes before give the same, below a tree too.
TEST(ArticleRead, OpenedAtAnOffset) {
    test::ScratchDir scratch;
    std::filesystem::create_directory(scratch.path / "sub");
    scratch.put("f", "0123456789\r\nab");
    scratch.put("sub/g", "0123456789");
    auto real = host::open_directory(scratch.path.string());
    test::RecordingDir wrapped(scratch.path.string());  // the default: read through
    auto tree = host::treedir(*real);
    for (host::Dir* d : {real.get(), static_cast<host::Dir*>(&wrapped), tree.get()}) {
        EXPECT_EQ(test::drain(*d->open_text_at("f", 4)), "456789\nab");
        EXPECT_EQ(test::drain(*d->open_text_at("f", 0)), "0123456789\nab");
        EXPECT_EQ(test::drain(*d->open_text_at("f", 14)), "");
        EXPECT_EQ(test::drain(*d->open_text_at("f", 99)), "");
        EXPECT_FALSE(d->open_text_at("missing", 3));
        EXPECT_EQ(test::drain(*d->open_text_at("f", 2, 3)), "234");
        EXPECT_EQ(test::drain(*d->open_text_at("f", 8, 50)), "89\nab");
    }
    EXPECT_EQ(test::drain(*tree->open_text_at("sub/g", 8)), "89");
    EXPECT_FALSE(tree->open_text_at("sub/../f", 1));
}

// An mbox that grows between its articles (new mail): the articles read
// after it changed are not read at all, with one line for the file.
TEST(SeveralArticles, AFileThatChangedAfterItsArticlesWereFoundIsNotReadOn) {
    test::TestRun t;
    t.scratch.put("all.mbox", msg("pic (1/3)", "begin 644 pic.bin\n#86)C\n\n") + msg("pic (2/3)", "x\n\n") +
                                  msg("pic (3/3)", "`\nend\n"));
    auto found = splitfile(*t.dir.open_text("all.mbox"), "all.mbox");
    ASSERT_EQ(found.size(), 3u);
    Decoding d = t.run.decoding();
    processfile(d, found[0].article);
    std::ofstream(t.scratch.path / "all.mbox", std::ios::app) << msg("new", "mail\n");
    processfile(d, found[1].article);
    processfile(d, found[2].article);
    EXPECT_EQ(t.run.out.read.size(), 1u);
    const std::string line = "Changed While Read, its Articles Not Proven => all.mbox\n";
    const std::size_t at = t.con.out.find(line);
    ASSERT_NE(at, std::string::npos) << t.con.out;
    EXPECT_EQ(t.con.out.find(line, at + 1), std::string::npos) << "said once";
    EXPECT_EQ(t.con.out.find("all.mbox:2"), std::string::npos) << t.con.out;
    ASSERT_TRUE(t.run.out.current());
    EXPECT_TRUE(t.run.out.current()->missedinput);
}

}  // namespace
}  // namespace zorv
