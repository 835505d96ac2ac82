// Output files that gather their bytes into large blocks, for every host.
// A full block is written by a worker thread while the caller fills the
// next one; the caller waits for it before it hands on another, and learns
// there how that one went.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "host/files.hpp"
#include "host/worker.hpp"

namespace zorv::host {

namespace {

class GatheredOutFile final : public OutFile {
public:
    GatheredOutFile(std::unique_ptr<OutFile> file, std::size_t block) : file_(std::move(file)), block_(block) {}

    ~GatheredOutFile() override {
        settle();
        if (worker_.joinable()) {
            {
                std::lock_guard<std::mutex> lock(m_);
                ending_ = true;
            }
            cv_.notify_all();
            worker_.join();
        }
    }

    bool write(const void* data, std::size_t n) override {
        if (failed_) return false;
        // Bytes held for an offset go on their way first.
        if (heldat_ && !held_.empty() && !handon()) return false;
        heldat_.reset();
        return gather(static_cast<const char*>(data), n);
    }

    // Bytes at an offset: gathered like the others while each write goes
    // on where the one before it ended (the parts of a file that come in
    // order), else what is held goes first and a new block starts there.
    bool writeat(std::uint64_t offset, const void* data, std::size_t n) override {
        if (failed_) return false;
        if (!held_.empty() && (!heldat_ || *heldat_ + held_.size() != offset) && !handon()) return false;
        if (held_.empty()) heldat_ = offset;
        return gather(static_cast<const char*>(data), n);
    }
    // The room after what is held: no block is handed on here, as what is
    // held is always less than a block and the room goes kSpaceLeast
    // beyond it.  A decoder that writes here takes a whole block at once
    // (its bytes come in steps as large as the room).
    std::span<unsigned char> space(std::size_t least) override {
        if (failed_ || least > kSpaceLeast) return {};
        if (heldat_ && !held_.empty() && !handon()) return {};
        heldat_.reset();
        held_.reserve(block_ + kSpaceLeast);
        return {reinterpret_cast<unsigned char*>(held_.end()), held_.room()};
    }
    bool wrote(std::size_t n) override {
        if (failed_) return false;
        held_.grow(n);
        return held_.size() < block_ || handon();
    }

    // The length: what is held goes first, then it is set there and then.
    bool resize(std::uint64_t size) override { return handheld() && (file_->resize(size) || fail()); }

    bool close() override {
        bool ok = settle() && (held_.empty() || put(held_, heldat_));
        held_ = {};
        ok = file_->close() && ok;
        if (!ok) failed_ = true;
        return ok;
    }

    bool failed() const override { return failed_; }

    bool park() override {
        bool ok = settle() && (held_.empty() || put(held_, heldat_));
        held_.clear();
        heldat_.reset();
        if (!ok) failed_ = true;
        return file_->park() && ok;
    }

private:
    bool fail() {
        failed_ = true;
        return false;
    }

    // A block's bytes, grown as it fills and never cleared first.
    class Bytes {
    public:
        char* data() { return bytes_.get(); }
        const char* data() const { return bytes_.get(); }
        char* end() { return bytes_.get() + size_; }
        std::size_t size() const { return size_; }
        std::size_t capacity() const { return capacity_; }
        std::size_t room() const { return capacity_ - size_; }
        bool empty() const { return size_ == 0; }
        void clear() { size_ = 0; }
        void grow(std::size_t n) { size_ += n; }
        void reserve(std::size_t n) {
            if (n <= capacity_) return;
            auto b = std::make_unique_for_overwrite<char[]>(n);
            if (size_ > 0) std::memcpy(b.get(), bytes_.get(), size_);
            bytes_ = std::move(b);
            capacity_ = n;
        }
        void append(const char* p, std::size_t n) {
            std::memcpy(end(), p, n);
            size_ += n;
        }

    private:
        std::unique_ptr<char[]> bytes_;
        std::size_t size_ = 0, capacity_ = 0;
    };

    // Writes bytes to the file: where the file's own writes go on, or at
    // an offset.
    bool put(const Bytes& b, std::optional<std::uint64_t> at) {
        return at ? file_->writeat(*at, b.data(), b.size()) : file_->write(b.data(), b.size());
    }

    // The caller's bytes after those held: the held bytes are topped up to
    // a block and handed on, then the caller's whole blocks go straight
    // from its bytes; the rest waits.
    bool gather(const char* p, std::size_t n) {
        if (held_.size() + n < block_) {
            hold(p, n);
            return true;
        }
        if (!held_.empty()) {
            const std::size_t take = block_ - held_.size();
            hold(p, take);
            p += take;
            n -= take;
            if (!handon()) return false;
        }
        const std::size_t whole = n - n % block_;
        if (whole > 0) {
            if (!settle()) return false;
            const bool ok = heldat_ ? file_->writeat(*heldat_, p, whole) : file_->write(p, whole);
            if (!ok) return fail();
            if (heldat_) *heldat_ += whole;
        }
        hold(p + whole, n - whole);
        return true;
    }

    // Waits until no block is on its way; false when one failed.
    bool settle() {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return !busy_; });
        if (!sentok_) failed_ = true;
        return !failed_;
    }

    // Writes what is held here, once the block on its way is written.
    bool handheld() {
        if (!settle()) return false;
        if (held_.empty()) return true;
        const bool ok = put(held_, heldat_);
        if (heldat_) *heldat_ += held_.size();
        held_.clear();
        return ok || fail();
    }

    // Hands the full block on: to the worker, or written here when there
    // is no worker.
    bool handon() {
        if (!settle()) return false;
        if (!worker_.joinable() && !nothread_) {
            worker_ = start_worker([this] { work(); });
            nothread_ = !worker_.joinable();
        }
        if (nothread_) return handheld();
        std::swap(held_, sending_);
        sendat_ = heldat_;
        if (heldat_) *heldat_ += sending_.size();
        held_.clear();
        {
            std::lock_guard<std::mutex> lock(m_);
            busy_ = true;
        }
        cv_.notify_all();
        return true;
    }

    void work() {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            cv_.wait(lock, [this] { return ending_ || busy_; });
            if (ending_) return;
            lock.unlock();
            // Only this thread touches the file while busy_ is set.
            const bool ok = put(sending_, sendat_);
            lock.lock();
            sentok_ = ok;
            busy_ = false;
            cv_.notify_all();
        }
    }

    // The buffer grows with what it holds (a small output never takes a
    // whole block of memory), up to one block.
    void hold(const char* p, std::size_t n) {
        if (n == 0) return;
        if (held_.room() < n) held_.reserve(std::min(block_, std::max(held_.size() + n, 2 * held_.capacity())));
        held_.append(p, n);
    }

    std::unique_ptr<OutFile> file_;
    const std::size_t block_;
    Bytes held_;     // being filled by the caller
    Bytes sending_;  // being written by the worker while busy_
    // Where held_ and sending_ go: nothing, where the file's own writes go
    // on; else the offset of their first byte.
    std::optional<std::uint64_t> heldat_, sendat_;
    bool failed_ = false;
    bool nothread_ = false;
    std::mutex m_;
    std::condition_variable cv_;
    bool busy_ = false;   // a block is on its way
    bool sentok_ = true;  // the last block handed on was written
    bool ending_ = false;
    std::thread worker_;
};

}  // namespace

std::unique_ptr<OutFile> gathered(std::unique_ptr<OutFile> file, std::size_t block) {
    if (!file) return nullptr;
    return std::make_unique<GatheredOutFile>(std::move(file), block);
}

}  // namespace zorv::host
