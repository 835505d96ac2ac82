// Postings decoded ahead on worker threads: the run says, writes and
// records the same as a run on one thread; a posting whose directory
// answers changed before the walk came to it is decoded again by the
// walk, and leaves nothing of its own behind.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "fakes.hpp"
#include "uuencode.hpp"

namespace zorv {
namespace {

// A directory of the host that tells what is made, renamed and removed in
// it (from any thread), and lets a test wait for the first scratch file.
class WatchDir final : public host::Dir {
public:
    explicit WatchDir(const std::string& path) : real_(host::open_directory(path)) {}

    std::unique_ptr<host::InFile> open_text(std::string_view name) override { return real_->open_text(name); }
    std::unique_ptr<host::InFile> open_text_at(std::string_view name, std::uint64_t offset,
                                               std::uint64_t length) override {
        return real_->open_text_at(name, offset, length);
    }
    std::unique_ptr<host::ReadAt> open_binary(std::string_view name) override { return real_->open_binary(name); }
    bool exists(std::string_view name) override { return real_->exists(name); }
    bool cancreate(std::string_view name) override { return real_->cancreate(name); }
    std::optional<host::FileStamp> stamp(std::string_view name) override { return real_->stamp(name); }
    std::unique_ptr<host::OutFile> create(std::string_view name, host::FileKind kind) override {
        note("create " + std::string(name));
        return real_->create(name, kind);
    }
    host::Removal remove_regular(std::string_view name) override {
        note("delete " + std::string(name));
        return real_->remove_regular(name);
    }
    host::Removal remove(std::string_view name) override {
        note("remove " + std::string(name));
        return real_->remove(name);
    }
    bool rename_over(std::string_view from, std::string_view to) override {
        note("rename " + std::string(from) + " " + std::string(to));
        return real_->rename_over(from, to);
    }
    bool lock() override { return real_->lock(); }
    bool sync() override { return real_->sync(); }
    std::vector<host::DirEntry> list() override { return real_->list(); }

