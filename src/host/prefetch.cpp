/*
 * Passes file contents from worker threads to the thread that takes them, by way of a list of
 * slots and a map of kept contents. start() lays out the list and the workers, work() claims a run
 * of slots, reads it with the mutex released and stores the results, and take() moves one out and
 * enters it in the map. One mutex guards the state that changes, while load_, look_ and limits_
 * are used without it. The wait in take() has room for a single taking thread, as there is one
 * awaited_ run.
 */
#include "host/prefetch.hpp"

#include <algorithm>
#include <span>

#include "host/worker.hpp"

namespace zorv::host {

Prefetcher::Prefetcher(Load load, Look look, PrefetchLimits limits)
    : load_(std::move(load)), look_(std::move(look)), limits_(limits) {}

Prefetcher::~Prefetcher() {
    {
        std::lock_guard<std::mutex> lock(m_);
        // Set under the mutex, so that a worker between testing its condition and going to sleep
        // cannot miss the wake-up.
        stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void Prefetcher::start(std::vector<std::string> names) {
    {
        std::lock_guard<std::mutex> lock(m_);
        list_.clear();
        runs_.clear();
        where_.clear();
        list_.reserve(names.size());
        for (std::string& n : names) {
            Slot s;
            s.name = std::move(n);
            // emplace() leaves an earlier entry alone, so a name listed twice keeps its first
            // place. The name is copied here before the slot is moved into the list.
            where_.emplace(s.name, list_.size());
            list_.push_back(std::move(s));
        }
        // Rounded up: 130 names make (130 + 63) / 64 = 3 runs, the last of 2 files.
        runs_.resize((list_.size() + kRun - 1) / kRun);
        next_ = claim_ = 0;
        ahead_bytes_ = 0;
        ++generation_;
        // Workers outlive a list, so a later call starts only those still lacking. A new one
        // blocks on m_ until this scope ends and then sees the finished list.
        while (workers_.size() < limits_.threads) {
            std::thread t = start_worker([this] { work(); });
            if (!t.joinable()) break;
            workers_.push_back(std::move(t));
        }
    }
    work_.notify_all();
}

bool Prefetcher::claimable() {
    claim_ = std::max(claim_, next_ / kRun);
    while (claim_ < runs_.size() && runs_[claim_].claimed) ++claim_;
    // With 512 files ahead and the taker in run 2, runs 2 to 9 may be claimed. Bytes count only
    // once stored, so runs being read can carry the total past bytes_ahead.
    return claim_ < runs_.size() && (claim_ - next_ / kRun) * kRun < limits_.files_ahead &&
           ahead_bytes_ < limits_.bytes_ahead;
}

void Prefetcher::work() {
    std::unique_lock<std::mutex> lock(m_);
    std::vector<std::string> names;
    std::vector<std::shared_ptr<const Contents>> kept, read;
    for (;;) {
        if (!stopping_ && !claimable()) {
            ++idle_;
            work_.wait(lock, [&] { return stopping_ || claimable(); });
            --idle_;
        }
        if (stopping_) return;
        const std::size_t run = claim_++;
        runs_[run].claimed = true;
        const std::uint64_t generation = generation_;
        const std::size_t from = run * kRun, to = std::min(from + kRun, list_.size());
        // Names and kept contents are copied out under the mutex, because start() may replace the
        // list during the read. A dropped slot gives an empty name, which is not read but keeps
        // the indexes in step.
        names.clear();
        kept.clear();
        for (std::size_t k = from; k < to; ++k) {
            names.push_back(list_[k].dropped ? std::string() : list_[k].name);
            auto it = list_[k].dropped ? kept_.end() : kept_.find(list_[k].name);
            kept.push_back(it != kept_.end() ? it->second : nullptr);
        }
        lock.unlock();
        read.clear();
        // Each name adds one entry to read, null when nothing was got, so entry k belongs to slot
        // from + k. Nothing from look_ equals no identity, and the file is then loaded.
        for (std::size_t k = 0; k < names.size(); ++k) {
            std::shared_ptr<const Contents> got;
            if (!names[k].empty()) {
                // A kept file still the same is given out as it was kept.
                if (kept[k] && look_(names[k]) == kept[k]->identity) {
                    got = kept[k];
                } else if (auto loaded = load_(names[k], limits_.largest)) {
                    got = std::make_shared<const Contents>(std::move(*loaded));
                }
            }
            read.push_back(std::move(got));
        }
        lock.lock();
        // A new list since: what was read is dropped.
        if (generation != generation_) continue;
        for (std::size_t k = from; k < to; ++k) {
            Slot& s = list_[k];
            std::shared_ptr<const Contents>& got = read[k - from];
            // Passed over or forgotten meanwhile: dropped.
            if (!got || s.dropped) continue;
            ahead_bytes_ += got->bytes.size();
            s.contents = std::move(got);
        }
        // Set even when files of the run could not be read, or the taker would go on waiting for
        // them.
        runs_[run].done = true;
        if (awaited_ == run) ready_.notify_one();
    }
}

// Called with m_ held. The flag also stops a worker now reading this file from storing it, and a
// second call subtracts nothing.
void Prefetcher::dropslot(Slot& s) {
    if (s.contents) ahead_bytes_ -= s.contents->bytes.size();
    s.contents.reset();
    s.dropped = true;
}

Prefetcher::Taken Prefetcher::take(const std::string& name) {
    std::unique_lock<std::mutex> lock(m_);
    std::size_t at = list_.size();
    // The next place is tried first, which also finds repeats: in a, b, a the map knows only place
    // 0 for a, and place 2 is matched here.
    if (next_ < list_.size() && list_[next_].name == name) {
        at = next_;
    } else if (auto it = where_.find(name); it != where_.end() && it->second >= next_) {
        at = it->second;
    }
    if (at == list_.size()) {
        auto kept = kept_.find(name);
        return {kept != kept_.end() ? kept->second : nullptr, false};
    }
    // The names before it that were not asked for are passed over.
    for (std::size_t k = next_; k < at; ++k) dropslot(list_[k]);
    // Taking place 63 moves next_ to 64, from run 0 to run 1, and wakes idle workers below; taking
    // place 62 does not.
    const std::size_t before = next_ / kRun;
    next_ = at + 1;
    const std::size_t run = at / kRun;
    if (!runs_[run].done) {
        // Within the reach of the workers: one of them reads it now or soon.
        awaited_ = run;
        if (idle_ > 0) work_.notify_all();
        ready_.wait(lock, [&] { return runs_[run].done || stopping_; });
        awaited_ = SIZE_MAX;
    }
    Slot& s = list_[at];
    Taken got{std::move(s.contents), true};
    s.dropped = true;
    if (got.contents) {
        ahead_bytes_ -= got.contents->bytes.size();
        keeplocked(name, got.contents);
    } else if (auto kept = kept_.find(name); kept != kept_.end()) {
        // The slot held nothing, and this kept copy was not compared with the file for this take,
        // so it is not fresh.
        got = {kept->second, false};
    }
    // Idle workers are woken when a run has been taken, all of them at once.
    const bool wake = idle_ > 0 && next_ / kRun != before;
    lock.unlock();
    if (wake) work_.notify_all();
    return got;
}

void Prefetcher::keep(const std::string& name, std::shared_ptr<const Contents> contents) {
    std::lock_guard<std::mutex> lock(m_);
    keeplocked(name, std::move(contents));
}

// Called with m_ held and contents not null. Nothing is evicted to make room: contents over a
// limit are refused, and an older entry of that name stays.
void Prefetcher::keeplocked(const std::string& name, std::shared_ptr<const Contents> contents) {
    const std::size_t size = contents->bytes.size();
    auto it = kept_.find(name);
    const std::size_t before = it != kept_.end() ? it->second->bytes.size() : 0;
    // The entry being replaced is counted out first: with 950 bytes kept and a limit of 1000, 120
    // bytes in place of 100 give 970 and fit.
    if (size > limits_.largest || kept_bytes_ - before + size > limits_.bytes_kept) return;
    kept_bytes_ = kept_bytes_ - before + size;
    kept_[name] = std::move(contents);
}

void Prefetcher::forget(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_);
    if (auto it = kept_.find(name); it != kept_.end()) {
        kept_bytes_ -= it->second->bytes.size();
        kept_.erase(it);
    }
    // Places before next_ are already taken or passed over, so only a later one is dropped.
    if (auto it = where_.find(name); it != where_.end() && it->second >= next_) dropslot(list_[it->second]);
}

namespace {

// A file read whole before: its bytes as they were read, once.
class ContentsInFile final : public InFile {
public:
    explicit ContentsInFile(std::shared_ptr<const Contents> c) : contents_(std::move(c)) {}

    // The file as it was read, which is the file as it is: its contents are
    // given out only while it stays so.
    std::optional<FileStamp> stamp() const override {
        const Identity& id = contents_->identity;
        FileStamp s;
        s.volume = id.device;
        s.id = id.object;
        s.size = id.size;
        // Seconds and nanoseconds become one count of nanoseconds: 2 s and 5 ns give 2000000005.
        s.modified = id.mtime_sec * 1000000000 + id.mtime_nsec;
        s.changed = id.ctime_sec * 1000000000 + id.ctime_nsec;
        return s;
    }

protected:
    // The whole file is one block, and the empty span of the next call ends the data in fill(); an
    // empty file ends at the first call. The span points into contents_, whose shared ownership
    // keeps the bytes alive after the pool lets go of them.
    std::span<const unsigned char> rawblock() override {
        if (given_) return {};
        given_ = true;
        const std::string& b = contents_->bytes;
        return {reinterpret_cast<const unsigned char*>(b.data()), b.size()};
    }

private:
    std::shared_ptr<const Contents> contents_;
    bool given_ = false;
};

}  // namespace

std::unique_ptr<InFile> contentsfile(std::shared_ptr<const Contents> contents) {
    return std::make_unique<ContentsInFile>(std::move(contents));
}

}  // namespace zorv::host
