#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>

#include "fakes.hpp"
#include "printing.hpp"
#include "fileset/fileset.hpp"
#include "ordering/exchange.hpp"
#include "ordering/ordering.hpp"
#include "report/report.hpp"

namespace zorv {
namespace {

// ---------------------------------------------------------------- subjects

struct SubjectCase {
    std::string line;
    // The text after "Subject:" and its blanks, with the left number padded by zeros.
    std::string subject;
    int left;
    int right;
};

class Subject : public ::testing::TestWithParam<SubjectCase> {};

void PrintTo(const SubjectCase& c, std::ostream* os) {
    *os << test::legible(c.line) << " -> " << test::legible(c.subject) << " part " << c.left << " of " << c.right;
}

TEST_P(Subject, Table) {
    const auto& c = GetParam();
    SubjectParts p = parsesubject(c.line);
    EXPECT_EQ(p.subject, c.subject) << c.line;
    EXPECT_EQ(p.left, c.left) << c.line;
    EXPECT_EQ(p.right, c.right) << c.line;
}

// The last number pair in the line counts, so "1/2 of file (3/4)" gives 3 and 4, and a date such
// as 12/25/95 at the end wins with 25 and 95. The left number is padded to the digits of the right
// one, because subjects are sorted as text: "x (2/100)" becomes "x (002/100)" and so comes before
// "x (010/100)". A left number that is already wider, as in 12/5, is left alone. The limit is on
// the value and not on the digits: the right number of 22 digits is still read as 9.
INSTANTIATE_TEST_SUITE_P(
    Lines, Subject,
    ::testing::Values(
        SubjectCase{"Subject: pic.gif (2/12)", "pic.gif (02/12)", 2, 12},
        SubjectCase{"Subject: [10/12]", "[10/12]", 10, 12},
        SubjectCase{"Subject: x (2/100)", "x (002/100)", 2, 100},
        SubjectCase{"Subject: x (10/100)", "x (010/100)", 10, 100},
        SubjectCase{"Subject: x (1/1000)", "x (0001/1000)", 1, 1000},
        SubjectCase{"Subject: hello world", "hello world", 0, 0},
        SubjectCase{"Subject:   Re: a/b", "Re: a/b", 0, 0},
        SubjectCase{"Subject: part /5", "part /5", 0, 0},
        SubjectCase{"Subject: 1/2 of file (3/4)", "1/2 of file (3/4)", 3, 4},
        SubjectCase{"Subject: file (12/5)", "file (12/5)", 12, 5},
        SubjectCase{"Subject: a (003/5)", "a (003/5)", 3, 5},
        SubjectCase{"Subject: file (1/2) 12/25/95", "file (1/2) 12/25/95", 25, 95},
        SubjectCase{"Subject:pic (1/2)", "pic (1/2)", 1, 2},
        // yEnc posters' subjects: the part within the file is the last
        // number pair, the file's place in the set ([01/10]) comes before
        SubjectCase{"Subject: [01/10] - \"file.rar\" yEnc (1/50)", "[01/10] - \"file.rar\" yEnc (01/50)", 1, 50},
        SubjectCase{"Subject: file.rar (1/50) yEnc", "file.rar (01/50) yEnc", 1, 50},
        SubjectCase{"Subject: [3/10] - \"a.nfo\" yEnc 1234 bytes", "[03/10] - \"a.nfo\" yEnc 1234 bytes", 3, 10},
        // edges
        SubjectCase{"Subject:", "", 0, 0},
        SubjectCase{"Subject:    ", "", 0, 0},
        SubjectCase{"Subject: x (1/2) a/", "x (1/2) a/", 1, 2},   // a slash at the end is passed over
        SubjectCase{"Subject: x (1/2) a/b", "x (1/2) a/b", 1, 2},  // and one followed by a letter
        SubjectCase{"Subject: x (0/3)", "x (0/3)", 0, 3},
        SubjectCase{"Subject:\tx (1/2)", "\tx (1/2)", 1, 2},       // only blanks are passed over
        SubjectCase{"Subject: 7/9", "7/9", 7, 9},
        SubjectCase{"Subject: x (1/32767)", "x (00001/32767)", 1, 32767},
        // above the part limit: no numbers, but the text is still widened
        SubjectCase{"Subject: x (1/32768)", "x (00001/32768)", 0, 0},
        SubjectCase{"Subject: x (40000/5)", "x (40000/5)", 0, 0},
        SubjectCase{"Subject: x (2/0000000000000000000009)", "x (0000000000000000000002/0000000000000000000009)", 2, 9},
        SubjectCase{"Subject: long subject text that goes on and on beyond seventy-eight characters (07/12)",
                    "long subject text that goes on and on beyond seventy-eight characters (07/12)", 7, 12}));

TEST(GetSubject, FillsTheNodeAndNothingElse) {
    node n;
    // Preset so that the checks below show these fields are left as they were.
    n.filename = "a.01";
    n.datetime = "kept";
    get_subject("Subject: pic.gif (2/12)", n);
    EXPECT_EQ(n.subject, "pic.gif (02/12)");
    EXPECT_EQ(n.left, 2);
    EXPECT_EQ(n.right, 12);
    EXPECT_EQ(n.filename, "a.01");
    EXPECT_EQ(n.datetime, "kept");
}

TEST(GetSubject, AWideningBeyondTheLongestLineIsKeptWholeInTheNode) {
    node n;
    // 14 characters, 470 nines and the bracket make 485, just below the 490 at which a header line
    // is no longer examined.
    std::string line = "Subject: x (1/" + std::string(470, '9') + ")";
    ASSERT_LT(line.size(), 490u);
    get_subject(line, n);
    // "Subject: " takes 9 characters away and padding the 1 to 470 digits adds 469, so 485 becomes
    // 945.
    EXPECT_EQ(n.subject.size(), line.size() - 9 + 469);
    // The right number is above the part limit, so the pair does not count although the text was
    // widened.
    EXPECT_EQ(n.left, 0);
}

// ---------------------------------------------------------------- header scan

struct ScanCase {
    const char* name;
    std::string file;
    std::string subject;
    std::string datetime;
    int left;
    int right;
};

// Makes n filler lines that are neither Subject nor Date, to push a real field down to a chosen
// line.
std::string lines(int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += "X-Header: " + std::to_string(k) + "\n";
    return s;
}

class HeaderScan : public ::testing::TestWithParam<ScanCase> {};

void PrintTo(const ScanCase& c, std::ostream* os) {
    *os << "file " << test::legible(c.file) << " -> subject " << test::legible(c.subject) << ", date "
        << test::legible(c.datetime) << ", part " << c.left << " of " << c.right;
}

TEST_P(HeaderScan, Table) {
    const auto& c = GetParam();
    test::TestRun t;
    // The name must be "art", since it appears in the expected text for a missing subject.
    t.scratch.put("art", c.file);
    node n;
    n.filename = "art";
    auto in = t.dir.open_text("art");
    ASSERT_TRUE(in);
    scanheader(n, in.get());
    EXPECT_EQ(n.subject, c.subject);
    EXPECT_EQ(n.datetime, c.datetime);
    EXPECT_EQ(n.left, c.left);
    EXPECT_EQ(n.right, c.right);
}

// The kept date is what follows "Date:", including the blank, so the expected values start with
// one.
const std::string kDate = "Date: Mon, 3 Apr 95 10:00:00 GMT\n";
// In ASCII the tilde comes after letters and digits, so such entries sort behind ordinary
// subjects.
const std::string kNoSub = "~NO SUBJECT - art";

// The scan looks at 26 lines at most, and a line of 490 characters ends it, with the line feed not
// counted: "X: " and 486 letters make 489 and are passed, one letter more stops the scan before
// the Subject. The date is cut at 40 characters, here the blank and 39 letters, so XYZ is lost. A
// last line without a line feed is not used, while a carriage return before the line feed is
// removed. The field names are matched by exact case and only at the start of a line.
INSTANTIATE_TEST_SUITE_P(
    Files, HeaderScan,
    ::testing::Values(
        ScanCase{"both", "From: a\nSubject: x (1/2)\n" + kDate + "\nbody\n", "x (1/2)", " Mon, 3 Apr 95 10:00:00 GMT", 1,
                 2},
        ScanCase{"date_first", kDate + "Subject: x (1/2)\n", "x (1/2)", " Mon, 3 Apr 95 10:00:00 GMT", 1, 2},
        ScanCase{"neither", "From: a\n\nbody\n", kNoSub, "~~NO_DATE_TIME", 0, 0},
        ScanCase{"empty_file", "", kNoSub, "~~NO_DATE_TIME", 0, 0},
        ScanCase{"subject_as_line_26", lines(25) + "Subject: x (1/1)\n", "x (1/1)", "~~NO_DATE_TIME", 1, 1},
        ScanCase{"subject_as_line_27", lines(26) + "Subject: x (1/1)\n", kNoSub, "~~NO_DATE_TIME", 0, 0},
        ScanCase{"line_of_489_is_examined", "X: " + std::string(486, 'a') + "\nSubject: y (1/2)\n", "y (1/2)",
                 "~~NO_DATE_TIME", 1, 2},
        ScanCase{"line_of_490_ends_the_scan", "X: " + std::string(487, 'a') + "\nSubject: y (1/2)\n" + kDate, kNoSub,
                 "~~NO_DATE_TIME", 0, 0},
        ScanCase{"subject_line_of_489", "Subject: " + std::string(477, 'z') + "1/2\n",
                 std::string(477, 'z') + "1/2", "~~NO_DATE_TIME", 1, 2},
        ScanCase{"other_case_and_leading_blank_are_no_subject", "subject: a (1/2)\n Subject: b (1/2)\nSUBJECT: c\n",
                 kNoSub, "~~NO_DATE_TIME", 0, 0},
        ScanCase{"first_subject_and_date_count", "Subject: a (1/2)\nDate: one\nSubject: b (2/2)\nDate: two\n",
                 "a (1/2)", " one", 1, 2},
        ScanCase{"date_alone", "Date:\n", kNoSub, "", 0, 0},
        ScanCase{"date_keeps_40", "Date: " + std::string(39, 'd') + "XYZ\n", kNoSub, " " + std::string(39, 'd'), 0, 0},
        ScanCase{"last_line_without_line_feed", "From: a\nSubject: x (1/2)", kNoSub, "~~NO_DATE_TIME", 0, 0},
        ScanCase{"crlf_line_ends", "From: a\r\nSubject: x (1/2)\r\nDate: d\r\n", "x (1/2)", " d", 1, 2},
        ScanCase{"ctrl_z_ends_the_data", "From: a\n\x1aSubject: x (1/2)\n", kNoSub, "~~NO_DATE_TIME", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderScanOpen, AFileThatCannotBeOpenedGetsBothDefaults) {
    node n;
    n.filename = "gone.01";
    // Old values that have to be overwritten even though there is no stream to read.
    n.subject = "stale";
    n.left = 4;
    scanheader(n, nullptr);
    EXPECT_EQ(n.subject, "~NO SUBJECT - gone.01");
    EXPECT_EQ(n.datetime, "~~NO_DATE_TIME");
    EXPECT_EQ(n.left, 0);
    EXPECT_EQ(n.right, 0);
}

// ---------------------------------------------------------------- analyze

struct Part {
    int left;
    int right;
};

struct ShapeCase {
    const char* name;
    // Numbers here are positions in this list, which also serve as the names of the nodes.
    std::vector<Part> parts;   // in sorted order
    // Entries that belong to no complete run.
    std::vector<int> front;    // node numbers placed at the front, in order
    // Entries of complete runs. The first one lies in the highest slot, so the table is read
    // downwards.
    std::vector<int> rear;     // node numbers placed in the rear, from the top down
};

class Analyze : public ::testing::TestWithParam<ShapeCase> {};

void PrintTo(const ShapeCase& c, std::ostream* os) {
    auto numbers = [](const std::vector<int>& v) {
        std::string s = "{";
        for (std::size_t k = 0; k < v.size(); ++k) s += (k ? " " : "") + std::to_string(v[k]);
        return s + "}";
    };
    *os << "parts {";
    for (std::size_t k = 0; k < c.parts.size(); ++k)
        *os << (k ? " " : "") << c.parts[k].left << "/" << c.parts[k].right;
    *os << "} -> front " << numbers(c.front) << ", rear " << numbers(c.rear);
}

TEST_P(Analyze, Shapes) {
    const auto& c = GetParam();
    // One node more than there are parts: it stands behind the last part, and the index given to
    // analyze stops before it.
    std::vector<node> nodes(c.parts.size() + 1);
    for (std::size_t k = 0; k < c.parts.size(); ++k) {
        nodes[k].filename = std::to_string(k);
        nodes[k].left = c.parts[k].left;
        nodes[k].right = c.parts[k].right;
    }
    nodes.back().filename = "end";
    Ordering ord;
    // The ordering holds pointers into nodes, so the vector must not grow from here on.
    for (auto& n : nodes) ord.subject_node.push_back(&n);
    // Slots 0 to 500, filled from both ends.
    ord.temp_sub_node.assign(501, nullptr);
    // The next free slot at either end. analyze moves left_ptr up and right_ptr down, so the
    // filled slots are those below left_ptr and those above right_ptr.
    int left_ptr = 0, right_ptr = 500;
    // The last argument is the index of the last part and not a count; an empty list passes -1.
    analyze(ord, left_ptr, right_ptr, static_cast<int>(c.parts.size()) - 1);
    std::vector<int> front, rear;
    for (int k = 0; k < left_ptr; ++k) front.push_back(std::stoi(ord.temp_sub_node[k]->filename));
    for (int k = 500; k > right_ptr; --k) rear.push_back(std::stoi(ord.temp_sub_node[k]->filename));
    EXPECT_EQ(front, c.front);
    EXPECT_EQ(rear, c.rear);
}

// A run is complete when it starts at 1, or at 0, rises by one and reaches its total; it then goes
// to the rear. With 1/3, 1/3, 2/3, 3/3 the first node is followed by no 2/3 and goes to the front,
// and the run starts again at the second. With 1/3, 2/3, 2/3, 3/3 the repeat breaks the run in the
// middle, so all four go to the front. A change of total breaks a run too, and the entry that
// broke it can start the next one, as in 1/3, 2/3, 1/2, 2/2.
INSTANTIATE_TEST_SUITE_P(
    Runs, Analyze,
    ::testing::Values(
        ShapeCase{"zero_one_two_of_two", {{0, 2}, {1, 2}, {2, 2}}, {}, {0, 1, 2}},
        ShapeCase{"one_two_of_two", {{1, 2}, {2, 2}}, {}, {0, 1}},
        ShapeCase{"repeated_first_part", {{1, 3}, {1, 3}, {2, 3}, {3, 3}}, {0}, {1, 2, 3}},
        ShapeCase{"repeated_middle_part", {{1, 3}, {2, 3}, {2, 3}, {3, 3}}, {0, 1, 2, 3}, {}},
        ShapeCase{"missing_part", {{1, 3}, {3, 3}}, {0, 1}, {}},
        ShapeCase{"one_of_one", {{1, 1}}, {}, {0}},
        ShapeCase{"one_of_two_alone", {{1, 2}}, {0}, {}},
        ShapeCase{"no_numbers", {{0, 0}, {1, 1}, {0, 0}}, {0, 2}, {1}},
        ShapeCase{"no_start", {{2, 3}, {3, 3}, {12, 5}, {1, 0}}, {0, 1, 2, 3}, {}},
        ShapeCase{"two_runs_and_a_break", {{1, 2}, {2, 2}, {1, 3}, {2, 3}, {1, 1}}, {2, 3}, {0, 1, 4}},
        ShapeCase{"break_starts_a_new_run", {{1, 3}, {2, 3}, {1, 2}, {2, 2}}, {0, 1}, {2, 3}},
        ShapeCase{"zero_start_needs_part_zero", {{0, 2}, {1, 2}}, {0, 1}, {}},
        ShapeCase{"large_total_meets_the_end", {{1, 32767}, {2, 32767}}, {0, 1}, {}},
        ShapeCase{"nothing", {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- exchange sort

// The sort exactly as it is described, for comparison.
void directexchangesort(std::vector<std::pair<std::string, int>>& v) {
    // After round i the smallest of the remaining keys is in slot i. Equal keys are not swapped
    // with each other, but a swap can carry an entry past its equals: b0, b1, a2 becomes a2, b1,
    // b0. That makes the result differ from a stable sort, and exchangesort has to give exactly
    // this order.
    for (std::size_t i = 0; i < v.size(); ++i)
        for (std::size_t j = i + 1; j < v.size(); ++j)
            if (v[i].first > v[j].first) std::swap(v[i], v[j]);
}

TEST(ExchangeSort, EqualKeysComeOutAsTheDirectSortLeavesThem) {
    // A fixed seed gives the same inputs in each run, so a failing trial can be repeated by its
    // number.
    std::mt19937 rng(12345);
    int unstable = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        // 0 to 39 entries, so empty and single inputs occur as well.
        const int n = static_cast<int>(rng() % 40);
        // So few different keys force many equal ones: up to 3 in every third trial, otherwise up
        // to 8.
        const int keys = 1 + static_cast<int>(rng() % (trial % 3 == 0 ? 3 : 8));
        std::vector<std::pair<std::string, int>> v;
        // The number is the entry's starting position. It is not part of the key, but comparing
        // whole pairs shows when equal keys come out in another order.
        for (int k = 0; k < n; ++k) v.push_back({std::string(1, static_cast<char>('a' + rng() % keys)), k});
        auto direct = v;
        directexchangesort(direct);
        auto fast = v;
        exchangesort(std::span(fast), [](const auto& e) -> const std::string& { return e.first; });
        ASSERT_EQ(fast, direct) << "trial " << trial;
        auto stable = v;
        std::stable_sort(stable.begin(), stable.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Counts the inputs on which a stable sort would give a different answer, so a plain
        // stable sort could not pass here.
        if (stable != direct) ++unstable;
    }
    EXPECT_GT(unstable, 1000);  // the inputs really exercise the order of equal keys
}

TEST(ExchangeSort, LargeInputsWithManyEqualKeys) {
    std::mt19937 rng(777);
    for (int keys : {2, 10, 50, 400}) {
        std::vector<std::pair<std::string, int>> v;
        // With 1500 entries the direct sort makes 1124250 comparisons for each key count.
        for (int k = 0; k < 1500; ++k) {
            // keys that share long prefixes and differ in bytes above 127 too
            std::string key = "pic.gif (" + std::to_string(rng() % keys) + "/9)";
            // The key without this byte is a prefix of the key with it, so the longer one sorts
            // behind it.
            if (rng() % 7 == 0) key.push_back(static_cast<char>(0xe9));
            v.push_back({key, k});
        }
        auto direct = v;
        directexchangesort(direct);
        exchangesort(std::span(v), [](const auto& e) -> const std::string& { return e.first; });
        EXPECT_EQ(v, direct) << keys << " keys";
    }
}

TEST(ExchangeSort, DescendingAndAlternatingShapes) {
    // Repeated descending keys, two keys in turn, a mixture, and empty keys, which sort before all
    // others.
    std::vector<std::vector<std::string>> shapes{
        {"e", "d", "c", "b", "a", "e", "d", "c", "b", "a"},
        {"b", "a", "b", "a", "b", "a", "b", "a", "b", "a", "b"},
        {"c", "c", "c", "a", "b", "a", "c", "b", "a", "c"},
        {"", "a", "", "b", ""}};
    for (const auto& keys : shapes) {
        std::vector<std::pair<std::string, int>> v;
        for (std::size_t k = 0; k < keys.size(); ++k) v.push_back({keys[k], static_cast<int>(k)});
        auto direct = v;
        directexchangesort(direct);
        exchangesort(std::span(v), [](const auto& e) -> const std::string& { return e.first; });
        EXPECT_EQ(v, direct);
    }
}

// ---------------------------------------------------------------- sortname

struct Article {
    std::string name;
    std::string subject;  // without "Subject: "; empty: no Subject line
    std::string date;     // without "Date:"; empty: no Date line
};

class SortName : public ::testing::Test {
protected:
    explicit SortName(std::string keys = "y") : t(std::move(keys)) {}
    void put(const std::vector<Article>& arts) {
        for (const auto& a : arts) {
            std::string text = "From: poster@example.org\n";
            if (!a.subject.empty()) text += "Subject: " + a.subject + "\n";
            if (!a.date.empty()) text += "Date:" + a.date + "\n";
            text += "\nbody\n";
            t.scratch.put(a.name, text);
        }
    }
    // A normal run's ordering step over "*.*", with the log on.
    void order(const std::string& keys) {
        t.kbd.in = keys;
        t.run.opt.logfile = true;
        startlistrun(t.run, "*.*", "*.*");
        plan = sortname({t.run.names, t.run.bounds, t.run.dir, t.run.voice, ListEnd::above});
        t.run.voice.logfp.reset();
    }
    // The ordering step over a given name list and range.
    void order(const std::vector<std::string>& names, const Bounds& bounds, ListEnd end = ListEnd::last) {
        plan = sortname({names, bounds, t.run.dir, t.run.voice, end});
    }
    std::string log() { return t.scratch.text("zorv.log"); }
    // The parts of the complete runs, as the OK list's lines will read.
    std::string oklist() {
        std::string s;
        for (const PlannedPart& p : plan.complete) s += p.article.file + "\n";
        return s;
    }
    // The names the decode step reads, a line each.
    std::string decodeorder() {
        std::string s;
        for (const zorv::Article& n : plan.decodeorder) s += n.file + "\n";
        return s;
    }
    Plan plan;
    test::TestRun t;
};

// By subject the picture's parts come as 1/3, 2/3, 2/3, 3/3, and the repeat keeps them from being
// a run. By date the order is a4, a1, a3, a2, a5, in which a1, a3 and a2 read 1/3, 2/3, 3/3 and
// make a complete run. The undivided a4 and the later copy a5 remain as suspects.
const std::vector<Article> kWorked{{"a1.txt", "pic.gif (1/3)", " Mon, 3 Apr 95 10:00:00 GMT"},
                                   {"a2.txt", "pic.gif (3/3)", " Mon, 3 Apr 95 10:02:00 GMT"},
                                   {"a3.txt", "pic.gif (2/3)", " Mon, 3 Apr 95 10:01:00 GMT"},
                                   {"a4.txt", "hello", " Mon, 3 Apr 95 09:00:00 GMT"},
                                   {"a5.txt", "pic.gif (2/3)", " Tue, 4 Apr 95 08:00:00 GMT"}};

TEST_F(SortName, WorkedExampleAnsweredYes) {
    put(kWorked);
    order("xy");  // a refused key first
    EXPECT_EQ(t.con.out,
              "NOTICE: The following files suspected have some errors.\n"
              "        i.e. Missing Parts/Duplicated/Without or Incorrect Subject Line\n"
              "FILE => a4.txt || SUBJECT => hello\n"
              "FILE => a5.txt || SUBJECT => pic.gif (2/3)\n"
              "\nDecoded those Suspected Error Parts (Y/N) ?\n");
    ASSERT_EQ(plan.runsizes.size(), 1u);
    std::string run;
    for (const PlannedPart& p : plan.run(0)) run += p.article.file + " " + p.subject + "\n";
    EXPECT_EQ(run, "a1.txt pic.gif (1/3)\na3.txt pic.gif (2/3)\na2.txt pic.gif (3/3)\n");
    ASSERT_EQ(plan.suspects.size(), 2u);
    EXPECT_EQ(plan.suspects[1].article.file, "a5.txt");
    EXPECT_EQ(plan.suspects[1].subject, "pic.gif (2/3)");
    EXPECT_TRUE(plan.found);
    EXPECT_EQ(decodeorder(), "a1.txt\na3.txt\na2.txt\na4.txt\na5.txt\n");
    EXPECT_EQ(log(),
              "LOG File for UUDeCoded File(s):\n\n"
              "The following files suspected have some errors.\n"
              "i.e. Missing Parts/Duplicated/Without or Incorrect Subject Line.\n\n"
              "FILE => a4.txt || SUBJECT => hello\n"
              "FILE => a5.txt || SUBJECT => pic.gif (2/3)\n"
              "\n\nAll Files Sorted List\n\n"
              "Filename => a1.txt || SUBJECT => pic.gif (1/3)\n"
              "Filename => a3.txt || SUBJECT => pic.gif (2/3)\n"
              "Filename => a2.txt || SUBJECT => pic.gif (3/3)\n"
              "Filename => a4.txt || SUBJECT => hello\n"
              "Filename => a5.txt || SUBJECT => pic.gif (2/3)\n"
              "\nNOTE: Subject line shown was not the same as the one in its original file.\n"
              "      This modifications were made for the sorting procedure only.\n"
              "      The original file will not be modified.\n\n");
}

TEST_F(SortName, WorkedExampleAnsweredNo) {
    put(kWorked);
    // The capital letter counts as n. The suspects are then missing from the decode order, and the
    // OK list holds the run's three parts.
    order("N");
    EXPECT_EQ(decodeorder(), "a1.txt\na3.txt\na2.txt\n");
    EXPECT_EQ(oklist(), "a1.txt\na3.txt\na2.txt\n");
}

TEST_F(SortName, RepeatedMiddlePartByDateOrder) {
    // The surplus 2/3 dated apart: the second pass finds 1/3, 2/3, 3/3.
    put({{"p1", "x (1/3)", " 1"}, {"p2", "x (2/3)", " 2"}, {"p2b", "x (2/3)", " 9"}, {"p3", "x (3/3)", " 3"}});
    order("n");
    EXPECT_EQ(oklist(), "p1\np2\np3\n");
    // The copy dated 9 falls behind 3/3 in date order, so it alone is reported.
    EXPECT_NE(t.con.out.find("FILE => p2b || SUBJECT => x (2/3)\n"), std::string::npos);
}

TEST_F(SortName, RepeatedMiddlePartDatedBetweenStaysSuspect) {
    // As text " 2b" lies between " 2" and " 3", so the date order is again 1/3, 2/3, 2/3, 3/3 and
    // neither pass finds a run.
    put({{"p1", "x (1/3)", " 1"}, {"p2", "x (2/3)", " 2"}, {"p2b", "x (2/3)", " 2b"}, {"p3", "x (3/3)", " 3"}});
    order("y");
    EXPECT_EQ(oklist(), "");
    EXPECT_EQ(decodeorder(), "p1\np2\np2b\np3\n");  // suspects in date order
}

TEST_F(SortName, EqualSubjectsKeepTheExchangeSortsChoice) {
    // The direct sort of [a 2/2, b 2/2, c 1/2] swaps a and c and never
    // touches b: c, b, a.  So c.01 and b.01 make the run, and a.01 is the
    // surplus part (a stable sort would have chosen a.01).
    put({{"a.01", "x (2/2)", " 1"}, {"b.01", "x (2/2)", " 2"}, {"c.01", "x (1/2)", " 3"}});
    order("n");
    EXPECT_EQ(oklist(), "c.01\nb.01\n");
    EXPECT_NE(t.con.out.find("FILE => a.01 || SUBJECT => x (2/2)\n"), std::string::npos);
    // The answer n leaves out the surplus a.01, so the decode order equals the OK list.
    EXPECT_EQ(decodeorder(), "c.01\nb.01\n");
}

TEST_F(SortName, NumbersNotSubjectsMakeARun) {
    // Adjacent after the sort, 1/2 and 2/2 form a run whatever they are
    // called; the date texts of suspects compare as text ("Mon" < "Sat").
    put({{"a.01", "a.gif (1/2)", " Mon, 3 Apr 95"}, {"b.01", "b.gif (2/2)", " Mon, 3 Apr 95"},
         {"c.01", "c.txt", " Sat, 1 Apr 95"}, {"d.01", "d.txt", " Mon, 3 Apr 95"}});
    order("y");
    EXPECT_EQ(oklist(), "a.01\nb.01\n");
    EXPECT_EQ(plan.runsizes, std::vector<std::size_t>{2});
    // d.01 comes before c.01 although 1 April is the earlier day.
    EXPECT_EQ(decodeorder(), "a.01\nb.01\nd.01\nc.01\n");
}

TEST_F(SortName, NoNameInTheRange) {
    // With no file there, the question is still asked, and the log gets its headings with no lines
    // between them.
    order("y");
    EXPECT_EQ(t.con.out, "\nDecoded those Suspected Error Parts (Y/N) ?\n");
    EXPECT_EQ(decodeorder(), "");
    EXPECT_EQ(oklist(), "");
    EXPECT_EQ(log(),
              "LOG File for UUDeCoded File(s):\n\n"
              "\n\nAll Files Sorted List\n\n"
              "\nNOTE: Subject line shown was not the same as the one in its original file.\n"
              "      This modifications were made for the sorting procedure only.\n"
              "      The original file will not be modified.\n\n");
}

TEST_F(SortName, NoLogReportWhenTheRangeWasEmpty) {
    put({{"a.01", "x (1/1)", " 1"}});
    // Opened by hand, because the order function used here does not start a run.
    openlogfile(t.run.voice, t.run.dir);
    // a.01 sorts below the range from b to c, so nothing is found and the log keeps its title
    // alone, without the headings written in NoNameInTheRange.
    order(readallname(t.run.dir), {"b", "c"}, ListEnd::above);
    t.run.voice.logfp.reset();
    EXPECT_FALSE(plan.found);
    EXPECT_EQ(log(), "LOG File for UUDeCoded File(s):\n\n");
    EXPECT_EQ(t.con.out, "\nDecoded those Suspected Error Parts (Y/N) ?\n");  // still asked
}

TEST_F(SortName, UnopenableNameIsASuspectNotDropped) {
    put({{"a.01", "x (1/1)", " 1"}});
    t.kbd.in = "y";
    // gone.01 was never written, so it cannot be opened and gets the text for a missing subject.
    // Both bounds are empty and the flag is set, and both names are taken.
    order({"a.01", "gone.01"}, Bounds{{}, {}, true});
    EXPECT_NE(t.con.out.find("FILE => gone.01 || SUBJECT => ~NO SUBJECT - gone.01\n"), std::string::npos);
    EXPECT_EQ(decodeorder(), "a.01\ngone.01\n");
}

TEST_F(SortName, UpperBoundTakenAtTheEndOfTheWalk) {
    // Passing over reaches the last entry, which is the upper bound itself:
    // it is taken.
    put({{"zz", "x (1/1)", " 1"}});
    // a.01 lies below the lower bound m and is passed over.
    order({"a.01", "zz"}, {"m", "zz"});
    EXPECT_EQ(oklist(), "zz\n");
    EXPECT_EQ(decodeorder(), "zz\n");
}

TEST_F(SortName, ManyMoreFilesThanTheOldTable) {
    // 700 single-part postings and 300 two-part ones, listed out of order.
    std::vector<Article> arts;
    for (int k = 0; k < 700; ++k) arts.push_back({"s" + std::to_string(k), "single " + std::to_string(k) + " (1/1)", " d"});
    for (int k = 0; k < 300; ++k) {
        // Part 2 is listed before part 1, so the right order has to come from the sort.
        arts.push_back({"t" + std::to_string(k) + ".2", "two " + std::to_string(k) + " (2/2)", " d"});
        arts.push_back({"t" + std::to_string(k) + ".1", "two " + std::to_string(k) + " (1/2)", " d"});
    }
    // Its 2/2 does not exist, so it is the one suspect among 1301 files.
    arts.push_back({"u.1", "broken (1/2)", " d"});
    put(arts);
    order("n");
    const std::string ok = oklist();
    // 700 single parts and 300 pairs make 700 + 600 lines.
    EXPECT_EQ(std::count(ok.begin(), ok.end(), '\n'), 1300);
    EXPECT_NE(ok.find("t17.1\nt17.2\n"), std::string::npos);
    EXPECT_EQ(ok.find("u.1"), std::string::npos);
    // 700 runs of one part and 300 of two.
    EXPECT_EQ(plan.runsizes.size(), 1000u);
    // "single" sorts before "two", so runs 0 to 699 have one part and 700 to 999 have two.
    EXPECT_EQ(plan.run(717).size(), 2u);  // the two-part postings follow the 700 single ones
    // The suspect was declined, so what is decoded is just the complete runs, in the same order.
    EXPECT_EQ(decodeorder(), ok);
}

// ---------------------------------------------------------------- the rest of a part

// What a file without a Subject line is taken for: the rest of a uu part,
// the rest of a yEnc part (and which), or neither.
struct RestCase {
    const char* name;
    std::string file;
    std::optional<Continuation::Kind> kind;
    std::uint64_t part = 0;
};

class RestOfPart : public ::testing::TestWithParam<RestCase> {};

void PrintTo(const RestCase& c, std::ostream* os) {
    *os << "file " << test::legible(c.file) << " -> "
        << (!c.kind ? "none" : *c.kind == Continuation::Kind::uu ? "uu" : "yEnc part " + std::to_string(c.part));
}

TEST_P(RestOfPart, Table) {
    const auto& c = GetParam();
    test::TestRun t;
    t.scratch.put("rest", c.file);
    auto in = t.dir.open_text("rest");
    ASSERT_TRUE(in);
    const auto got = continuationof(zorv::Article("rest"), *in);
    ASSERT_EQ(got.has_value(), c.kind.has_value());
    if (!got) return;
    EXPECT_EQ(got->kind, *c.kind);
    EXPECT_EQ(got->part, c.part);
}

const std::string kFull = "M" + std::string(60, '!');
const std::string kColon = "M" + std::string(59, '!') + ":";  // a data line that ends in a colon
INSTANTIATE_TEST_SUITE_P(Table, RestOfPart, ::testing::Values(
    RestCase{"uu_data_first", kFull + "\n" + kFull + "\n", Continuation::Kind::uu},
    RestCase{"uu_line_ending_in_colon", kColon + "\n", Continuation::Kind::uu},
    RestCase{"uu_after_headers_without_subject", "From: a@b\nDate: x\n\n" + kFull + "\n", Continuation::Kind::uu},
    RestCase{"uu_after_empty_lines", "\n\n" + kFull + "\n", Continuation::Kind::uu},
    RestCase{"uu_short_line_then_close", "#86)C\n`\nend\n", Continuation::Kind::uu},
    RestCase{"short_line_then_text", "#86)C\nthanks\n", std::nullopt},
    RestCase{"text_first", "Some words\n" + kFull + "\n", std::nullopt},
    RestCase{"begin_line_first", "begin 644 x\n" + kFull + "\n", std::nullopt},
    RestCase{"yenc_rest", "abc\x1a" "def\n=yend size=7 part=2 pcrc32=00000000\n", Continuation::Kind::yenc, 2},
    RestCase{"yenc_rest_of_a_single_part", "abc\n=yend size=3 crc32=00000000\n", Continuation::Kind::yenc, 0},
    RestCase{"yenc_begin_before_end", "abc\n=ybegin line=128 size=3 name=x\nabc\n=yend size=3\n", std::nullopt},
    RestCase{"yenc_keyword_first", "=ypart begin=1 end=3\nabc\n=yend size=3 part=1\n", std::nullopt},
    RestCase{"empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorv
