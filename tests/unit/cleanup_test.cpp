// The clean-up: which listed parts may go, and the order in which a run
// closes its outputs, flushes, gives its list the name zorv_ok.log and
// deletes, watched through the directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "decode/output.hpp"
#include "fakes.hpp"
#include "printing.hpp"
#include "recording_dir.hpp"
#include "report/report.hpp"
#include "run/state.hpp"

namespace zorv {
namespace {

// Two postings, each complete: pic.gif in two parts, b.bin in one.
struct WatchedRun {
    // The parts are written here, before go(), so every run starts from the same three files and
    // the events can be compared between runs.
    explicit WatchedRun(std::string keys) : kbd(std::move(keys)), dir(scratch.path.string()), run(con, kbd, dir) {
        // The count character is 32 plus the bytes of the line: M (77) gives 45 and # (35) gives
        // 3. So pic.gif comes to 48 bytes over its two parts, and b.bin to 3 bytes.
        scratch.put("p1", "Subject: pic.gif (1/2)\n\nbegin 644 pic.gif\n"
                          "M86)C9&5F9VAI:FML;6YO<'%R<W1U=G=X>7I!0D-$149'2$E*2TQ-3D]045)3\n");
        // With no begin line of its own, this part's data can reach pic.gif only while that output
        // is still open from p1, so the decoding order matters.
        scratch.put("p2", "Subject: pic.gif (2/2)\n\n#86)C\n`\nend\n\n");
        scratch.put("q1", "Subject: b.bin (1/1)\n\nbegin 644 b.bin\n#86)C\n`\nend\n\n");
    }
    int go(std::vector<std::string> argv) { return run_program(run, argv); }
    // Where the first event that begins with `what` stands (events.size()
    // when there is none); `last` finds the last one.
    std::size_t at(const std::string& what, bool last = false) const {
        // Searching back from position 0 makes rfind a test of the beginning: "close pic.gif"
        // inside a longer event does not count.
        const auto& e = dir.events;
        auto match = [&](const std::string& s) { return s.rfind(what, 0) == 0; };
        if (last) {
            auto it = std::find_if(e.rbegin(), e.rend(), match);
            // A reverse iterator is turned back into a forward index here. With 5 events and the
            // match in the last one, rend - it is 5, and 5 - 1 gives index 4.
            return it == e.rend() ? e.size() : static_cast<std::size_t>(e.rend() - it - 1);
        }
        return static_cast<std::size_t>(std::find_if(e.begin(), e.end(), match) - e.begin());
    }
    // Counts events equal to the whole text, where at() accepts any event that begins with it.
    std::size_t howmany(const std::string& what) const {
        return static_cast<std::size_t>(std::count(dir.events.begin(), dir.events.end(), what));
    }
    // The order of these members matters, since they are initialised as declared: dir needs the
    // path of scratch, and run needs con, kbd and dir. They are destroyed in reverse, so run goes
    // before what it was built on.
    test::ScratchDir scratch;
    test::FakeConsole con;
    test::FakeKeyboard kbd;
    test::RecordingDir dir;
    Run run;
};

// Both rows must end with every part deleted. With /d the single key n gets there; without it a
// second key, y, is needed. The positions in dir.events then give the order of the steps.
TEST(CleanupOrder, LastOutputClosedThenFlushThenRenameThenFirstDeletion) {
    for (const auto& [argv, keys] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"zorv", "/d", "*"}, "n"}, {{"zorv", "*"}, "ny"}}) {
        // Each row needs a fresh directory, because the run before it deleted its parts.
        WatchedRun w(keys);
        ASSERT_EQ(w.go(argv), 0) << w.con.out;
        // Taking the later of the two last closes leaves open which output is closed last. If
        // either close is missing, at() gives events.size(), the maximum takes that value and the
        // ASSERT_LT below fails.
        const std::size_t closed = std::max(w.at("close pic.gif", true), w.at("close b.bin", true));
        const std::size_t synced = w.at("sync");
        const std::size_t renamed = w.at("rename .zorv_ok.new zorv_ok.log");
        // The prefix covers p1 and p2, whichever is deleted first.
        const std::size_t deleted = w.at("delete p");
        ASSERT_LT(closed, w.dir.events.size());
        EXPECT_LT(closed, synced);
        EXPECT_LT(synced, renamed);
        EXPECT_LT(renamed, deleted);
        // The list is written and closed under its temporary name, then flushed, then renamed, so
        // by the time zorv_ok.log appears its contents have been through the flush.
        EXPECT_LT(w.at("close .zorv_ok.new"), synced);  // the list itself is flushed too
        EXPECT_EQ(w.howmany("sync"), 1u);
        // This bound closes the chain: deleted is a real event, and closed, synced and renamed all
        // lie before it, so none of them can be the events.size() that stands for a missing one.
        EXPECT_LT(deleted, w.dir.events.size());
        for (const char* part : {"p1", "p2", "q1"}) EXPECT_FALSE(w.scratch.has(part)) << part;
        EXPECT_FALSE(w.scratch.has("zorv_ok.log"));
        EXPECT_FALSE(w.scratch.has(".zorv_ok.new"));
    }
}

