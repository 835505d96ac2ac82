#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "fakes.hpp"

namespace zorv {
namespace {

using test::drain;

namespace fs = std::filesystem;

TEST(TextReading, DropsCarriageReturnsAndEndsAtCtrlZ) {
    test::OpenScratch d;
    host::Dir& dir = d.dir;
    d.put("a", std::string("one\r\ntwo\r\r\nthree\x1a" "after\n"));
    auto f = dir.open_text("a");
    ASSERT_TRUE(f);
    // Both carriage returns of "two\r\r\n" go, not just the one before the line feed, and Ctrl-Z
    // itself is not handed on either.
    EXPECT_EQ(drain(*f), "one\ntwo\nthree");
    EXPECT_EQ(f->getc(), -1);  // the end stays the end
}

TEST(TextReading, CrossesItsBufferUnchanged) {
    test::OpenScratch d;
    host::Dir& dir = d.dir;
    std::string big;
    // The letters repeat every 26 characters, which divides no power of two. A block of such a
    // size that was read twice or left out would therefore break the sequence and be seen.
    for (int k = 0; k < 700000; ++k) big.push_back(static_cast<char>('a' + k % 26));
    d.put("big", big);
    auto f = dir.open_text("big");
    ASSERT_TRUE(f);
    EXPECT_EQ(drain(*f), big);
}

// A file whose lines end in carriage returns alone is read with them as
// its line ends, judged on its first 64 KiB whatever the host reads first:
// a line feed past the first bytes read but within them still makes it a
// file of line feeds.  Sizes that the host reads in blocks and ahead.
TEST(TextReading, LineEndsJudgedOnTheFirst64KiB) {
    for (const std::size_t size : {std::size_t{200} << 10, std::size_t{1536} << 10}) {
        for (const std::size_t lf : {std::size_t{0}, std::size_t{100}, std::size_t{400}, std::size_t{1000}, std::size_t{1100}}) {
            SCOPED_TRACE(testing::Message() << "size " << size << ", line feed after line " << lf);
            test::OpenScratch d;
            std::string text, want;
            for (std::size_t line = 1; text.size() < size; ++line) {
                const std::string body(63, static_cast<char>('a' + line % 26));
                text += body + "\r";
                if (line == lf) text += "\n";
            }
            // A line feed within the first 64 KiB: carriage returns are
            // dropped; otherwise each ends a line (a line feed right after
            // one with it).
            const bool crlines = lf == 0 || lf * 64 >= 64 * 1024;
            for (std::size_t k = 0; k < text.size(); ++k) {
                if (text[k] != '\r') want += text[k];
                else if (crlines) {
                    want += '\n';
                    if (k + 1 < text.size() && text[k + 1] == '\n') ++k;
                }
            }
            d.put("t", text);
            auto f = d.dir.open_text("t");
            ASSERT_TRUE(f);
            EXPECT_EQ(drain(*f), want);
            EXPECT_EQ(f->crlines(), crlines);
        }
    }
}

TEST(TextReading, OnlyRegularFilesOpen) {
    test::OpenScratch d;
    host::Dir& dir = d.dir;
    fs::create_directory(d.path / "sub");
    EXPECT_FALSE(dir.open_text("sub"));
    EXPECT_FALSE(dir.open_text("missing"));
}

// The stamp that tells the file read from what stands at its name later.
TEST(FileStamps, TellTheFileReadFromAnotherOrAChangedOne) {
    test::OpenScratch d;
    host::Dir& dir = d.dir;
    d.put("PART.1", "the article\n");
    // A whole second, which every host keeps exactly when it is set.
    const fs::file_time_type second =
        std::chrono::time_point_cast<std::chrono::seconds>(fs::last_write_time(d.path / "PART.1"));
    // With the time fixed here, the copy made below can be given exactly the same one.
    fs::last_write_time(d.path / "PART.1", second);
    auto f = dir.open_text("part.1");
    ASSERT_TRUE(f);
    // Taken from the open file and not from its name, so it describes what was really read.
    const auto read = f->stamp();
    ASSERT_TRUE(read);
    // Closed before another file is renamed over its name, which an open file can prevent on
    // Windows.
    f.reset();
    const auto now = dir.stamp("part.1");
    ASSERT_TRUE(now);
    EXPECT_TRUE(read->same(*now));
    EXPECT_EQ(now->size, 12u);
    // Another file of the same size and times under the name.
    fs::copy_file(d.path / "PART.1", d.path / "copy");
    // The copy exists beside the original, so the two are surely different files. With the size
    // and the time made equal, just the identity of the file is left to tell them apart.
    fs::last_write_time(d.path / "copy", second);
    fs::rename(d.path / "copy", d.path / "PART.1");
    const auto other = dir.stamp("part.1");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->size, read->size);
    EXPECT_EQ(other->modified, read->modified);
    // Comparing size and time alone would call these two the same.
    EXPECT_FALSE(read->same(*other));
    // A directory or nothing at the name has no stamp.
    fs::create_directory(d.path / "sub");
    EXPECT_FALSE(dir.stamp("sub"));
    EXPECT_FALSE(dir.stamp("missing"));
}

TEST(NewNames, ADirectoryOrAnEmptyOrPathNameCannotBeCreated) {
    test::OpenScratch d;
    host::Dir& dir = d.dir;
    d.put("file", "x");
    fs::create_directory(d.path / "sub");
    // An existing regular file is no obstacle, in any letter case, since creating replaces it.
    for (const char* name : {"file", "FILE", "new.bin"}) EXPECT_TRUE(dir.cancreate(name)) << name;
    // "SUB" is refused even where the file system keeps case apart, because the lookup finds the
    // directory "sub" under it.
    for (const char* name : {"sub", "SUB", "", ".", "..", "a/b", "../x"}) EXPECT_FALSE(dir.cancreate(name)) << name;
#ifdef _WIN32
    // Device names are refused with any extension and in any case, as are a dot at the end and a
    // colon. "con_.txt" below shows that the part before the first dot must be the whole device
    // name.
    for (const char* name : {"con.txt", "AUX", "nul.tar.gz", "end.", "x:y"}) EXPECT_FALSE(dir.cancreate(name)) << name;
    EXPECT_TRUE(dir.cancreate("con_.txt"));
#endif
}

TEST(NameLookup, IgnoresCaseAndTheExactNameWins) {
    test::OpenScratch d;
    host::Dir& dir = d.dir;
    d.put("PIC.GIF", "upper");
    EXPECT_TRUE(dir.exists("pic.gif"));
    // Stops the test here if the file does not open; the next line dereferences the result without
    // a check.
    ASSERT_TRUE(dir.open_text("pic.gif"));
    EXPECT_EQ(drain(*dir.open_text("pic.gif")), "upper");
    if (!test::names_keep_case_apart(d)) return;  // Windows: one file whatever the case
    d.put("pic.gif", "exact");
    EXPECT_EQ(drain(*dir.open_text("pic.gif")), "exact");
    // Neither spelling is exact now. "PIC.GIF" wins because "P" (0x50) is below "p" (0x70).
    EXPECT_EQ(drain(*dir.open_text("Pic.Gif")), "upper");  // of two case variants, the lowest name
}

TEST(NameLookup, SeesFilesMadeAfterAnEarlierMiss) {
    test::OpenScratch d;
    host::Dir& dir = d.dir;
    // This miss comes first on purpose: an answer kept from it must not outlive the change to the
    // directory.
    EXPECT_FALSE(dir.exists("late.txt"));
    d.put("LATE.TXT", "x");
    EXPECT_TRUE(dir.exists("late.txt"));
}

TEST(Creating, ReplacesAnExistingCaseVariant) {
    test::OpenScratch d;
    host::Dir& dir = d.dir;
    d.put("PIC.GIF", "old contents");
    auto out = dir.create("pic.gif");
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->write("new"));
    EXPECT_TRUE(out->close());
    // The new contents stand under the old spelling. Where case is kept apart, a second file
    // "pic.gif" would leave two variants, and later lookups would have to choose between them.
    EXPECT_EQ(d.get("PIC.GIF"), "new");
    if (test::names_keep_case_apart(d)) {
        EXPECT_FALSE(d.has("pic.gif"));
    }
}

