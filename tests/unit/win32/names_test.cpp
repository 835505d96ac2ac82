#include <gtest/gtest.h>

#include <string>

#include "fakes.hpp"
#include "host/win32/names.hpp"
#include "host/win32/wide.hpp"

// The Win32 host's rules for names: which are devices, which are names of
// the directory itself, which a new file may take; and the UTF-8 <-> UTF-16
// round trip of names.
namespace zorv {
namespace {

struct NameRow {
    std::string name;
    bool device, bare, creatable;
};
void PrintTo(const NameRow& r, std::ostream* os) { *os << '"' << r.name << '"'; }

class Win32Names : public ::testing::TestWithParam<NameRow> {};

TEST_P(Win32Names, DeviceBareCreatable) {
    const NameRow& r = GetParam();
    EXPECT_EQ(host::win32::device_name(r.name), r.device);
    EXPECT_EQ(host::win32::bare(r.name), r.bare);
    EXPECT_EQ(host::win32::creatable(r.name), r.creatable);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Win32Names,
    ::testing::Values(NameRow{"con", true, false, false}, NameRow{"CON", true, false, false},
                      NameRow{"Nul.txt", true, false, false}, NameRow{"aux.tar.gz", true, false, false},
                      NameRow{"prn .x", true, false, false}, NameRow{"com1", true, false, false},
                      NameRow{"COM9.bin", true, false, false}, NameRow{"lpt1", true, false, false},
                      NameRow{"com\xC2\xB9", true, false, false}, NameRow{"conin$", true, false, false},
                      NameRow{"CONOUT$.x", true, false, false},
                      // Near misses are ordinary names.
                      NameRow{"com0", false, true, true}, NameRow{"com10", false, true, true},
                      NameRow{"lpt", false, true, true}, NameRow{"console", false, true, true},
                      NameRow{"nul_", false, true, true}, NameRow{"xcon", false, true, true},
                      NameRow{"a.con", false, true, true}, NameRow{"pic.gif", false, true, true},
                      // Paths, streams and drives are not bare.
                      NameRow{"a:b", false, false, false}, NameRow{"c:", false, false, false},
                      NameRow{"sub\\x", false, false, false}, NameRow{"sub/x", false, false, false},
                      NameRow{"", false, false, false}, NameRow{".", false, false, false},
                      NameRow{"..", false, false, false}, NameRow{std::string("a\0b", 3), false, false, false},
                      // A blank or a dot at the end: a name to look up, not to make.
                      NameRow{"end.", false, true, false}, NameRow{"end ", false, true, false}));

TEST(Win32Wide, NamesRoundTripAndEightBitBytesHaveOneFixedForm) {
    for (const std::string s : {"pic.gif", "caf\xC3\xA9.jpg", "\xE6\x97\xA5\xE6\x9C\xAC.txt", "\xF0\x9F\x98\x80"}) {
        auto w = host::win32::widen(s);
        ASSERT_TRUE(w) << s;
        EXPECT_EQ(host::win32::narrow(*w), s);
    }
    // Not UTF-8: each byte is the character of that code.
    EXPECT_EQ(host::win32::widen("caf\xE9"), std::wstring(L"caf\u00E9"));
    EXPECT_EQ(host::win32::widen("\xFF\xFE"), std::wstring(L"\u00FF\u00FE"));
    EXPECT_FALSE(host::win32::widen(std::string("a\0b", 3)));
    // A lone surrogate has no UTF-8 form.
    EXPECT_FALSE(host::win32::narrow(std::wstring(1, static_cast<wchar_t>(0xD800))));
}

// The listing and the operations through the real Win32 directory: device
// names are never listed or touched, names ending in a dot are refused, a
// name with a colon makes no stream.
TEST(Win32Dir, DeviceNamesAndStreamsAreNeverReached) {
    test::OpenScratch d;
    host::Dir& dir = d.dir;
    d.put("a.01", "part");
    for (const char* n : {"con", "NUL.txt", "a.01:hidden", "x:y", "end.", "com1"}) {
        EXPECT_FALSE(dir.create(n)) << n;
        EXPECT_EQ(dir.remove_regular(n), host::Removal::missing) << n;
        EXPECT_EQ(dir.remove(n), host::Removal::missing) << n;
        EXPECT_FALSE(dir.rename_over("a.01", n)) << n;
        EXPECT_FALSE(dir.exists(n)) << n;
    }
    EXPECT_FALSE(dir.open_text("nul"));
    EXPECT_FALSE(dir.open_text("sub/con"));
    EXPECT_FALSE(dir.open_text("\\\\.\\nul"));
    const auto entries = dir.list();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "a.01");
    EXPECT_EQ(d.get("a.01"), "part");
}

TEST(Win32Dir, TextFilesEndLinesWithCrLfAndBinaryFilesKeepTheirBytes) {
    test::OpenScratch d;
    host::Dir& dir = d.dir;
    auto t = dir.create("t.log", host::FileKind::text);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->write("one\n\ntwo\r\n"));
    EXPECT_TRUE(t->close());
    EXPECT_EQ(d.get("t.log"), "one\r\n\r\ntwo\r\r\n");
    auto b = dir.create("b.bin");
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->write(std::string("a\nb\r\n\x1a", 6)));
    EXPECT_TRUE(b->close());
    EXPECT_EQ(d.get("b.bin"), std::string("a\nb\r\n\x1a", 6));
    // Read back in text mode: carriage returns dropped, Ctrl-Z ends it.
    EXPECT_EQ(test::drain(*dir.open_text("B.BIN")), "a\nb\n");
}

