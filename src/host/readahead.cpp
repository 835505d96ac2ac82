// Input files read ahead by a worker thread, for every host: while the
// caller takes one block, the next ones are read into a ring of buffers.
// The first block is read by the caller itself.  A worker that finds the
// ring full waits until half of it is free again: it is woken once for
// every few blocks the caller takes, not for each (a wake costs the caller
// a call to the system).
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/files.hpp"
#include "host/worker.hpp"

namespace zorv::host {

namespace {

class ReadAheadInFile final : public InFile {
public:
    ReadAheadInFile(std::unique_ptr<RawReader> reader, std::size_t block, std::size_t blocks)
        : reader_(std::move(reader)), block_(block), ring_(blocks) {
        for (Slot& s : ring_) s.bytes.reset(new unsigned char[block_]);
    }

    ~ReadAheadInFile() override {
        if (worker_.joinable()) {
            {
                std::lock_guard<std::mutex> lock(m_);
                stopping_ = true;
            }
            cv_.notify_all();
            worker_.join();
        }
    }

    std::optional<FileStamp> stamp() const override { return reader_->stamp(); }

protected:
    std::span<const unsigned char> rawblock() override {
        if (taken_ == 0) {
            // The first block is read here: a caller that needs no more (a
            // scan of the headers) starts no thread and reads no further.
            // It is its first 16 KiB, or the bytes that tell the file's
            // line ends (64 KiB) when those hold no line feed: the scan of
            // 400 articles of 1.4 MB read 100 MB with whole blocks, 6.4 MB
            // so.
            constexpr std::size_t kFirstRead = 16 * 1024;
            Slot& s = ring_[0];
            const std::size_t most = std::min(block_, kLineEndProbe);
            s.n = reader_->read(s.bytes.get(), std::min(most, kFirstRead));
            if (s.n == kFirstRead && !std::memchr(s.bytes.get(), '\n', s.n))
                while (s.n < most) {
                    const std::size_t more = reader_->read(s.bytes.get() + s.n, most - s.n);
                    if (more == 0) break;
                    s.n += more;
                }
            if (s.n == 0) return {};
            s.full = true;
            read_ = taken_ = 1;
            return {s.bytes.get(), s.n};
        }
        if (!started_) {
            started_ = true;
            worker_ = start_worker([this] { work(); });
            // No thread: the blocks are read here, one at a time.
            if (!worker_.joinable()) nothread_ = true;
        }
        if (nothread_) {
            const std::size_t n = reader_->read(ring_[0].bytes.get(), block_);
            return {ring_[0].bytes.get(), n};
        }
        std::unique_lock<std::mutex> lock(m_);
        // The block handed out last time is free again.
        if (taken_ > 0) {
            ring_[(taken_ - 1) % ring_.size()].full = false;
            ++freed_;
            if (workerwaits_ && room()) cv_.notify_all();
        }
        Slot& s = ring_[taken_ % ring_.size()];
        cv_.wait(lock, [&] { return s.full || (ended_ && read_ == taken_); });
        if (!s.full) return {};
        ++taken_;
        return {s.bytes.get(), s.n};
    }

private:
    struct Slot {
        std::unique_ptr<unsigned char[]> bytes;
        std::size_t n = 0;
        bool full = false;
    };

    void work() {
        for (;;) {
            std::unique_lock<std::mutex> lock(m_);
            Slot& s = ring_[read_ % ring_.size()];
            if (s.full) {
                workerwaits_ = true;
                cv_.wait(lock, [&] { return stopping_ || room(); });
                workerwaits_ = false;
            }
            if (stopping_) return;
            lock.unlock();
            // The slot is this thread's until it is marked full.
            const std::size_t n = reader_->read(s.bytes.get(), block_);
            lock.lock();
            if (n == 0) {
                ended_ = true;
                cv_.notify_all();
                return;
            }
            s.n = n;
            s.full = true;
            ++read_;
            cv_.notify_all();
        }
    }

    // The worker may go on: half the ring (at least one block) is free.
    bool room() const { return ring_.size() - (read_ - freed_) >= std::max<std::size_t>(1, ring_.size() / 2); }

    std::unique_ptr<RawReader> reader_;
    const std::size_t block_;
    std::vector<Slot> ring_;
    bool started_ = false;
    bool nothread_ = false;
    std::mutex m_;
    std::condition_variable cv_;
    std::size_t read_ = 0;   // blocks read by the worker
    std::size_t taken_ = 0;  // blocks handed to the caller
    std::size_t freed_ = 0;  // of them, those the caller is done with
    bool workerwaits_ = false;  // for room in the ring
    bool ended_ = false;     // the worker read the end (or an error)
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace

std::unique_ptr<InFile> readaheadfile(std::unique_ptr<RawReader> reader, std::size_t block, std::size_t blocks) {
    return std::make_unique<ReadAheadInFile>(std::move(reader), block, blocks < 2 ? 2 : blocks);
}

}  // namespace zorv::host