TEST(Creating, WritesAtOffsetsInAnyOrderAndSetsTheLength) {
    test::ScratchDir d;
    auto dirp = host::open_directory(d.path.string());
    auto out = dirp->create("parts.bin");
    ASSERT_TRUE(out);
    // The later part is written first. The two writes fill bytes 6 to 10 and 0 to 4, byte 5 stays
    // a hole, and resize adds bytes 11 to 13, which makes 14.
    EXPECT_TRUE(out->writeat(6, "world", 5));
    EXPECT_TRUE(out->writeat(0, "hello", 5));
    EXPECT_TRUE(out->resize(14));  // the end left a hole of zeros
    EXPECT_TRUE(out->close());
    // The length has to be given, because a string built from the literal alone would end at its
    // first zero byte.
    EXPECT_EQ(d.get("parts.bin"), std::string("hello\0world\0\0\0", 14));
}

TEST(Creating, AParkedOutputGoesOnAndIsNeverAnotherFile) {
    test::ScratchDir d;
    auto dirp = host::open_directory(d.path.string());
    auto out = dirp->create("parts.bin");
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->writeat(6, "world", 5));
    EXPECT_TRUE(out->park());
    EXPECT_TRUE(out->writeat(0, "hello", 5));
    EXPECT_TRUE(out->park());
    EXPECT_TRUE(out->park());
    EXPECT_TRUE(out->resize(14));
    EXPECT_TRUE(out->close());
    EXPECT_EQ(d.get("parts.bin"), std::string("hello\0world\0\0\0", 14));
    // Written in order, parked in between.
    auto seq = dirp->create("seq.txt");
    ASSERT_TRUE(seq);
    EXPECT_TRUE(seq->write("one "));
    EXPECT_TRUE(seq->park());
    EXPECT_TRUE(seq->write("two"));
    EXPECT_TRUE(seq->close());
    EXPECT_EQ(d.get("seq.txt"), "one two");
