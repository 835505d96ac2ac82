#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "fakes.hpp"

// The case map of a directory kept across deletions and trusted by opens:
// what others change in the directory is still noticed.
namespace zorv {
namespace {

using test::drain;
namespace fs = std::filesystem;

void later(const test::ScratchDir& d) {
    fs::last_write_time(d.path, fs::last_write_time(d.path) + std::chrono::seconds(1));
}

TEST(DirMap, DeletionsKeepItInStepAndOthersChangesAreSeen) {
    test::OpenScratch d;
    host::Dir& dir = d.dir;
    char name[32];
    for (int k = 1; k <= 200; ++k) {
        std::snprintf(name, sizeof name, "ART%05d.TXT", k);
        d.put(name, std::to_string(k));
    }
    for (int k = 1; k <= 100; ++k) {
        std::snprintf(name, sizeof name, "art%05d.txt", k);
        ASSERT_EQ(dir.remove_regular(name), host::Removal::done) << name;
        EXPECT_FALSE(dir.exists(name)) << name;
        std::snprintf(name, sizeof name, "art%05d.txt", k + 100);
        ASSERT_TRUE(dir.exists(name)) << name;
    }
    EXPECT_EQ(drain(*dir.open_text("art00150.txt")), "150");
    // Another program adds a file and removes one, in a later tick.
    d.put("NEW.TXT", "new");
    fs::remove(d.path / "ART00150.TXT");
    later(d);
    EXPECT_TRUE(dir.exists("new.txt"));
    EXPECT_EQ(drain(*dir.open_text("new.txt")), "new");
    EXPECT_FALSE(dir.open_text("art00150.txt"));
    EXPECT_FALSE(dir.exists("art00150.txt"));
    EXPECT_EQ(drain(*dir.open_text("art00151.txt")), "151");
}

TEST(DirMap, AnOpenFindsANameRenamedWithinTheSameTick) {
    test::OpenScratch d;
    host::Dir& dir = d.dir;
    d.put("PART.TXT", "part");
    EXPECT_EQ(drain(*dir.open_text("part.txt")), "part");  // the map is read
    // Another program renames it to another case; the directory's time is
    // put back, as though it had happened within the same tick.
    const auto stamp = fs::last_write_time(d.path);
    fs::rename(d.path / "PART.TXT", d.path / "Part.Txt");
    fs::last_write_time(d.path, stamp);
    auto f = dir.open_text("part.txt");
    ASSERT_TRUE(f);
    EXPECT_EQ(drain(*f), "part");
}

TEST(TextReading, FilesOfTheSizesAroundItsBlocksComeOutWhole) {
    test::OpenScratch d;
    for (std::size_t size : {std::size_t{1}, std::size_t{65535}, std::size_t{65536}, std::size_t{65537},
                             std::size_t{131072}, std::size_t{200000}}) {
        std::string text;
        for (std::size_t k = 0; k < size; ++k) text.push_back(k % 61 == 60 ? '\n' : static_cast<char>('a' + k % 26));
        d.put("f", text);
        auto f = d.dir.open_text("f");
        ASSERT_TRUE(f);
        EXPECT_EQ(drain(*f), text) << size;
        EXPECT_EQ(f->getc(), -1);
    }
}

TEST(TextReading, AFileThatShowsNoSizeIsReadToItsEnd) {
    // Files of the proc file system show a size of 0.
    auto dirp = host::open_directory("/proc/self");
    auto f = dirp->open_text("status");
    if (!f) GTEST_SKIP() << "no /proc here";
    EXPECT_NE(drain(*f).find("Name:"), std::string::npos);
}

}  // namespace
}  // namespace zorv
