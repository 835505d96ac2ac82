// Small files read ahead by a pool of worker threads, and kept once read,
// for every host: a run that reads its articles in a known order (the
// header scan, then the decoding) finds each one in memory when it gets to
// it, and a file read once is not read again while it is unchanged.
//
// What the pool reads stands for the file only while the file is still the
// one that was read: the host compares its Identity when the file is taken
// (prefetch entries carry the one seen when they were read), and reads the
// file itself when it differs or when the pool could not read it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "host/files.hpp"

namespace zorv::host {

// What tells a file apart from the same name at another moment: the
// object it names, its size and its modification and change times.
struct Identity {
    std::uint64_t device = 0, object = 0, size = 0;
    std::int64_t mtime_sec = 0, mtime_nsec = 0, ctime_sec = 0, ctime_nsec = 0;
    bool operator==(const Identity&) const = default;
};

// A small file read whole, with what it was when it was read.
struct Contents {
    Identity identity;
    std::string bytes;
};

// A file opened on contents read before: the same characters as the file
// read there and then, when it still is what it was.
std::unique_ptr<InFile> contentsfile(std::shared_ptr<const Contents> contents);

// How far the pool reads ahead and how much it keeps.
struct PrefetchLimits {
    std::size_t threads = 4;                  // workers
    std::size_t files_ahead = 512;            // files read and not yet taken, at most
    std::size_t bytes_ahead = 8u << 20;       // their bytes, at most
    std::size_t bytes_kept = 16u << 20;       // files taken and kept for a later open
    std::size_t largest = 64 * 1024;          // larger files are neither read ahead nor kept
};

class Prefetcher {
public:
    // Reads the file of that name whole when it is a regular file of at
    // most `largest` bytes; nothing otherwise (the host's own open then
    // decides).  Called on the worker threads, for names of one list at a
    // time, and must not touch what the host's thread uses.
    using Load = std::function<std::optional<Contents>(const std::string& name, std::size_t largest)>;
    // What the file of that name is now; nothing when it cannot be looked
    // at.  Called on the worker threads, as Load is.
    using Look = std::function<std::optional<Identity>(const std::string& name)>;

    Prefetcher(Load load, Look look, PrefetchLimits limits);
    // Stops the workers (a file being read is finished first).
    ~Prefetcher();
    Prefetcher(const Prefetcher&) = delete;
    Prefetcher& operator=(const Prefetcher&) = delete;

    // The files to read ahead from now on, in the order they will be
    // taken; replaces the list before (what was read of it and not taken
    // is dropped).  Files kept already are not read again: the workers
    // look whether each is still what was kept, and read it only when not.
    void start(std::vector<std::string> names);

    // The contents of that file as read ahead (fresh: read for this take,
    // after this host last changed the name) or kept (read before: to be
    // compared with the file as it is now); nothing when the pool has none.
    // A name of the list waits for its turn to be read; names before it in
    // the list that were not taken are dropped.  What is taken is kept,
    // while the budget allows, for a later take() of the same name.
    struct Taken {
        std::shared_ptr<const Contents> contents;
        bool fresh = false;
    };
    Taken take(const std::string& name);

    // Keeps contents that the host read itself (a file opened by another
    // way than the list), while the budget allows.
    void keep(const std::string& name, std::shared_ptr<const Contents> contents);

    // The file of that name changed through this host (made, replaced,
    // deleted, renamed): nothing read of it before is given out again.
    void forget(const std::string& name);

private:
    // The list is read in runs of kRun files: a worker takes a run at a time
    // and the taker waits for a run at a time, so that threads wake once a
    // run rather than once a file.
    static constexpr std::size_t kRun = 64;
    struct Slot {
        std::string name;
        bool dropped = false;  // passed over or forgotten: nothing is given out for it
        std::shared_ptr<const Contents> contents;  // null: not read (too large, not there...)
    };
    struct Run {
        bool claimed = false, done = false;
    };
    void work();
    bool claimable();
    void keeplocked(const std::string& name, std::shared_ptr<const Contents> contents);
    void dropslot(Slot& s);

    Load load_;
    Look look_;
    const PrefetchLimits limits_;
    std::mutex m_;
    std::condition_variable work_;   // for the workers: a run to read, or the end
    std::condition_variable ready_;  // for the taker: the run it waits for is read
    std::size_t idle_ = 0;           // workers waiting for a run to read
    std::size_t awaited_ = SIZE_MAX; // the run the taker waits for
    std::vector<Slot> list_;
    std::vector<Run> runs_;
    std::unordered_map<std::string, std::size_t> where_;  // name -> its first place in list_
    std::size_t next_ = 0;      // the place in list_ taken next
    std::size_t claim_ = 0;     // the run a worker reads next
    std::size_t ahead_bytes_ = 0;
    std::uint64_t generation_ = 0;  // of list_, so that a worker's read of an old list is dropped
    std::unordered_map<std::string, std::shared_ptr<const Contents>> kept_;
    std::size_t kept_bytes_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace zorv::host