#ifndef _WIN32
    // Another file put under its name meanwhile is never written.  (Windows
    // keeps a parked file open: its handles know no such limit.)
    auto gone = dirp->create("gone.bin");
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->write("mine"));
    EXPECT_TRUE(gone->park());
    fs::remove(d.path / "gone.bin");
    d.put("gone.bin", "someone else's");
    (void)gone->writeat(0, "XXXX", 4);  // held back: the failure shows at the close
    EXPECT_FALSE(gone->close());
    EXPECT_EQ(d.get("gone.bin"), "someone else's");
#endif
}

TEST(Creating, ReplacesASymbolicLinkAndNeverWritesItsTarget) {
    test::OpenScratch d;
    test::ScratchDir outside;
    host::Dir& dir = d.dir;
    outside.put("target", "precious");
    if (!test::try_symlink(outside.path / "target", d.path / "out.bin")) GTEST_SKIP() << "no symbolic links here";
    // A link to nothing is the harder case: opening it for writing in the usual way would create
    // the file outside the directory.
    fs::create_symlink(outside.path / "nowhere", d.path / "dangling");
    for (const char* name : {"out.bin", "dangling"}) {
        // The link itself counts as an existing name, even when its target does not exist.
        EXPECT_TRUE(dir.exists(name));
        auto out = dir.create(name);
        ASSERT_TRUE(out) << name;
        EXPECT_TRUE(out->write("decoded"));
        EXPECT_TRUE(out->close());
        EXPECT_FALSE(fs::is_symlink(d.path / name));
        EXPECT_EQ(d.get(name), "decoded");
    }
    EXPECT_EQ(outside.get("target"), "precious");
    EXPECT_FALSE(outside.has("nowhere"));
}

TEST(Creating, RefusesPathsAndNonFiles) {
    test::OpenScratch d;
    host::Dir& dir = d.dir;
    fs::create_directory(d.path / "sub");
    // The last name holds a zero byte. Passed on as a C string it would be cut to "a", and a file
    // of another name would be created.
    for (const std::string& name : std::vector<std::string>{"", ".", "..", "../x", "/tmp/zorv-x", "sub", "sub/x", std::string("a\0b", 3)})
        EXPECT_FALSE(dir.create(name)) << name;
    EXPECT_FALSE(fs::exists(d.path / "sub" / "x"));
}

TEST(Removing, OnlyBareNamesOfRegularFiles) {
    test::OpenScratch d;
    test::ScratchDir outside;
    host::Dir& dir = d.dir;
    outside.put("victim", "v");
    d.put("A.01", "part");
    fs::create_directory(d.path / "sub");
    d.put("sub/x", "x");
    const bool links = test::try_symlink(outside.path / "victim", d.path / "link");
    EXPECT_EQ(dir.remove_regular("a.01"), host::Removal::done);
    EXPECT_FALSE(d.has("A.01"));
    // Names that may not be removed give the same answer as a name that does not exist, with
    // nothing deleted; the checks at the end confirm the files.
    for (const char* name : {"sub", "sub/x", "sub\\x", "", "missing"}) EXPECT_EQ(dir.remove_regular(name), host::Removal::missing) << name;
    EXPECT_EQ(dir.remove_regular((outside.path / "victim").string()), host::Removal::missing);
    if (links) {
        EXPECT_EQ(dir.remove_regular("link"), host::Removal::done);  // the link goes, its target stays
        EXPECT_FALSE(d.has("link"));
    }
    EXPECT_EQ(outside.get("victim"), "v");
    EXPECT_EQ(d.get("sub/x"), "x");
}

}  // namespace
}  // namespace zorv

