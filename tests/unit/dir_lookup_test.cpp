#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "fakes.hpp"

// The lookup ignoring letter case keeps its map of names across the
// directory's own changes; these cases show that it stays right.
namespace zorv {
namespace {

using test::drain;

TEST(DirLookupKept, FindsWhatItCreatedInAnyCase) {
    test::OpenScratch d;
    host::Dir& dir = d.dir;
    d.put("A.01", "a");
    EXPECT_FALSE(dir.exists("x.bin"));  // reads the map
    for (const char* n : {"New.Bin", "other.dat", "THIRD"}) {
        auto out = dir.create(n);
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->write(n));
        EXPECT_TRUE(out->close());
    }
    EXPECT_TRUE(dir.exists("new.bin"));
    EXPECT_TRUE(dir.exists("OTHER.DAT"));
    EXPECT_EQ(drain(*dir.open_text("third")), "THIRD");
    EXPECT_TRUE(dir.exists("a.01"));
    EXPECT_FALSE(dir.exists("a.02"));
}

TEST(DirLookupKept, ARemovedNameLeavesTheOtherCaseVariant) {
    test::OpenScratch d;
    host::Dir& dir = d.dir;
    if (!test::names_keep_case_apart(d)) GTEST_SKIP() << "names that differ only in case are one file here";
    d.put("PIC.GIF", "upper");
    d.put("Pic.gif", "mixed");
    EXPECT_EQ(drain(*dir.open_text("pic.gif")), "upper");  // the lowest name wins
    EXPECT_EQ(dir.remove_regular("pic.gif"), host::Removal::done);
    EXPECT_FALSE(d.has("PIC.GIF"));
    EXPECT_EQ(drain(*dir.open_text("pic.gif")), "mixed");
    EXPECT_EQ(dir.remove("PIC.GIF"), host::Removal::done);
    EXPECT_FALSE(dir.exists("pic.gif"));
    // A name created again after its removal is found again.
    ASSERT_TRUE(dir.create("Pic.Gif"));
    EXPECT_TRUE(dir.exists("PIC.GIF"));
}

TEST(DirLookupKept, SeesFilesOthersMakeAfterItsOwn) {
    test::OpenScratch d;
    host::Dir& dir = d.dir;
    EXPECT_FALSE(dir.exists("late.txt"));
    ASSERT_TRUE(dir.create("mine.txt"));
    d.put("LATE.TXT", "x");
    // A change made within the same tick of the directory's time is not
    // seen (see host/files.hpp); the time of a later tick is.  (A host
    // that looks every name up afresh, as the Win32 one does, needs no
    // tick; there the C++ library cannot set a directory's time.)
    std::error_code ec;
    std::filesystem::last_write_time(d.path, std::filesystem::last_write_time(d.path) + std::chrono::seconds(1), ec);
    EXPECT_TRUE(dir.exists("late.txt"));
    EXPECT_TRUE(dir.exists("MINE.TXT"));
}

}  // namespace
}  // namespace zorv
