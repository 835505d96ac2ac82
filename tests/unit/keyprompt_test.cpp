#include <gtest/gtest.h>

#include "fakes.hpp"

namespace zorv {
namespace {

struct PromptCase {
    const char* keys;
    const char* accepted;
    char at_end;
    char expect;
    int keys_read;
};

class KeyPrompt : public ::testing::TestWithParam<PromptCase> {};

TEST_P(KeyPrompt, FoldsRefusesAndEnds) {
    const auto& c = GetParam();
    test::TestRun t(c.keys);
    EXPECT_EQ(keyprompt(t.run, c.accepted, c.at_end), c.expect);
    EXPECT_EQ(t.kbd.asked, c.keys_read);
    EXPECT_EQ(t.con.out, "");  // neither refused nor accepted keys are echoed
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyPrompt,
    ::testing::Values(PromptCase{"y", "yn", 'n', 'y', 1},
                      PromptCase{"Y", "yn", 'n', 'y', 1},              // upper case folds
                      PromptCase{"x\x03\x00" "N", "yn", 'n', 'n', 4},  // Ctrl-C, code 0 refused
                      PromptCase{"qwe", "ynl", 'l', 'l', 4},           // end of input: the default
                      PromptCase{"", "ck", 'k', 'k', 1},
                      PromptCase{"[{", "yn", 'n', 'n', 3},             // '[' is not 'Y'+32 folding of non-letters
                      PromptCase{"\xd9" "o", "or", 'r', 'o', 2}));     // a byte above 127 is refused

TEST(KeyPromptEnd, NoDefaultStopsTheRun) {
    test::TestRun t("zz");
    EXPECT_THROW(keyprompt(t.run, "or", 0), InputEnded);
    EXPECT_EQ(t.kbd.asked, 3);
}

TEST(ReadWord, SkipsWhiteSpaceAndLeavesTheRest) {
    test::TestRun t("  \t\nnew.dat other\nk");
    EXPECT_EQ(readword(t.run), "new.dat");
    EXPECT_EQ(readword(t.run), "other");
    EXPECT_EQ(keyprompt(t.run, "ck", 'k'), 'k');
    EXPECT_THROW(readword(t.run), InputEnded);
}

}  // namespace
}  // namespace zorv