namespace zorv {
namespace {

namespace fs = std::filesystem;

TEST(Creating, ReplacesAHardLinkAndLeavesItsOtherNameAlone) {
    test::OpenScratch d;
    test::ScratchDir outside;
    outside.put("snapshot.log", "kept elsewhere");
    fs::create_hard_link(outside.path / "snapshot.log", d.path / "zorv.log");
    // Both names share one file, so emptying and rewriting it in place would also change
    // "snapshot.log". The name has to be given a new file instead.
    auto out = d.dir.create("zorv.log", host::FileKind::text);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->write("new log"));
    EXPECT_TRUE(out->close());
    EXPECT_EQ(d.get("zorv.log"), "new log");
    EXPECT_EQ(outside.get("snapshot.log"), "kept elsewhere");
}

TEST(Renaming, ReplacesWhateverStandsAtTheNameWithoutWritingIt) {
    test::OpenScratch d;
    test::ScratchDir outside;
    host::Dir& dir = d.dir;
    outside.put("target", "precious");
    outside.put("shared", "shared");
    // Puts one kind of obstacle at the target name and returns false just when the host cannot
    // make it. "nothing" matches no branch and leaves the name free.
    auto target = [&](const std::string& kind) {
        if (kind == "read-only") {
            d.put("zorv_ok.log", "old list\n");
            fs::permissions(d.path / "zorv_ok.log", fs::perms::owner_read);
        } else if (kind == "link") {
            return test::try_symlink(outside.path / "target", d.path / "zorv_ok.log");
        } else if (kind == "hard link") {
            fs::create_hard_link(outside.path / "shared", d.path / "zorv_ok.log");
        } else if (kind == "case variant") {
            d.put("ZORV_OK.LOG", "old list\n");
        }
        return true;
    };
    for (const std::string kind : {"nothing", "read-only", "link", "hard link", "case variant"}) {
        if (!target(kind)) continue;  // no symbolic links here (wine)
        d.put(".zorv_ok.new", "a.01\n");
        EXPECT_TRUE(dir.rename_over(".zorv_ok.new", "zorv_ok.log")) << kind;
        EXPECT_FALSE(d.has(".zorv_ok.new")) << kind;
        // The case variant may keep its old spelling, so the test asks which name is there. Where
        // case is ignored, either spelling finds the one file.
        const std::string now = d.has("ZORV_OK.LOG") ? "ZORV_OK.LOG" : "zorv_ok.log";
        EXPECT_FALSE(fs::is_symlink(d.path / now)) << kind;
        EXPECT_EQ(d.get(now), "a.01\n") << kind;
        // Clears the name so that the next kind starts from an empty place.
        fs::remove(d.path / now);
    }
    EXPECT_EQ(outside.get("target"), "precious");
    EXPECT_EQ(outside.get("shared"), "shared");
    EXPECT_FALSE(dir.rename_over("missing", "zorv_ok.log"));
    fs::create_directory(d.path / "sub");
    d.put("x", "x");
    // A directory is not replaced, and a path is refused as a target. In both cases the source
    // file must stay as it was, which the last check confirms.
    EXPECT_FALSE(dir.rename_over("x", "sub"));
    EXPECT_FALSE(dir.rename_over("x", "sub/y"));
    EXPECT_EQ(d.get("x"), "x");
}

TEST(Locking, OneHolderAtATimeUntilItsDirGoes) {
    test::ScratchDir d;
    // Two separate Dir objects on one directory stand for two runs, as the lock belongs to the
    // object and not to the path.
    auto first = host::open_directory(d.path.string());
    auto second = host::open_directory(d.path.string());
    EXPECT_TRUE(first->lock());
    EXPECT_TRUE(first->lock());  // held already
    EXPECT_FALSE(second->lock());
    // Destroying the holder is what gives the lock back; the test makes no call to unlock.
    first.reset();
    EXPECT_TRUE(second->lock());
}

// The lock file by any other name (a hard link; on Windows its short name
// too) is no name an output may take: the lock would go with it.
TEST(Locking, NoOutputUnderAnotherNameOfTheLockFile) {
    test::ScratchDir d;
    auto dir = host::open_directory(d.path.string());
    ASSERT_TRUE(dir->lock());
    std::error_code err;
    fs::create_hard_link(d.path / ".zorv.lock", d.path / "other.name", err);
    if (err) GTEST_SKIP() << "no second name for the lock file here";
    EXPECT_FALSE(dir->cancreate("other.name"));
    EXPECT_EQ(dir->create("other.name"), nullptr);
    EXPECT_FALSE(dir->cancreate(".ZORV.LOCK"));
    EXPECT_TRUE(fs::exists(d.path / ".zorv.lock"));
    EXPECT_FALSE(host::open_directory(d.path.string())->lock());
    // Another file is no lock.
    d.put("plain", "x");
    EXPECT_TRUE(dir->cancreate("plain"));
}

}  // namespace
}  // namespace zorv
