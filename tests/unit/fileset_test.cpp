/*
 * Checks the path from a directory's entries to the names a run handles: matching DOS patterns,
 * building the sorted listing, dropping the program's own files and selecting a range by walking
 * the list. The upper parts feed hand-made entries or lists to these functions and compare whole
 * results, mostly from tables. The list tables write names as text with a line feed after each,
 * which joined and entries convert to and from vectors, so an empty entry shows as a blank line.
 * The last part repeats the listing checks on a scratch directory holding links, directories and
 * hidden files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fakes.hpp"
#include "printing.hpp"
#include "fileset/fileset.hpp"

namespace zorv {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// Expected results that differ between the hosts are written in the tables as this constant, so
// one table serves both builds.
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// ---------------------------------------------------------------- patterns

struct MatchCase {
    const char* pattern;
    const char* name;
    bool match;
};

// Carries no state of its own; it exists so that the suite can be run once for each row of its
// table.
class DosMatch : public ::testing::TestWithParam<MatchCase> {};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MatchCase. Without it a failing row would be shown as raw bytes.
void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << "pattern " << test::legible(c.pattern) << (c.match ? " matches " : " does not match ")
        << test::legible(c.name);
}

TEST_P(DosMatch, Table) {
    const auto& c = GetParam();
    EXPECT_EQ(dosmatch(c.pattern, c.name), c.match) << c.pattern << " against " << c.name;
}

// The no-dot rule lets "a.*" match "a", because ".*" may stand for nothing at all, yet "ab" fails
// since neither a dot nor the end follows the "a". "*." has a plain dot at its end, so "abc" does
// not match. In "*?*?*?" the three question marks need three characters, which "ab" lacks, while
// "**?*" needs just one.
INSTANTIATE_TEST_SUITE_P(
    Patterns, DosMatch,
    ::testing::Values(MatchCase{"*.*", "a.01", true}, MatchCase{"*.*", "readme", true},  // ".*" takes in no dot
                      MatchCase{"*.*", "~~~~~~~~.~~~", true}, MatchCase{"a.*", "a", true},
                      MatchCase{"a.*", "ab", false}, MatchCase{"a.*", "a.b.c", true},
                      MatchCase{"a.*", "~~~~~~~~.~~~", false}, MatchCase{"A?.0*", "ab.01", true},
                      MatchCase{"A?.0*", "a.01", false},   // "?" is exactly one character
                      MatchCase{"A?.0*", "ab.1", false}, MatchCase{"A?.0*", "ab.0", true},
                      MatchCase{"*.UUE", "part.uue", true},  // letter case ignored
                      MatchCase{"*", "x.y", true}, MatchCase{"?", "", false}, MatchCase{"*", "", true},
                      MatchCase{"*a", "*ba", true},  // a "*" in the name is no wildcard
                      MatchCase{"a*b*c", "axbyc", true}, MatchCase{"a*b*c", "axby", false},
                      MatchCase{"*.", "abc", false},  // only ".*" has the no-dot rule
                      MatchCase{"?.*", "a", true}, MatchCase{"b.01", "b.01", true}, MatchCase{"b.01", "b.011", false},
                      MatchCase{"x;rm -f *", "x;rm -f y", true},  // nothing in a pattern is a command
                      MatchCase{"**?*", "ab", true}, MatchCase{"*?*?*?", "ab", false},
                      MatchCase{"*", "\xc3\xbc" "ber.01", true}, MatchCase{"*.01", " blank.01", true},
                      // Windows folds every letter, as its file system does;
                      // the POSIX build A to Z alone, as DOS did.
                      MatchCase{"ART\xc3\x8d" "CULO*.TXT", "art\xc3\xad" "culo1.txt", kWindows},
                      MatchCase{"\xc3\xbc*", "\xc3\xbc" "ber", true}));

// ---------------------------------------------------------------- the listing

std::vector<host::DirEntry> regular(std::initializer_list<const char*> names) {
    // Marks each name as a regular file, so a listing test that uses it depends on the names
    // alone.
    std::vector<host::DirEntry> out;
    for (const char* n : names) out.push_back({n, true});
    return out;
}

TEST(Listing, OrderIsNamePartThenExtensionByUnsignedBytes) {
    // Comparing whole strings would put "a-b.01" before "a.02", as "-" (0x2d) is below "." (0x2e).
    // Comparing the name parts first puts "a" before "a-b", so the three "a" files lead. In the
    // same way eight tildes with an extension come before nine without one. The byte 0xe9 goes
    // last just when bytes are compared as unsigned; as a signed char it would be negative and go
    // first.
    auto listing = makelisting(regular({"b.01", "abc.d", "a-b.01", "abc", "a.02", "\xe9t.txt", "a.10", "a.1", "z~",
                                        "abc.", "~~~~~~~~.~~~", "~~~~~~~~~", " x", "\tt"}),
                               std::nullopt);
    EXPECT_EQ(listing, (std::vector<std::string>{"\tt", " x", "a.02", "a.1", "a.10", "a-b.01", "abc", "abc.", "abc.d",
                                                 "b.01", "z~", "~~~~~~~~.~~~", "~~~~~~~~~", "\xe9t.txt"}));
}

TEST(Listing, KeepsRegularVisibleOneLineNamesLowerCased) {
    std::vector<host::DirEntry> entries{{"Pic.GIF", true},   {".hidden", true}, {"sub", false},
                                        {"two\nlines", true}, {"A.01", true},    {"FIFO", false}};
    // Of the six entries two remain: the dot name, the name with a line feed and the two entries
    // not marked regular drop out, and lower-casing comes with the sort.
    EXPECT_EQ(makelisting(entries, std::nullopt), (std::vector<std::string>{"a.01", "pic.gif"}));
}

TEST(Listing, LeavesOutNamesTheOkListCannotCarryAndListsCaseVariantsOnce) {
    // The OK list is read back in text mode: a carriage return would be
    // dropped (and another file deleted), a Ctrl-Z would end the list.
    std::vector<host::DirEntry> entries{{"important.doc\r", true}, {"a\x1a.01", true}, {"ART.1", true},
                                        {"Art.1", true},            {"art.1", true},     {"b.01", true},
                                        {"B.01", false}};
    // The three spellings of "art.1" become equal once lower-cased and give one line. "b.01" stays
    // because of its regular entry; the non-regular "B.01" neither adds a line nor takes that one
    // away.
    EXPECT_EQ(makelisting(entries, std::nullopt), (std::vector<std::string>{"art.1", "b.01"}));
    // Giving a pattern must not bring back the names that were left out above.
    EXPECT_EQ(makelisting(entries, "*.*"), (std::vector<std::string>{"art.1", "b.01"}));
}

TEST(Listing, SeveralPatternsListEachNameOnceInListingOrder) {
    auto entries = regular({"b.uue", "A.01", "a.02", "notes", "z.txt", "~~~~~~~~.~~~"});
    entries.push_back({"sub", false});  // a directory never matches, named or not
    // Overlapping patterns, a literal name in another letter case, a name
    // that matches nothing: each listed name once, in the listing order.
    EXPECT_EQ(makelisting(entries, std::vector<std::string>{"z.txt", "a.*", "A.01", "*.uue", "none", "sub"}),
              (std::vector<std::string>{"a.01", "a.02", "b.uue", "z.txt"}));
    EXPECT_EQ(makelisting(entries, std::vector<std::string>{"*.*", "*"}),
              (std::vector<std::string>{"a.01", "a.02", "b.uue", "notes", "z.txt", "~~~~~~~~.~~~"}));
    EXPECT_EQ(makelisting(entries, std::vector<std::string>{"sub"}), (std::vector<std::string>{}));
    // An empty set of patterns selects nothing, in contrast to std::nullopt, which stands for no
    // selection and lists all that can be listed.
    EXPECT_EQ(makelisting(entries, std::vector<std::string>{}), (std::vector<std::string>{}));
}

TEST(Listing, ManyLiteralNamesAsTheyMatchOneByOne) {
    // The names a shell expands: each one matches its own file, in any
    // letter case, and nothing else.
    std::vector<host::DirEntry> entries;
    // What is asked for, and the lower-case names expected back.
    std::vector<std::string> given, listed;
    // The letter case varies on both sides: every third file is upper case on disk, and every
    // fourth number is asked for with a capital. For k = 0 the file is "ART10000.TXT", the request
    // "Art10000.txt" and the listed name "art10000.txt". Files with an odd k are not asked for by
    // name, so they show whether a literal takes in a neighbour.
    for (int k = 0; k < 3000; ++k) {
        const std::string n = "art" + std::to_string(10000 + k) + ".txt";
        entries.push_back({k % 3 == 0 ? "ART" + std::to_string(10000 + k) + ".TXT" : n, true});
        if (k % 2 == 0) {
            given.push_back(k % 4 == 0 ? "Art" + std::to_string(10000 + k) + ".txt" : n);
            listed.push_back(n);
        }
    }
    // This covers 10000 to 10009. The five even ones are already given as literals and must not
    // appear twice, so just the five odd ones are added to the expected names below.
    given.push_back("art1000?.txt");  // a pattern among them
    for (const char* odd : {"art10001.txt", "art10003.txt", "art10005.txt", "art10007.txt", "art10009.txt"})
        listed.push_back(odd);
    // A plain sort agrees with the listing order here because these names have the same length and
    // the same extension.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(makelisting(entries, given), listed);
}

struct DirNameCase {
    const char* name;
    // True when the name reaches outside the current directory's own names and so cannot be
    // matched against the listing.
    bool withdirectory;
};

void PrintTo(const DirNameCase& c, std::ostream* os) {
    *os << test::legible(c.name) << (c.withdirectory ? " holds a directory" : " is a name of this directory");
}

class NameWithDirectory : public ::testing::TestWithParam<DirNameCase> {};

TEST_P(NameWithDirectory, Table) {
    const auto& c = GetParam();
    EXPECT_EQ(namewithdirectory(c.name), c.withdirectory) << c.name;
}

// Either slash counts on both hosts, wherever it stands, and "./a.01" counts although it leads
// back to the same directory. ".." has no separator and is treated as a bare name. A colon matters
// just after a single leading letter: "x:" names a drive on Windows, "x.01:" does not.
INSTANTIATE_TEST_SUITE_P(
    Names, NameWithDirectory,
    ::testing::Values(DirNameCase{"spool/a.01", true}, DirNameCase{"../x", true}, DirNameCase{"sub/*.*", true},
                      DirNameCase{"sub\\x", true}, DirNameCase{"sub/", true}, DirNameCase{"/tmp", true},
                      DirNameCase{"./a.01", true}, DirNameCase{"a.01", false}, DirNameCase{"*.*", false},
                      DirNameCase{"sub", false},  // a bare name: a pattern here, which a directory never matches
                      DirNameCase{"..", false}, DirNameCase{"-x", false}, DirNameCase{"", false},
                      // On Windows a drive names the current directory of that drive.
                      DirNameCase{"C:x", kWindows}, DirNameCase{"c:*.*", kWindows},
                      DirNameCase{"x:", kWindows}, DirNameCase{"x.01:", false}));

// ---------------------------------------------------------------- name lists

// A name list written a line per entry, and read back.
std::string joined(const std::vector<std::string>& names) {
    // An empty name gives a bare line feed, so {"a.01", ""} becomes "a.01\n\n" and an empty entry
    // stays visible in the comparison.
    std::string s;
    for (const std::string& n : names) s += n + "\n";
    return s;
}
// Undoes joined. The text must be empty or end with a line feed: without one, find returns npos,
// and npos + 1 wraps round to 0, which would start the loop again. "\n" gives one empty entry, ""
// gives none.
std::vector<std::string> entries(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t lf = text.find('\n', at);
        out.push_back(text.substr(at, lf - at));
        at = lf + 1;
    }
    return out;
}

struct ListCase {
    // Becomes the last part of the test's name, so it may hold just letters, digits and
    // underscores and must differ from the other rows.
    const char* name;
    std::vector<std::string> listing;
    // The names in the form that joined writes; a blank line is an empty entry.
    std::string expect;
};

class AllNameList : public ::testing::TestWithParam<ListCase> {};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << "listing " << test::legible(c.listing) << " -> " << test::legible(c.expect);
}

TEST_P(AllNameList, Table) {
    const auto& c = GetParam();
    EXPECT_EQ(joined(allnames(c.listing)), c.expect);
}

// The two own files are treated differently: the log vanishes, while the OK list leaves an empty
// entry in its place. So {"a.01", "zorv_ok.log", "b.01"} gives "a.01", "", "b.01", three entries
// as before. Names that merely contain one of theirs, such as "zorv.logs", pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    RangeMethod, AllNameList,
    ::testing::Values(
        ListCase{"log_and_ok_list", {"a.01", "a.02", "zorv.log", "zorv_ok.log"}, "a.01\na.02\n\n"},
        ListCase{"ok_list_between", {"a.01", "zorv_ok.log", "b.01"}, "a.01\n\nb.01\n"},
        ListCase{"name_after_log_stays_whole", {"a.01", "zorv.log", "zz.uue"}, "a.01\nzz.uue\n"},
        // The log is never an input of the run that writes it, also as the
        // last name.
        ListCase{"log_as_last_name", {"a.01", "zorv.log"}, "a.01\n"},
        ListCase{"only_exact_names", {"my_zorv_ok.log", "xzorv.log", "zorv_ok.log.bak", "zorv.logs"},
                 "my_zorv_ok.log\nxzorv.log\nzorv_ok.log.bak\nzorv.logs\n"},
        ListCase{"tildes_are_a_name", {"a.01", "~~~~~~~~.~~~"}, "a.01\n~~~~~~~~.~~~\n"},
        ListCase{"nothing", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the walk

struct WalkCase {
    const char* name;
    // The list to walk, as text for entries; its last entry is the end marker and not a name to
    // hand on.
    std::string list;
    // Both bounds belong to the range: a name equal to either one is handed on.
    const char* lower;
    const char* upper;
    std::vector<std::string> handed;
    // Not the same as a non-empty result: a list that holds just its end marker hands on nothing
    // and still counts as found.
    bool namefound;
};

// Shares its name with a type of the program in the enclosing namespace. Inside this unnamed
// namespace a plain Walk means this fixture.
class Walk : public ::testing::TestWithParam<WalkCase> {};

void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << "list " << test::legible(c.list) << " from " << test::legible(c.lower) << " to " << test::legible(c.upper)
        << " -> " << test::legible(c.handed) << (c.namefound ? "" : ", none found");
}

TEST_P(Walk, Table) {
    const auto& c = GetParam();
    const std::vector<std::string> list = entries(c.list);
    const Selection s = selectnames(list, {c.lower, c.upper});
    // A Selection holds a position and a count, so it needs the same list again to give the names.
    const auto names = s.names(list);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), c.handed);
    EXPECT_EQ(s.found, c.namefound);
}

// The lists here end with an end marker of their own (ListEnd::last).
const char* const kTop = "~~~~~~~~.~~~";
// One list line with the end marker, added to the rows whose list ends with the highest name
// instead of an empty entry.
const std::string M = std::string(kTop) + "\n";

// A walk passes over entries below the lower bound, then hands names on until one lies above the
// upper bound. With "a.01" to "a.100", "a.002" is passed over, "a.010" is inside because its "0"
// is below the "1" of "a.100", and "b.01" ends the walk. Nothing after the stop is looked at:
// "b.01" behind the 0xe9 name is lost although it is in range. The lower bound matters just for
// the start, so an unsorted decode list keeps its order.
INSTANTIATE_TEST_SUITE_P(
    Bounds, Walk,
    ::testing::Values(
        WalkCase{"range_compares_bytes_not_numbers", "a.002\na.01\na.010\na.100\nb.01\n" + M, "a.01", "a.100",
                 {"a.01", "a.010", "a.100"}, true},
        WalkCase{"empty_entry_first_is_passed_over", "\nb.01\nc.01\n" + M, "!", kTop, {"b.01", "c.01"}, true},
        WalkCase{"empty_entry_later_is_handed_on", "a.01\n\nb.01\n" + M, "!", kTop, {"a.01", "", "b.01"}, true},
        WalkCase{"first_entry_above_upper_bound", "c.01\nd.01\n" + M, "a.01", "b.01", {}, false},
        WalkCase{"every_entry_below_lower_bound", "a.01\nb.01\n" + M, "x", "z", {}, false},
        WalkCase{"upper_bound_ends_the_walk", "a.01\nb.01\nc.01\n" + M, "a", "b.01", {"a.01", "b.01"}, true},
        WalkCase{"only_the_end_marker", M, "!", kTop, {}, true},
        WalkCase{"name_above_tilde_ends_normal_walk", "a.01\n\xe9t.txt\nb.01\n" + M, "!", kTop, {"a.01"}, true},
        WalkCase{"mixed_range_one_name", "#x\n(y\na.01\npicture\nq\n" + M, "/o", "picture", {"a.01", "picture"}, true},
        WalkCase{"upper_bound_below_lower", "a.100\nb.01\n" + M, "b.01", "a.100", {}, false},
        WalkCase{"decode_list_in_its_own_order", "x.01\na.01\nm.01\n\n", "!", kTop, {"x.01", "a.01", "m.01"},
                 true},
        WalkCase{"decode_list_with_empty_entry_first", "\nb.01\n\n", "!", kTop, {"b.01"}, true},
        WalkCase{"empty_decode_list", "\n", "!", kTop, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WalkFirstCall, YieldsTheLastEntryWithTheEndWhenItIsInRange) {
    // Passing over names below the lower bound reaches the last entry; it
    // lies in the range, so it is handed on together with the end.
    const Selection s = selectnames(std::vector<std::string>{"a.01", "b.01", kTop}, {"x", kTop});
    // The count stays 0 although the last entry was reached; atend is what reports that entry.
    EXPECT_EQ(s.count, 0u);
    EXPECT_TRUE(s.atend);
    EXPECT_TRUE(s.found);
    // A normal step never hands the last entry on.
    const Selection t = selectnames(std::vector<std::string>{"a.01", "zz"}, {"!", "zz"});
    // "zz" is the last entry and so stands for the end, even though it equals the upper bound.
    // Just "a.01" is counted.
    EXPECT_FALSE(t.atend);
    EXPECT_EQ(t.first, 0u);
    EXPECT_EQ(t.count, 1u);
}

TEST(WalkToTheEndAbove, EveryNameCountsAndTheEndLiesAboveEveryBound) {
    // The list ends with its names: the last one is walked like the
    // others, and the end stops a walk as a name above the range would.
    const std::vector<std::string> list{"a.01", "b.01", "\xc3\xbc" "ber", "~~~~~~~~~"};
    // With ListEnd::last the nine tildes would be taken for the end marker and lost. The bound
    // "\xff" lies above all four names, so the walk stops at the end of the list.
    Selection s = selectnames(list, {"a", "\xff"}, ListEnd::above);
    EXPECT_EQ(std::vector<std::string>(s.names(list).begin(), s.names(list).end()), list);
    EXPECT_TRUE(s.found);
    EXPECT_FALSE(s.atend);
    // The lower bound is one above the second byte of the highest name, 0xbc, so all four are
    // passed over. Unlike a walk with an end marker, this one has no last entry to report, and
    // both flags stay false.
    s = selectnames(list, {"\xc3\xbd", "\xff"}, ListEnd::above);  // every name below the range
    EXPECT_EQ(s.count, 0u);
    EXPECT_FALSE(s.atend);
    EXPECT_FALSE(s.found);
    s = selectnames(list, {"a", "b.01"}, ListEnd::above);
    EXPECT_EQ(std::vector<std::string>(s.names(list).begin(), s.names(list).end()),
              (std::vector<std::string>{"a.01", "b.01"}));
}

TEST(WalkWithoutBounds, APatternRunHandsOnTheWholeList) {
    const std::vector<std::string> list{"\tx", " blank", "readme.~~~", "~~~~~~~~.~~~", "\xc3\xbc" "ber"};
    // The flag switches the bounds off, which is why they can be empty. A range from "!" to the
    // tildes would lose the names that start with a tab or a blank, and the one that starts with
    // 0xc3.
    const Selection s = selectnames(list, Bounds{{}, {}, true});
    EXPECT_EQ(std::vector<std::string>(s.names(list).begin(), s.names(list).end()), list);
    EXPECT_TRUE(s.found);
    // Without bounds, an empty list is not a range that missed, so it counts as found.
    EXPECT_TRUE(selectnames(std::vector<std::string>{}, Bounds{{}, {}, true}).found);
}

TEST(GetOneName, ReadsEntriesAndEndsAtTheLast) {
    const std::vector<std::string> names{"ab", "", "cd"};
    // The qualified name is needed: it picks the program's own type, where a plain Walk would be
    // ambiguous with the fixture above or mean it.
    zorv::Walk w;
    w.names = names;
    getonename(w);
    EXPECT_EQ(w.name, "ab");
    getonename(w);
    EXPECT_EQ(w.name, "");
    // An empty name is an ordinary entry and not a sign of the end; allread alone tells that, and
    // it turns true with the call that reads the last name.
    EXPECT_FALSE(w.allread);
    getonename(w);
    EXPECT_EQ(w.name, "cd");
    EXPECT_TRUE(w.allread);
}

// ---------------------------------------------------------------- real directories

class RealListing : public ::testing::Test {
protected:
    // Each entry that must not be listed has a name that a pattern below would match, such as
    // "a.dir" for "a.*", so that its kind and not its name keeps it out. A directory has to be
    // made before the files inside it, and "target" before the link to it.
    void SetUp() override {
        auto& d = t.scratch;
        for (const char* n : {"a.01", "A.02", "ab.01", "Ab.011", "b.uue", "readme", ".hidden", "zorv.log", "zorv_ok.log"})
            d.put(n, "x\n");
        fs::create_directory(d.path / "sub");
        d.put("sub/inner.uue", "x\n");
        d.put("sub/Other.TXT", "x\n");
        d.put("sub/.dot", "x\n");
        fs::create_directory(d.path / "a.dir");
        d.put("target", "x\n");
        // The first link also tests whether links can be made at all; the other two are tried just
        // after it worked.
        if (test::try_symlink("target", d.path / "alink.01")) {
            fs::create_symlink("sub", d.path / "a.sub");
            fs::create_symlink("missing", d.path / "a.dangling");
        } else {
            // No links here (wine): what the listing sees through them.
            d.put("alink.01", "x\n");
            fs::create_directory(d.path / "a.sub");
        }
    }
    // Runs one pattern through the real directory and gives the result as text.
    std::string list(const std::string& pattern) { return joined(newreadallname(t.run.dir, {pattern})); }
    test::TestRun t;
};

TEST_F(RealListing, AllFilesLeaveOutOwnFiles) {
    // The blank line at the end is the place of "zorv_ok.log", which sorts after "zorv.log". The
    // link to a file is listed like a file; the links to a directory and to nothing are not.
    EXPECT_EQ(joined(readallname(t.run.dir)), "a.01\na.02\nab.01\nab.011\nalink.01\nb.uue\nreadme\ntarget\n\n");
}

TEST_F(RealListing, Patterns) {
    // A pattern run keeps the program's own two files, which the run over all files above takes
    // out.
    EXPECT_EQ(list("*.*"), "a.01\na.02\nab.01\nab.011\nalink.01\nb.uue\nreadme\ntarget\nzorv.log\nzorv_ok.log\n");
    EXPECT_EQ(list("a.*"), "a.01\na.02\n");
    EXPECT_EQ(list("A?.0*"), "ab.01\nab.011\n");
    EXPECT_EQ(list("*.none"), "");
    EXPECT_EQ(list("README"), "readme\n");
    // Only the current directory is listed: a pattern of another one
    // matches nothing, and neither does a directory's own name.
    EXPECT_EQ(list("sub/*.*"), "");
    EXPECT_EQ(list("sub/*.uue"), "");
    EXPECT_EQ(list("sub"), "");
    EXPECT_EQ(list("a.sub"), "");
    EXPECT_EQ(list("nothere/*.*"), "");
}

TEST_F(RealListing, SeveralPatterns) {
    EXPECT_EQ(joined(newreadallname(t.run.dir, {"b.uue", "a.*", "A.01", "sub", "a.dir", "a.dangling"})),
              "a.01\na.02\nb.uue\n");
    // The order of the patterns does not count: "zorv*" comes first, yet its names stay at the end
    // of the listing.
    EXPECT_EQ(joined(newreadallname(t.run.dir, {"zorv*", "*.*"})), list("*.*"));
}

TEST_F(RealListing, AFileOfTildesIsListedAsAnyOtherAndLeftAlone) {
    t.scratch.put("~~~~~~~~.~~~", "mine\n");
    EXPECT_EQ(list("*"),
              "a.01\na.02\nab.01\nab.011\nalink.01\nb.uue\nreadme\ntarget\nzorv.log\nzorv_ok.log\n~~~~~~~~.~~~\n");
    // The tildes sort after the OK list, so the empty entry now stands inside the list and not at
    // its end.
    EXPECT_EQ(joined(readallname(t.run.dir)),
              "a.01\na.02\nab.01\nab.011\nalink.01\nb.uue\nreadme\ntarget\n\n~~~~~~~~.~~~\n");
    EXPECT_EQ(t.scratch.get("~~~~~~~~.~~~"), "mine\n");
}

}  // namespace
}  // namespace zorv
