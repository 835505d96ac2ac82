// Outputs gathered in blocks: the bytes reach the file whole and in order,
// in writes of whole blocks but the last, and a failure of the file shows
// at the next write that hands on a block, or at close.  Large inputs read
// ahead: the same characters as a file read there and then.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "fakes.hpp"
#include "host/files.hpp"

namespace zorv {
namespace {

// What reaches the file: each write's size and the bytes; it fails once it
// holds `limit` bytes (taking what fits, as a file at its size limit does).
struct Sink {
    std::vector<std::size_t> writes;
    std::vector<std::uint64_t> offsets;  // of each writeat()
    std::string bytes;
    std::size_t limit = std::string::npos;
    bool failed = false;
    bool closed = false;
};

class SinkFile final : public host::OutFile {
public:
    explicit SinkFile(Sink& s) : s_(s) {}
    bool write(const void* data, std::size_t n) override {
        if (s_.failed) return false;
        s_.writes.push_back(n);
        const std::size_t room = s_.limit - s_.bytes.size();
        s_.bytes.append(static_cast<const char*>(data), std::min(n, room));
        if (n > room) s_.failed = true;
        return !s_.failed;
    }
    bool writeat(std::uint64_t offset, const void* data, std::size_t n) override {
        if (s_.failed) return false;
        s_.writes.push_back(n);
        s_.offsets.push_back(offset);
        if (offset + n > s_.limit) {
            s_.failed = true;
            return false;
        }
        if (s_.bytes.size() < offset + n) s_.bytes.resize(offset + n, '\0');
        s_.bytes.replace(offset, n, static_cast<const char*>(data), n);
        return true;
    }
    bool resize(std::uint64_t size) override {
        s_.bytes.resize(size, '\0');
        return !s_.failed;
    }
    bool close() override {
        s_.closed = true;
        return !s_.failed;
    }
    bool failed() const override { return s_.failed; }

private:
    Sink& s_;
};

std::string bytes(std::size_t n, std::size_t from) {
    std::string s;
    for (std::size_t k = 0; k < n; ++k) s.push_back(static_cast<char>('a' + (from + k) % 26));
    return s;
}

struct GatherCase {
    const char* name;
    std::vector<std::size_t> writes;    // the caller's writes, block 10
    std::vector<std::size_t> expected;  // what the file is handed
};

class Gathering : public ::testing::TestWithParam<GatherCase> {};

void PrintTo(const GatherCase& c, std::ostream* os) { *os << c.name; }

TEST_P(Gathering, HandsOnWholeBlocksInOrder) {
    Sink sink;
    auto out = host::gathered(std::make_unique<SinkFile>(sink), 10);
    std::string all;
    for (std::size_t n : GetParam().writes) {
        const std::string b = bytes(n, all.size());
        all += b;
        EXPECT_TRUE(out->write(b.data(), b.size()));
    }
    EXPECT_TRUE(out->close());
    EXPECT_TRUE(sink.closed);
    EXPECT_EQ(sink.bytes, all);
    EXPECT_EQ(sink.writes, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Gathering,
    ::testing::Values(GatherCase{"Nothing", {}, {}}, GatherCase{"EmptyWrites", {0, 0}, {}},
                      GatherCase{"LessThanABlock", {3, 4}, {7}}, GatherCase{"ExactlyABlock", {4, 6}, {10}},
                      GatherCase{"ToppedUpThenRest", {7, 5}, {10, 2}},
                      GatherCase{"LargeWriteStraight", {25}, {20, 5}},
                      GatherCase{"HeldThenLargeWrite", {3, 31}, {10, 20, 4}},
                      GatherCase{"ManySmall", {3, 3, 3, 3, 3, 3, 3}, {10, 10, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Gathering, AFailureShowsWhereTheNextBlockIsHandedOnOrAtClose) {
    {
        // The held bytes fail at close: close says so.
        Sink sink;
        sink.limit = 4;
        auto out = host::gathered(std::make_unique<SinkFile>(sink), 10);
        EXPECT_TRUE(out->write(bytes(6, 0).data(), 6));
        EXPECT_FALSE(out->failed());
        EXPECT_FALSE(out->close());
        EXPECT_EQ(sink.bytes, bytes(4, 0));
    }
    {
        // The second block fails on its way; the close says so, and the
        // bytes held since are not handed on.
        Sink sink;
        sink.limit = 14;
        auto out = host::gathered(std::make_unique<SinkFile>(sink), 10);
        EXPECT_TRUE(out->write(bytes(12, 0).data(), 12));
        EXPECT_TRUE(out->write(bytes(9, 12).data(), 9));
        EXPECT_FALSE(out->close());
        EXPECT_TRUE(out->failed());
        EXPECT_EQ(sink.bytes, bytes(14, 0));
        EXPECT_EQ(sink.writes, (std::vector<std::size_t>{10, 10}));
    }
    {
        // The first block fails on its way: the write that hands on the
        // second one says so, and so does every write after it.
        Sink sink;
        sink.limit = 4;
        auto out = host::gathered(std::make_unique<SinkFile>(sink), 10);
        EXPECT_TRUE(out->write(bytes(6, 0).data(), 6));
        EXPECT_TRUE(out->write(bytes(6, 6).data(), 6));
        EXPECT_FALSE(out->write(bytes(10, 12).data(), 10));
        EXPECT_TRUE(out->failed());
        EXPECT_FALSE(out->write("x", 1));
        EXPECT_FALSE(out->close());
        EXPECT_EQ(sink.writes, (std::vector<std::size_t>{10}));
    }
}

TEST(Gathering, BytesAtAnOffsetComeAfterWhatIsHeld) {
    Sink sink;
    auto out = host::gathered(std::make_unique<SinkFile>(sink), 10);
    EXPECT_TRUE(out->write("abc", 3));
    EXPECT_TRUE(out->writeat(1, "XY", 2));
    EXPECT_TRUE(out->resize(5));
    EXPECT_TRUE(out->close());
    EXPECT_EQ(sink.bytes, std::string("aXY\0\0", 5));
    EXPECT_EQ(sink.writes, (std::vector<std::size_t>{3, 2}));
}

TEST(Gathering, BytesAtOffsetsAreGatheredWhileEachGoesOnFromTheLast) {
    // Parts in order are gathered into whole blocks; a part placed
    // elsewhere hands on what is held first, then starts a block of its own.
    Sink sink;
    auto out = host::gathered(std::make_unique<SinkFile>(sink), 10);
    const std::string all = bytes(40, 0);
    EXPECT_TRUE(out->writeat(0, all.data(), 4));
    EXPECT_TRUE(out->writeat(4, all.data() + 4, 8));
    EXPECT_TRUE(out->writeat(30, all.data() + 30, 10));
    EXPECT_TRUE(out->writeat(20, all.data() + 20, 3));
    EXPECT_TRUE(out->writeat(23, all.data() + 23, 7));
    EXPECT_TRUE(out->writeat(12, all.data() + 12, 8));
    EXPECT_TRUE(out->resize(40));
    EXPECT_TRUE(out->close());
    EXPECT_EQ(sink.bytes, all);
    EXPECT_EQ(sink.offsets, (std::vector<std::uint64_t>{0, 10, 30, 20, 12}));
    EXPECT_EQ(sink.writes, (std::vector<std::size_t>{10, 2, 10, 10, 8}));
}

TEST(Gathering, AFailedWriteAtAnOffsetShowsLaterAndStopsTheRest) {
    // The block at 0 fails on its way: the next block handed on says so,
    // and nothing after it reaches the file.
    Sink sink;
    sink.limit = 5;
    auto out = host::gathered(std::make_unique<SinkFile>(sink), 10);
    const std::string all = bytes(30, 0);
    EXPECT_TRUE(out->writeat(0, all.data(), 6));
    EXPECT_TRUE(out->writeat(6, all.data() + 6, 6));
    EXPECT_FALSE(out->writeat(12, all.data() + 12, 18));
    EXPECT_TRUE(out->failed());
    EXPECT_FALSE(out->resize(30));
    EXPECT_FALSE(out->close());
    EXPECT_EQ(sink.offsets, (std::vector<std::uint64_t>{0}));
}

// Fills the first n bytes of the room space(least) gives with the next
// bytes of `all` and hands them on; what wrote() said.
bool inplace(host::OutFile& out, std::string& all, std::size_t least, std::size_t n) {
    const std::span<unsigned char> room = out.space(least);
    EXPECT_GE(room.size(), std::max(least, n));
    if (room.size() < n) return false;
    const std::string b = bytes(n, all.size());
    all += b;
    std::memcpy(room.data(), b.data(), n);
    return out.wrote(n);
}

TEST(Gathering, BytesWrittenInPlaceGoOnOnceTheyFillABlock) {
    // The room goes past the block: what fills it or goes past it is
    // handed on whole; write() and writeat() among them keep the order.
    Sink sink;
    auto out = host::gathered(std::make_unique<SinkFile>(sink), 10);
    std::string all;
    EXPECT_TRUE(inplace(*out, all, 4, 3));
    EXPECT_TRUE(inplace(*out, all, 4, 4));
    EXPECT_TRUE(inplace(*out, all, 4, 5));  // 12: handed on
    EXPECT_TRUE(out->write(bytes(3, all.size()).data(), 3));
    all += bytes(3, all.size());
    EXPECT_TRUE(inplace(*out, all, host::kSpaceLeast, host::kSpaceLeast));  // the room is still at least that
    EXPECT_TRUE(inplace(*out, all, 1, 0));
    EXPECT_TRUE(out->write(bytes(6, all.size()).data(), 6));
    all += bytes(6, all.size());
    EXPECT_TRUE(out->writeat(all.size(), "xy", 2));
    all += "xy";
    EXPECT_TRUE(inplace(*out, all, 1, 2));
    EXPECT_TRUE(out->close());
    EXPECT_EQ(sink.bytes, all);
    EXPECT_EQ(sink.writes, (std::vector<std::size_t>{12, 3 + host::kSpaceLeast, 6, 2, 2}));
    EXPECT_TRUE(out->space(host::kSpaceLeast + 1).empty());
}

TEST(Gathering, AFailureShowsAtTheBytesWrittenInPlaceThatHandOnTheNextBlock) {
    Sink sink;
    sink.limit = 4;
    auto out = host::gathered(std::make_unique<SinkFile>(sink), 10);
    std::string all;
    EXPECT_TRUE(inplace(*out, all, 4, 11));
    EXPECT_TRUE(inplace(*out, all, 4, 6));
    EXPECT_FALSE(inplace(*out, all, 4, 6));
    EXPECT_TRUE(out->failed());
    EXPECT_TRUE(out->space(1).empty());
    EXPECT_FALSE(out->close());
    EXPECT_EQ(sink.writes, (std::vector<std::size_t>{11}));
    EXPECT_EQ(sink.bytes, bytes(4, 0));
}

TEST(Gathering, ABinaryOutputOfTheHostComesOutWhole) {
    // Blocks of the real size, through a file of the host: two and a half
    // blocks in writes of the decoder's size.
    test::ScratchDir d;
    auto dir = host::open_directory(d.path.string());
    auto out = dir->create("big.bin");
    ASSERT_TRUE(out);
    const std::string all = bytes(host::kOutBlock * 5 / 2, 0);
    for (std::size_t at = 0; at < all.size(); at += 30000)
        ASSERT_TRUE(out->write(all.data() + at, std::min<std::size_t>(30000, all.size() - at)));
    ASSERT_TRUE(out->close());
    EXPECT_EQ(d.get("big.bin"), all);
}

TEST(ReadingAhead, ALargeFileGivesWhatATextReadGives) {
    // Over a few blocks of the read-ahead, with carriage returns on every
    // line and a Ctrl-Z far in: the text rules hold across the blocks.
    test::ScratchDir d;
    std::string raw;
    for (int k = 0; raw.size() < (std::size_t{3} << 20); ++k) raw += bytes(60, static_cast<std::size_t>(k)) + "\r\n";
    const std::size_t cut = raw.size() * 5 / 6;
    raw[cut] = 26;
    std::string expected;
    for (std::size_t k = 0; k < cut; ++k)
        if (raw[k] != '\r') expected.push_back(raw[k]);
    d.put("big.txt", raw);
    auto dir = host::open_directory(d.path.string());
    auto in = dir->open_text("big.txt");
    ASSERT_TRUE(in);
    EXPECT_EQ(test::drain(*in), expected);
    // Stopping early leaves nothing behind (the thread is stopped with the file).
    auto again = dir->open_text("big.txt");
    ASSERT_TRUE(again);
    char line[100];
    EXPECT_EQ(again->getline(line, 100), 61);
    again.reset();
}

}  // namespace
}  // namespace zorv
