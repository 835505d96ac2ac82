// The read-ahead of small files: what is taken is what the file held when
// it was read, in any order the taker goes through its list; a file the
// host changed, or one that changed since it was kept, is never given out
// as it was.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/prefetch.hpp"

namespace zorv {
namespace {

// Files in memory, each with a version that tells when it changed.
struct FakeFiles {
    std::mutex m;
    std::map<std::string, std::pair<std::string, int>> files;  // name -> bytes, version
    std::atomic<int> loads{0};

    void put(const std::string& name, const std::string& bytes) {
        std::lock_guard<std::mutex> lock(m);
        auto& f = files[name];
        f = {bytes, f.second + 1};
    }
    std::optional<host::Identity> look(const std::string& name) {
        std::lock_guard<std::mutex> lock(m);
        auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        host::Identity id;
        id.size = it->second.first.size();
        id.mtime_sec = it->second.second;
        return id;
    }
    std::optional<host::Contents> load(const std::string& name, std::size_t largest) {
        ++loads;
        auto id = look(name);
        std::lock_guard<std::mutex> lock(m);
        auto it = files.find(name);
        if (!id || it->second.first.size() > largest) return std::nullopt;
        return host::Contents{*id, it->second.first};
    }
};


struct Pool {
    FakeFiles files;
    host::Prefetcher pf;
    explicit Pool(std::size_t kept = 1 << 20)
        : pf([this](const std::string& n, std::size_t l) { return files.load(n, l); },
             [this](const std::string& n) { return files.look(n); }, limits(kept)) {}
    static host::PrefetchLimits limits(std::size_t kept) {
        host::PrefetchLimits l;
        l.threads = 3;
        l.files_ahead = 100;  // less than the list: the window moves
        l.bytes_kept = kept;
        l.largest = 64;
        return l;
    }
    std::string take(const std::string& name) {
        auto got = pf.take(name);
        return got.contents ? got.contents->bytes : "<none>";
    }
};

std::vector<std::string> names(int n) {
    std::vector<std::string> out;
    for (int k = 0; k < n; ++k) out.push_back("f" + std::to_string(k));
    return out;
}

TEST(ReadAhead, TakesInOrderAndPassingOver) {
    Pool p;
    for (const std::string& n : names(500)) p.files.put(n, "bytes of " + n);
    p.files.put("big", std::string(65, 'x'));
    std::vector<std::string> list = names(500);
    list.insert(list.begin() + 10, "big");
    list.insert(list.begin() + 20, "absent");
    p.pf.start(list);
    // In order, with files passed over (f30 to f299), a file too large and
    // one that is not there: those the host reads itself.
    for (int k = 0; k < 30; ++k) EXPECT_EQ(p.take("f" + std::to_string(k)), "bytes of f" + std::to_string(k));
    EXPECT_EQ(p.take("big"), "<none>");
    EXPECT_EQ(p.take("absent"), "<none>");
    for (int k = 300; k < 500; ++k) EXPECT_EQ(p.take("f" + std::to_string(k)), "bytes of f" + std::to_string(k));
    // A file passed over is not read ahead any more, but was kept if read.
    EXPECT_EQ(p.take("f5"), "bytes of f5");
    EXPECT_EQ(p.take("nowhere"), "<none>");
}

TEST(ReadAhead, AChangedFileIsNeverGivenOutAsItWas) {
    Pool p;
    for (const std::string& n : names(50)) p.files.put(n, "old " + n);
    p.pf.start(names(50));
    for (const std::string& n : names(50)) EXPECT_EQ(p.take(n), "old " + n);
    // Between the two lists: one file changes outside, one is made anew by
    // the host itself (forget), the rest stay.
    p.files.put("f7", "new f7");
    p.files.put("f8", "new f8");
    p.pf.forget("f8");
    const int before = p.files.loads;
    p.pf.start(names(50));
    for (const std::string& n : names(50)) {
        auto got = p.pf.take(n);
        ASSERT_TRUE(got.contents) << n;
        // Looked at by a worker just now: fresh, nothing for the host to do.
        EXPECT_TRUE(got.fresh) << n;
        EXPECT_EQ(got.contents->bytes, (n == "f7" || n == "f8" ? "new " : "old ") + n);
    }
    // Only the two changed files were read again.
    EXPECT_EQ(p.files.loads - before, 2);
}

TEST(ReadAhead, KeepsNoMoreThanItsBudget) {
    Pool p(100);  // room for ten files of ten bytes
    for (const std::string& n : names(30)) p.files.put(n, "0123456789");
    p.pf.start(names(30));
    for (const std::string& n : names(30)) EXPECT_EQ(p.take(n), "0123456789");
    int kept = 0;
    for (const std::string& n : names(30)) kept += p.take(n) != "<none>";
    EXPECT_EQ(kept, 10);
}

}  // namespace
}  // namespace zorv