    // Waits (a while at most) until a scratch file of a posting decoded
    // ahead has been made.
    void awaitscratch() {
        std::unique_lock l(m_);
        seen_.wait_for(l, std::chrono::seconds(20), [&] { return scratch_; });
    }
    std::vector<std::string> events() {
        std::lock_guard l(m_);
        return events_;
    }

private:
    void note(std::string e) {
        std::lock_guard l(m_);
        if (e.rfind("create .zorv_ahead_", 0) == 0) scratch_ = true;
        events_.push_back(std::move(e));
        seen_.notify_all();
    }
    std::unique_ptr<host::Dir> real_;
    std::mutex m_;
    std::condition_variable seen_;
    bool scratch_ = false;
    std::vector<std::string> events_;
};

// A console that holds the walk at its first "Reading" line (the walk's
// own: workers write to consoles of their own) until `gate` lets it go.
class GateConsole final : public host::Console {
public:
    std::function<void()> gate;
    void write(std::string_view text) override {
        if (gate && text.find("Reading") != std::string_view::npos) std::exchange(gate, nullptr)();
        out.append(text);
    }
    std::string out;
};

// Postings of two uu articles each: `names` their output names, in order.
void postings(const test::ScratchDir& d, const std::vector<std::string>& names) {
    for (std::size_t k = 0; k < names.size(); ++k) {
        std::string data;
        for (int b = 0; b < 3000; ++b) data.push_back(static_cast<char>((b * 7 + k * 13) & 0xff));
        const std::vector<std::string> lines = test::uulines(data);
        const std::size_t half = lines.size() / 2;
        std::string one = "begin 644 " + names[k] + "\n", two;
        for (std::size_t n = 0; n < lines.size(); ++n) (n < half ? one : two) += lines[n] + "\n";
        two += "`\nend\n";
        const std::string stem = "p" + std::to_string(k + 1);
        const auto head = [&](int part) {
            return "From: poster@example.org\nSubject: " + stem + " " + names[k] + " (" + std::to_string(part) +
                   "/2)\nDate: Mon, 3 Apr 95\n\n";
        };
        d.put(stem + ".1", head(1) + one);
        d.put(stem + ".2", head(2) + two);
    }
}

struct Outcome {
    std::string console;
    std::map<std::string, std::string> files;  // every file left, with its bytes
    std::vector<std::string> records;          // each output's name and how it ended
    std::vector<std::string> events;
    int status = -1;
};

Outcome decode(const std::vector<std::string>& names, std::size_t jobs, const std::string& keys, bool hold) {
    test::ScratchDir scratch;
    postings(scratch, names);
    WatchDir dir(scratch.path.string());
    GateConsole con;
    test::FakeKeyboard kbd(keys);
    Outcome o;
    {
        Run run(con, kbd, dir);
        run.jobs = jobs;
        run.aheadfrom = 0;  // postings this small are decoded ahead too
        if (hold) con.gate = [&] { dir.awaitscratch(); };
        o.status = run_program(run, {"zorv", "*"});
        for (const OutputRecord& r : run.out.finished)
            o.records.push_back(r.name + " " + std::to_string(static_cast<int>(r.how.value_or(OutputEnd::open))) +
                                " " + std::to_string(r.inputs.size()) + (recordflaw(r).empty() ? " proven" : " not proven"));
    }
    o.console = con.out;
    o.events = dir.events();
    for (const auto& e : std::filesystem::directory_iterator(scratch.path))
        o.files[e.path().filename().string()] = scratch.get(e.path().filename().string());
    return o;
}

bool any(const std::vector<std::string>& events, const std::string& front) {
    for (const std::string& e : events)
        if (e.rfind(front, 0) == 0) return true;
    return false;
}

TEST(Ahead, PostingsDecodedAheadSayWriteAndRecordWhatOneThreadDoes) {
    const std::vector<std::string> names = {"a.bin", "b.bin", "c.bin", "d.bin", "e.bin", "f.bin"};
    const Outcome one = decode(names, 1, "n", false);
    const Outcome many = decode(names, 4, "n", false);
    EXPECT_EQ(many.console, one.console);
    EXPECT_EQ(many.files, one.files);
    EXPECT_EQ(many.records, one.records);
    EXPECT_EQ(many.status, one.status);
    ASSERT_EQ(one.records.size(), names.size());
    // Outputs were made ahead, under scratch names, and took their names.
    EXPECT_FALSE(any(one.events, "create .zorv_ahead_"));
    EXPECT_TRUE(any(many.events, "rename .zorv_ahead_"));
    for (const auto& [name, bytes] : many.files) EXPECT_EQ(name.rfind(".zorv_ahead_", 0), std::string::npos) << name;
}

TEST(Ahead, AnAnswerChangedByAnEarlierPostingSendsThePostingBackToTheWalk) {
    // The second posting's output has the first one's name: decoded ahead,
    // it found the name free, which the walk's first posting then took.
    // The walk decodes it again, and asks the overwrite question as one
    // thread does.
    const std::vector<std::string> names = {"same.bin", "same.bin", "other.bin"};
    const Outcome one = decode(names, 1, "on", false);
    const Outcome many = decode(names, 4, "on", true);
    EXPECT_NE(one.console.find("already Existed"), std::string::npos);
    EXPECT_EQ(many.console, one.console);
    EXPECT_EQ(many.files, one.files);
    EXPECT_EQ(many.records, one.records);
    EXPECT_EQ(many.status, one.status);
    // Its scratch file was made, and removed: nothing of it is left.
    EXPECT_TRUE(any(many.events, "create .zorv_ahead_"));
    EXPECT_TRUE(any(many.events, "remove .zorv_ahead_"));
    for (const auto& [name, bytes] : many.files) EXPECT_EQ(name.rfind(".zorv_ahead_", 0), std::string::npos) << name;
}

}  // namespace
}  // namespace zorv
