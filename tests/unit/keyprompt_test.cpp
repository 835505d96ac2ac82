#include <gtest/gtest.h>

#include "fakes.hpp"
#include "printing.hpp"

namespace zorv {
namespace {

using namespace std::string_literals;

struct PromptCase {
    std::string name;
    std::string keys;
    std::string accepted;
    char at_end;
    char expect;
    // The ask that meets the end counts too: "qwe" with no accepted key gives 4, not 3.
    int keys_read;
};

class KeyPrompt : public ::testing::TestWithParam<PromptCase> {};

void PrintTo(const PromptCase& c, std::ostream* os) {
    *os << "keys " << test::legible(c.keys) << " accepting " << test::legible(c.accepted) << ", at the end "
        << test::legible(std::string(1, c.at_end)) << " -> " << test::legible(std::string(1, c.expect)) << " after "
        << c.keys_read << " keys";
}

TEST_P(KeyPrompt, FoldsRefusesAndEnds) {
    const auto& c = GetParam();
    test::TestRun t(c.keys);
    EXPECT_EQ(keyprompt(t.run.voice, c.accepted.c_str(), c.at_end), c.expect);
    EXPECT_EQ(t.kbd.asked, c.keys_read);
    EXPECT_EQ(t.con.out, "");  // neither refused nor accepted keys are echoed
}

// The s suffix in the Ctrl-C row keeps the code 0 and the N behind it, which a plain literal would
// lose.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyPrompt,
    ::testing::Values(PromptCase{"lower", "y", "yn", 'n', 'y', 1},
                      PromptCase{"upper_folds", "Y", "yn", 'n', 'y', 1},
                      PromptCase{"ctrl_c_and_code_0_refused", "x\x03\x00N"s, "yn", 'n', 'n', 4},
                      PromptCase{"end_gives_default", "qwe", "ynl", 'l', 'l', 4},
                      PromptCase{"nothing_typed", "", "ck", 'k', 'k', 1},
                      // Only A to Z fold: '{' is 'Y' + 34, '[' + 32 would be '{'.
                      PromptCase{"non_letters_do_not_fold", "[{", "yn", 'n', 'n', 3},
                      PromptCase{"byte_above_127_refused", "\xd9o", "or", 'r', 'o', 2}),
    [](const auto& info) { return info.param.name; });

TEST(KeyPromptEnd, NoDefaultStopsTheRun) {
    test::TestRun t("zz");
    // Both z are refused, and the third ask meets the end.
    EXPECT_THROW(keyprompt(t.run.voice, "or", 0), InputEnded);
    EXPECT_EQ(t.kbd.asked, 3);
}

TEST(ReadWord, SkipsWhiteSpaceAndLeavesTheRest) {
    test::TestRun t("  \t\nnew.dat other\nk");
    EXPECT_EQ(readword(t.run.voice), "new.dat");
    EXPECT_EQ(readword(t.run.voice), "other");
    EXPECT_EQ(keyprompt(t.run.voice, "ck", 'k'), 'k');
    EXPECT_THROW(readword(t.run.voice), InputEnded);
}

}  // namespace
}  // namespace zorv

namespace zorv {
namespace {

// A terminal whose clock the test sets.
class ClockedTerminal : public host::Console {
public:
    void write(std::string_view text) override { out.append(text); }
    bool terminal() const override { return tty; }
    std::int64_t millis() override { return now; }
    bool tty = true;
    std::int64_t now = 5000;
    std::string out;
};

// A long read's line: nothing in its first second, then redrawn at most
// every 200 ms, its share capped at all of it; nothing at all off a
// terminal, whatever the clock says.
TEST(Progress, WaitsASecondThenRedrawsAFewTimesASecond) {
    ClockedTerminal con;
    test::FakeKeyboard kbd("");
    Voice v(con, kbd);
    Progress p(v, "all.mbox", 1000);
    con.now += 999;
    p.update(100, 3);
    EXPECT_EQ(con.out, "");
    EXPECT_FALSE(p.shown());
    con.now += 1;
    p.update(250, 7);
    EXPECT_EQ(con.out, "Reading........ all.mbox 25%, 7 Articles\r");
    con.now += 199;
    p.update(400, 9);
    EXPECT_EQ(con.out, "Reading........ all.mbox 25%, 7 Articles\r");
    con.now += 1;
    p.update(1500);  // a file that grew while it was read
    EXPECT_EQ(con.out, "Reading........ all.mbox 25%, 7 Articles\rReading........ all.mbox 100%\r");
    EXPECT_TRUE(p.shown());

    ClockedTerminal pipe;
    pipe.tty = false;
    Voice pv(pipe, kbd);
    Progress q(pv, "all.mbox", 1000);
    pipe.now += 5000;
    q.update(500, 1);
    EXPECT_EQ(pipe.out, "");
    EXPECT_FALSE(q.shown());
}

}  // namespace
}  // namespace zorv