// The first key is n in both runs and the second decides: l leaves the finished list beside the
// parts, n leaves no list at all. Neither deletes a part.
TEST(CleanupOrder, LaterKeepsTheListAfterTheFlushAndNoAnswerNeedsNone) {
    WatchedRun later("nl");
    ASSERT_EQ(later.go({"zorv", "*"}), 0);
    // A missing rename would stand at events.size() and still come after the sync, so it is the
    // text read below under the final name that shows the rename took place.
    EXPECT_LT(later.at("sync"), later.at("rename .zorv_ok.new zorv_ok.log"));
    EXPECT_EQ(later.at("delete p"), later.dir.events.size());
    EXPECT_EQ(later.scratch.text("zorv_ok.log"), "q1\np1\np2\n");

    // With no list to keep and nothing to delete, the run must not flush either.
    WatchedRun no("nn");
    ASSERT_EQ(no.go({"zorv", "*"}), 0);
    EXPECT_EQ(no.howmany("sync"), 0u);
    EXPECT_EQ(no.at("rename"), no.dir.events.size());
    EXPECT_EQ(no.at("delete p"), no.dir.events.size());
    EXPECT_FALSE(no.scratch.has("zorv_ok.log"));
    EXPECT_FALSE(no.scratch.has(".zorv_ok.new"));
    EXPECT_TRUE(no.scratch.has("p1"));
}

// ---- which parts were decoded completely

OutputRecord rec(std::vector<OutputRecord::Input> inputs, int endinput, OutputEnd how = OutputEnd::endline,
                 bool failed = false, std::string name = "out.bin") {
    OutputRecord o;
    o.name = std::move(name);
    o.inputs = std::move(inputs);
    o.endinput = endinput;
    o.how = how;
    o.failed = failed;
    settlestream(o);  // what its stream proves, drawn as a finished output's is
    return o;
}

OutputRecord missed(OutputRecord o) {
    o.missedinput = true;
    settlestream(o);
    return o;
}

struct ProvenCase {
    const char* what;
    std::vector<OutputRecord> outputs;
    // The plan's complete runs by their parts' names; run r's subjects read
    // "post r (k/n)" unless `subjects` gives one.
    std::vector<std::vector<std::string>> runs;
    std::vector<std::string> proven;
    std::vector<std::string> unread = {};  // parts never opened (every other part was read)
    std::vector<std::string> stray = {};   // parts with data lines that went into no output
    std::map<std::string, std::string> subjects = {};
    int firstpart = 1;  // the part number of each run's first part
    std::vector<std::string> unreadbegin = {};  // parts holding a begin line that no output read
};

class Proven : public ::testing::TestWithParam<ProvenCase> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProvenCase; without it a failure would print raw bytes.
void PrintTo(const ProvenCase& c, std::ostream* os) { *os << c.what << " -> proven " << test::legible(c.proven); }