TEST(Win32Dir, ARegularFileIsReplacedAndAReadOnlyOneStays) {
    test::OpenScratch d;
    host::Dir& dir = d.dir;
    d.put("old.bin", "old contents");
    {
        // Replaced even while it is open for reading (an article that names
        // itself): the reader keeps the old data, the name gets the new,
        // and nothing set aside is left.
        auto reading = dir.open_text("old.bin");
        ASSERT_TRUE(reading);
        auto out = dir.create("OLD.BIN");
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->write("new"));
        EXPECT_TRUE(out->close());
        EXPECT_EQ(test::drain(*reading), "old contents");
    }
    EXPECT_EQ(d.get("old.bin"), "new");
    for (const auto& e : std::filesystem::directory_iterator(d.path))
        EXPECT_EQ(e.path().filename().string(), "old.bin");  // in its letter case, nothing beside it
    d.put("ro.01", "kept");
    std::filesystem::permissions(d.path / "ro.01", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_FALSE(dir.create("ro.01"));  // a file this user may not write stays
    EXPECT_EQ(dir.remove_regular("ro.01"), host::Removal::failed);
    EXPECT_EQ(d.get("ro.01"), "kept");
    std::filesystem::permissions(d.path / "ro.01", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(dir.remove_regular("ro.01"), host::Removal::done);
    EXPECT_FALSE(d.has("ro.01"));
}

// The list takes its name over a read-only file; the lock is a file of the
// directory that no listing shows and that goes with its Dir.
TEST(Win32Dir, RenameReplacesAReadOnlyFileAndTheLockFileGoesWithItsDir) {
    test::OpenScratch d;
    host::Dir& dir = d.dir;
    d.put(".zorv_ok.new", "a.01\r\n");
    d.put("zorv_ok.log", "victim\r\n");
    std::filesystem::permissions(d.path / "zorv_ok.log", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_TRUE(dir.rename_over(".zorv_ok.new", "ZORV_OK.LOG"));
    EXPECT_EQ(d.get("zorv_ok.log"), "a.01\r\n");
    EXPECT_FALSE(d.has(".zorv_ok.new"));
    EXPECT_TRUE(dir.sync());
    {
        auto other = host::open_directory(d.path.string());
        EXPECT_TRUE(dir.lock());
        EXPECT_TRUE(d.has(".zorv.lock"));
        EXPECT_FALSE(other->lock());
        EXPECT_FALSE(dir.create(".zorv.lock"));
    }
    d.opened.reset();  // the directory is closed, its lock let go
    EXPECT_FALSE(d.has(".zorv.lock"));
}

}  // namespace
}  // namespace zorv
