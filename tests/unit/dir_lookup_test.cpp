#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fakes.hpp"

// The lookup ignoring letter case keeps its map of names across the
// directory's own changes; these cases show that it stays right.
namespace zorv {
namespace {

using test::drain;

TEST(DirLookupKept, FindsWhatItCreatedInAnyCase) {
    test::ScratchDir d;
    host::Dir dir(d.path.string());
    d.put("A.01", "a");
    EXPECT_FALSE(dir.exists("x.bin"));  // reads the map
    for (const char* n : {"New.Bin", "other.dat", "THIRD"}) {
        auto out = dir.create(n);
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->write(n));
    }
    EXPECT_TRUE(dir.exists("new.bin"));
    EXPECT_TRUE(dir.exists("OTHER.DAT"));
    EXPECT_EQ(drain(*dir.open_text("third")), "THIRD");
    EXPECT_TRUE(dir.exists("a.01"));
    EXPECT_FALSE(dir.exists("a.02"));
}

TEST(DirLookupKept, ARemovedNameLeavesTheOtherCaseVariant) {
    test::ScratchDir d;
    host::Dir dir(d.path.string());
    d.put("PIC.GIF", "upper");
    d.put("Pic.gif", "mixed");
    EXPECT_EQ(drain(*dir.open_text("pic.gif")), "upper");  // the lowest name wins
    EXPECT_TRUE(dir.remove_regular("pic.gif"));
    EXPECT_FALSE(d.has("PIC.GIF"));
    EXPECT_EQ(drain(*dir.open_text("pic.gif")), "mixed");
    EXPECT_TRUE(dir.remove("PIC.GIF"));
    EXPECT_FALSE(dir.exists("pic.gif"));
    // A name created again after its removal is found again.
    ASSERT_TRUE(dir.create("Pic.Gif"));
    EXPECT_TRUE(dir.exists("PIC.GIF"));
}

TEST(DirLookupKept, SeesFilesOthersMakeAfterItsOwn) {
    test::ScratchDir d;
    host::Dir dir(d.path.string());
    EXPECT_FALSE(dir.exists("late.txt"));
    ASSERT_TRUE(dir.create("mine.txt"));
    // File times may be coarse: let the directory's time move on.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    d.put("LATE.TXT", "x");
    EXPECT_TRUE(dir.exists("late.txt"));
    EXPECT_TRUE(dir.exists("MINE.TXT"));
}

}  // namespace
}  // namespace zorv