TEST_P(Proven, OnlyPartsOfWholeRunsThatEveryOutputProves) {
    const ProvenCase& c = GetParam();
    Plan plan;
    std::vector<InputRecord> read;
    std::vector<std::string> listed;
    auto has = [](const std::vector<std::string>& v, const std::string& n) {
        return std::find(v.begin(), v.end(), n) != v.end();
    };
    for (std::size_t r = 0; r < c.runs.size(); ++r) {
        for (std::size_t k = 0; k < c.runs[r].size(); ++k) {
            const std::string& n = c.runs[r][k];
            auto given = c.subjects.find(n);
            const std::string subject = given != c.subjects.end() ? given->second
                                                                  : "post " + std::to_string(r) + " (" + std::to_string(k + 1) +
                                                                        "/" + std::to_string(c.runs[r].size()) + ")";
            plan.complete.push_back({n, subject, c.firstpart + static_cast<int>(k), {}});
            listed.push_back(n);
            if (!has(c.unread, n)) read.push_back({n, std::nullopt, has(c.stray, n) ? 3 : 0, has(c.unreadbegin, n) ? 1 : 0});
        }
        plan.runsizes.push_back(c.runs[r].size());
    }
    const PartsVerdict v = decideparts(plan, c.outputs, read);
    EXPECT_EQ(v.remove, c.proven);
    std::vector<std::string> rest;
    for (const std::string& n : listed)
        if (!has(c.proven, n)) rest.push_back(n);
    EXPECT_EQ(v.keep, rest);
    std::vector<std::string> failed;
    for (const OutputRecord& o : c.outputs)
        if (o.failed) failed.push_back(o.name);
    EXPECT_EQ(v.failed, failed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Proven,
    ::testing::Values(
        ProvenCase{"three_parts_each_with_data", {rec({{"a", 2}, {"b", 3}, {"c", 1}}, 2)}, {{"a", "b", "c"}}, {"a", "b", "c"}},
        ProvenCase{"begin_file_and_end_file_may_hold_nothing_else",
                   {rec({{"a", 0}, {"b", 5}, {"c", 0}}, 2)}, {{"a", "b", "c"}}, {"a", "b", "c"}},
        ProvenCase{"a_middle_file_without_data_keeps_every_part",
                   {rec({{"a", 2}, {"b", 0}, {"c", 1}}, 2)}, {{"a", "b", "c"}}, {}},
        ProvenCase{"end_registered_in_the_next_file_which_gave_nothing",
                   {rec({{"a", 2}, {"b", 1}, {"c", 0}}, 2)}, {{"a", "b", "c"}}, {"a", "b", "c"}},
        ProvenCase{"an_early_file_without_data_before_the_end_file",
                   {rec({{"a", 2}, {"b", 0}, {"c", 0}}, 2)}, {{"a", "b", "c"}}, {}},
        ProvenCase{"two_files_and_no_data_at_all", {rec({{"a", 0}, {"b", 0}}, 1)}, {{"a", "b"}}, {}},
        ProvenCase{"one_file_and_no_data", {rec({{"a", 0}}, 0)}, {{"a"}}, {"a"}},
        ProvenCase{"open_at_the_final_report", {rec({{"a", 2}, {"b", 2}}, -1, OutputEnd::open)}, {{"a", "b"}}, {}},
        ProvenCase{"given_up_at_a_begin_line_keeps_the_file_that_completed_the_next",
                   {rec({{"a", 2}, {"b", 0}}, -1, OutputEnd::givenup), rec({{"b", 2}}, 0)}, {{"a"}, {"b"}}, {}},
        // The run's data all went into the complete output: its part that
        // an output given up also read stays, the other goes.
        ProvenCase{"given_up_at_a_begin_line_in_the_first_part_of_a_run",
                   {rec({{"a", 2}, {"b", 0}}, -1, OutputEnd::givenup, false, "a.bin"), rec({{"b", 2}, {"c", 2}}, 1)},
                   {{"a"}, {"b", "c"}}, {"c"}},
        ProvenCase{"a_failed_output_that_took_no_data",
                   {rec({{"a", 0}}, -1, OutputEnd::open, true, "con"), rec({{"a", 1}, {"b", 2}}, 1)},
                   {{"a", "b"}}, {}},
        ProvenCase{"a_failed_output", {rec({{"a", 2}}, 0, OutputEnd::endline, true)}, {{"a"}}, {}},
        // A failed output keeps the parts of its own run only.
        ProvenCase{"a_failed_output_elsewhere",
                   {rec({{"a", 2}}, 0), rec({{"b", 2}}, 0, OutputEnd::endline, true, "b.bin")}, {{"a"}, {"b"}}, {"a"}},
        ProvenCase{"a_failed_output_in_one_part_of_a_run",
                   {rec({{"a", 2}}, 0), rec({{"b", 2}}, 0, OutputEnd::endline, true, "b.bin"), rec({{"c", 1}}, 0)},
                   {{"a", "b"}, {"c"}}, {"c"}},
        ProvenCase{"a_part_could_not_be_opened_while_the_output_was_open",
                   {missed(rec({{"a", 2}, {"c", 2}}, 1))}, {{"a", "b", "c"}}, {}, {"b"}},
        ProvenCase{"a_part_of_the_run_never_opened", {rec({{"a", 2}, {"b", 2}}, 1)}, {{"a", "b", "c"}}, {}, {"c"}},
        ProvenCase{"data_lines_that_went_into_no_output",
                   {rec({{"a", 2}}, 0)}, {{"a", "b"}}, {}, {}, {"b"}},
        ProvenCase{"written_over_by_a_later_output_of_the_same_name",
                   {rec({{"a", 2}}, 0, OutputEnd::endline, false, "pic.gif"),
                    rec({{"b", 2}}, 0, OutputEnd::endline, false, "PIC.GIF")},
                   {{"a"}, {"b"}}, {"b"}},
        ProvenCase{"subjects_that_differ_apart_from_the_part_numbers",
                   {rec({{"a", 2}, {"b", 1}}, 1)}, {{"a", "b"}}, {}, {}, {},
                   {{"a", "a.gif (1/2)"}, {"b", "b.gif (2/2)"}}},
        ProvenCase{"subjects_alike_but_for_widened_part_numbers",
                   {rec({{"a", 2}, {"b", 2}, {"c", 1}}, 2)}, {{"a", "b", "c"}}, {"a", "b", "c"}, {}, {},
                   {{"a", "x [01/10] y"}, {"b", "x [02/10] y"}, {"c", "x [10/10] y"}}},
        // An end line too early: the later parts are read with no output open.
        ProvenCase{"later_parts_read_with_no_output_open", {rec({{"a", 2}}, 0)}, {{"a", "b", "c"}}, {}},
        ProvenCase{"a_part_0_that_no_output_read", {rec({{"a", 2}, {"b", 1}}, 1)}, {{"n", "a", "b"}}, {"a", "b"}, {}, {},
                   {}, 0},
        ProvenCase{"never_read_by_an_output", {rec({{"a", 2}}, 0)}, {{"a"}, {"text", "gone"}}, {"a"}, {"gone"}},
        ProvenCase{"a_name_an_output_was_written_to", {rec({{"self.uue", 2}}, 0, OutputEnd::endline, false, "SELF.UUE")},
                   {{"self.uue"}}, {}},
        ProvenCase{"two_outputs_in_one_file_both_complete",
                   {rec({{"a", 1}}, 0, OutputEnd::endline, false, "one.bin"), rec({{"a", 1}, {"b", 1}}, 1)},
                   {{"b"}, {"a"}}, {"b", "a"}},
        ProvenCase{"nothing_listed", {rec({{"a", 1}}, 0)}, {}, {}},
        // Damaged data (stray base64, a boundary that never came) keeps the
        // output's own parts, and only those.
        ProvenCase{"a_damaged_output_keeps_its_parts",
                   {[] { auto o = rec({{"a", 1}}, 0);
                        evidence::markwrong(evidence::item(o.evidence, Evidence::Kind::stream), "1 stray character");
                        return o; }(),
                    rec({{"b", 1}}, 0, OutputEnd::endline, false, "b.bin")},
                   {{"a"}, {"b"}}, {"b"}},
        // A stream held unproven for a reason stays so when it is settled
        // (a body whose end nothing shows, fragments that disagree), and a
        // digest that does not match is damage: each keeps its own parts.
        ProvenCase{"an_unproven_output_keeps_its_parts",
                   {[] { OutputRecord o;
                        o.inputs = {{"a", 1}};
                        evidence::markunproven(evidence::item(o.evidence, Evidence::Kind::stream), "its end not shown");
                        auto r = rec(o.inputs, 0);
                        r.evidence = o.evidence;
                        settlestream(r);
                        return r; }(),
                    rec({{"b", 1}}, 0, OutputEnd::endline, false, "b.bin")},
                   {{"a"}, {"b"}}, {"b"}},
        ProvenCase{"a_digest_that_does_not_match",
                   {[] { auto o = rec({{"a", 1}}, 0);
                        evidence::markwrong(evidence::item(o.evidence, Evidence::Kind::digest), "its Content-MD5 does not match");
                        return o; }(),
                    [] { auto o = rec({{"b", 1}}, 0, OutputEnd::endline, false, "b.bin");
                        evidence::settle(evidence::item(o.evidence, Evidence::Kind::digest), true);
                        return o; }()},
                   {{"a"}, {"b"}}, {"b"}},
        // A begin line in a part that no output read: its data went nowhere.
        ProvenCase{"a_begin_line_no_output_read", {rec({{"a", 2}}, 0), rec({{"b", 2}}, 0, OutputEnd::endline, false, "b.bin")},
                   {{"a"}, {"b"}}, {"b"}, {}, {}, {}, 1, {"a"}}),
    [](const auto& info) { return std::string(info.param.what); });


// ---- which outputs are proven whole (the exit status goes by it)

struct WholeCase {
    const char* what;
    std::vector<OutputRecord> outputs;
    std::vector<std::vector<std::string>> runs;  // subjects "post r (k/n)" unless `subjects` gives one
    // The outputs not proven whole, each as "name: why".
    std::vector<std::string> unproven;
    std::vector<std::string> unread = {};
    std::vector<std::string> stray = {};
    std::map<std::string, std::string> subjects = {};
    std::vector<PlannedPart> suspects = {};  // read too
};

class Whole : public ::testing::TestWithParam<WholeCase> {};

void PrintTo(const WholeCase& c, std::ostream* os) { *os << c.what << " -> " << test::legible(c.unproven); }

TEST_P(Whole, EveryOutputWrittenIsProvenOrSaysWhy) {
    const WholeCase& c = GetParam();
    Plan plan;
    std::vector<InputRecord> read;
    auto has = [](const std::vector<std::string>& v, const std::string& n) {
        return std::find(v.begin(), v.end(), n) != v.end();
    };
    for (std::size_t r = 0; r < c.runs.size(); ++r) {
        for (std::size_t k = 0; k < c.runs[r].size(); ++k) {
            const std::string& n = c.runs[r][k];
            auto given = c.subjects.find(n);
            const std::string subject = given != c.subjects.end()
                                            ? given->second
                                            : "post " + std::to_string(r) + " (" + std::to_string(k + 1) + "/" +
                                                  std::to_string(c.runs[r].size()) + ")";
            plan.complete.push_back({n, subject, static_cast<int>(k) + 1, {}});
            if (!has(c.unread, n)) read.push_back({n, std::nullopt, has(c.stray, n) ? 3 : 0});
        }
        plan.runsizes.push_back(c.runs[r].size());
    }
    plan.suspects = c.suspects;
    for (const PlannedPart& p : c.suspects)
        read.push_back({p.article, std::nullopt, has(c.stray, p.article.file) ? 3 : 0});
    const PartsVerdict v = decideparts(plan, c.outputs, read);
    std::vector<std::string> got;
    for (const PartsVerdict::Unproven& u : v.unproven) got.push_back(c.outputs[u.output].name + ": " + u.why);
    EXPECT_EQ(got, c.unproven);
    // The deletion goes by the same rule: no part of an unproven output goes.
    for (const PartsVerdict::Unproven& u : v.unproven)
        for (const OutputRecord::Input& in : c.outputs[u.output].inputs)
            EXPECT_EQ(std::count(v.remove.begin(), v.remove.end(), in.article.file), 0) << in.article.file;
}

OutputRecord created(OutputRecord o) {
    o.created = !o.failed;
    return o;
}

OutputRecord yencrec(bool verified, std::vector<OutputRecord::Input> inputs, std::string name) {
    OutputRecord o = created(rec(std::move(inputs), 0, OutputEnd::open, false, std::move(name)));
    // As a yEnc output's check gives it: its stream, its parts' CRCs, its size.
    o.evidence.clear();
    for (Evidence::Kind kind : {Evidence::Kind::stream, Evidence::Kind::partcrc, Evidence::Kind::size})
        evidence::settle(evidence::item(o.evidence, kind), true);
    if (!verified) evidence::markwrong(evidence::item(o.evidence, Evidence::Kind::partcrc), "CRC failed in part 2");
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Whole,
    ::testing::Values(
        WholeCase{"a_clean_posting", {created(rec({{"a", 2}, {"b", 2}}, 1))}, {{"a", "b"}}, {}},
        WholeCase{"nothing_decoded", {}, {{"a"}}, {}},
        WholeCase{"end_line_not_found",
                  {created(rec({{"a", 2}, {"b", 2}}, -1, OutputEnd::open, false, "pic.gif"))}, {{"a", "b"}},
                  {"pic.gif: END line not found"}},
        WholeCase{"given_up_at_a_begin_line",
                  {created(rec({{"a", 2}}, -1, OutputEnd::givenup, false, "one.bin")), created(rec({{"a", 1}}, 0))},
                  {{"a"}}, {"one.bin: END line not found"}},
        WholeCase{"damaged_data",
                  {[] {
                      auto o = created(rec({{"a", 1}}, 0));
                      evidence::markwrong(evidence::item(o.evidence, Evidence::Kind::stream),
                                          "1 damaged data line, 1 repaired");
                      return o;
                  }()},
                  {{"a"}}, {"out.bin: damaged data (1 damaged data line, 1 repaired)"}},
        WholeCase{"a_part_not_opened_while_it_was_open", {created(missed(rec({{"a", 2}, {"c", 2}}, 1)))},
                  {{"a", "b", "c"}}, {"out.bin: a part could not be opened"}, {"b"}},
        WholeCase{"a_part_of_its_posting_never_opened", {created(rec({{"a", 2}, {"b", 2}}, 1))}, {{"a", "b", "c"}},
                  {"out.bin: a part of its posting could not be opened: c"}, {"c"}},
        WholeCase{"a_middle_part_without_data", {created(rec({{"a", 2}, {"b", 0}, {"c", 1}}, 2))}, {{"a", "b", "c"}},
                  {"out.bin: no data lines in b"}},
        // "endless thanks" ends it in the middle part: the rest goes nowhere.
        WholeCase{"an_end_line_too_early", {created(rec({{"a", 2}, {"b", 1}}, 1))}, {{"a", "b", "c"}},
                  {"out.bin: stray data lines in b"}, {}, {"b", "c"}},
        WholeCase{"the_last_part_read_by_no_output", {created(rec({{"a", 2}, {"b", 2}}, 1))}, {{"a", "b", "c"}},
                  {"out.bin: a part of its posting went into no output: c"}},
        WholeCase{"parts_of_differing_subjects_joined", {created(rec({{"x1", 3}, {"x2", 3}}, 1, OutputEnd::endline, false, "a.gif"))},
                  {{"x1", "x2"}}, {"a.gif: parts of differing subjects joined"}, {}, {},
                  {{"x1", "a.gif (1/2)"}, {"x2", "b.gif (2/2)"}}},
        // Suspects answered Y: parts of a posting that lacks one.
        WholeCase{"suspects_of_a_posting_missing_a_part",
                  {created(rec({{"p.01", 2}, {"p.03", 2}}, 1, OutputEnd::endline, false, "pic.gif"))}, {},
                  {"pic.gif: a part of an incomplete posting: p.01"}, {}, {}, {},
                  {{"p.01", "pic (1/3)", 1, {}}, {"p.03", "pic (3/3)", 3, {}}}},
        WholeCase{"a_suspect_without_a_part_number_proves_itself", {created(rec({{"x", 2}}, 0))}, {}, {}, {}, {}, {},
                  {{"x", "No Subject x", 0, {}}}},
        WholeCase{"a_yenc_output_proven_by_its_check_wherever_it_stands", {yencrec(true, {{"s.3", 0}}, "one.bin")}, {},
                  {}, {}, {}, {}, {{"s.3", "set (3/5)", 3, {}}}},
        WholeCase{"a_yenc_output_that_failed_its_check", {yencrec(false, {{"y", 0}}, "y.bin")}, {{"y"}},
                  {"y.bin: CRC failed in part 2"}},
        // Written over later in the run: it was written all the same.
        WholeCase{"an_unproven_output_written_over_by_a_proven_one",
                  {created(rec({{"a", 2}}, -1, OutputEnd::givenup, false, "d.bin")),
                   created(rec({{"a", 2}}, 0, OutputEnd::endline, false, "d.bin"))},
                  {{"a"}}, {"d.bin: END line not found"}},
        // A failed output is told as failed (exit status 3), not here.
        WholeCase{"a_failed_output", {rec({{"a", 2}}, 0, OutputEnd::endline, true)}, {{"a"}}, {}},
        // One bad output among good ones: only it.
        WholeCase{"one_of_two_postings",
                  {created(rec({{"a", 2}}, 0, OutputEnd::endline, false, "a.bin")),
                   created(rec({{"b", 2}}, -1, OutputEnd::open, false, "b.bin"))},
                  {{"a"}, {"b"}}, {"b.bin: END line not found"}}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace zorv
