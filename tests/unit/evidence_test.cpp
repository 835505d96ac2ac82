// An output's evidence: which lists prove their output whole, which show it
// wrong, and a check of the output as written deciding alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/evidence.hpp"

namespace zorv {
namespace {

using Kind = Evidence::Kind;
using Finding = Evidence::Finding;

Evidence ev(Kind kind, Finding finding, bool decisive = false) {
    Evidence e;
    e.kind = kind;
    e.finding = finding;
    e.decisive = decisive;
    return e;
}

TEST(Evidence, WhatAListProvesAndShowsWrong) {
    constexpr Finding holds = Finding::holds, unproven = Finding::unproven, wrong = Finding::wrong;
    struct Row {
        const char* what;
        EvidenceList list;
        bool proves, anywrong;
    };
    const std::vector<Row> rows = {
        {"nothing checked proves nothing", {}, false, false},
        {"a stream that ended whole", {ev(Kind::stream, holds)}, true, false},
        {"a stream without its end line", {ev(Kind::stream, unproven)}, false, false},
        {"damaged data", {ev(Kind::stream, wrong)}, false, true},
        {"every check holds", {ev(Kind::stream, holds), ev(Kind::partcrc, holds), ev(Kind::size, holds)}, true, false},
        {"one CRC failed", {ev(Kind::stream, holds), ev(Kind::partcrc, wrong), ev(Kind::size, holds)}, false, true},
        {"a recovery set proves what the CRCs do not",
         {ev(Kind::partcrc, wrong), ev(Kind::size, holds), ev(Kind::par2, holds, true)}, true, false},
        {"a recovery set finds damage the CRCs missed",
         {ev(Kind::partcrc, holds), ev(Kind::par2, wrong, true)}, false, true},
        {"a repaired file proves no part, and is not wrong", {ev(Kind::stream, wrong), ev(Kind::par2, unproven, true)},
         false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(evidence::proves(r.list), r.proves);
        EXPECT_EQ(evidence::anywrong(r.list), r.anywrong);
    }
}

TEST(Evidence, ItemsAreFoundOrMadeAndTheFirstWrongWordsStand) {
    EvidenceList list;
    EXPECT_EQ(evidence::find(list, Kind::stream), nullptr);
    Evidence& s = evidence::item(list, Kind::stream);
    EXPECT_EQ(s.finding, Finding::unproven);
    evidence::markwrong(evidence::item(list, Kind::stream), "1 stray character");
    evidence::markwrong(evidence::item(list, Kind::stream), "bad padding");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].words, "1 stray character");
    // Settling a stream shown wrong leaves it wrong.
    evidence::settle(list[0], true);
    EXPECT_TRUE(evidence::wrong(list, Kind::stream));
    EXPECT_FALSE(evidence::wrong(list, Kind::size));
    evidence::settle(evidence::item(list, Kind::size), true);
    EXPECT_TRUE(evidence::find(list, Kind::size)->holds());
}

}  // namespace
}  // namespace zorv
