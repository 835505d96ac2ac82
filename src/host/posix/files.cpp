// Files of the POSIX host: descriptors relative to one open directory, so
// that a run keeps working on the directory it started in.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_map>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/host.hpp"
#include "host/posix/posix.hpp"
#include "host/prefetch.hpp"

namespace zorv::host::posix {

namespace {

constexpr std::size_t kReadBlock = 64 * 1024;

// The lock file that both builds lock (see Dir::lock()).
constexpr const char* kLockName = ".zorv.lock";

// Files from this size on are read ahead, in blocks of this size, so many
// ahead at most.
constexpr off_t kReadAheadFrom = 1 << 20;
constexpr std::size_t kReadAheadBlock = 256 * 1024;
constexpr std::size_t kReadAheadBlocks = 4;

// sync() flushes the files a Dir made one by one while they are this few;
// beyond, a flush of the whole file system costs less than a flush of each.
constexpr std::size_t kFlushEach = 64;

Identity identity(const struct stat& st) {
    Identity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.object = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::uint64_t>(st.st_size);
    id.mtime_sec = st.st_mtim.tv_sec;
    id.mtime_nsec = st.st_mtim.tv_nsec;
    id.ctime_sec = st.st_ctim.tv_sec;
    id.ctime_nsec = st.st_ctim.tv_nsec;
    return id;
}

// The whole of an open regular file of `size` bytes (it may have shrunk
// since: then what it holds); nothing on a read error.
std::optional<std::string> readwhole(int fd, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, bytes.data() + got, size - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        break;
    }
    bytes.resize(got);
    return bytes;
}

// What a worker of the read-ahead does with a name: the file opened as
// open_text() opens it, by that exact name, read whole when it is a
// regular file of at most `largest` bytes.
std::optional<Contents> loadsmall(int dirfd, const std::string& name, std::size_t largest) {
    if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
    int fd = ::openat(dirfd, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::optional<Contents> out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::uint64_t>(st.st_size) <= largest) {
        if (auto bytes = readwhole(fd, static_cast<std::size_t>(st.st_size))) out = Contents{identity(st), std::move(*bytes)};
    }
    ::close(fd);
    return out;
}

int open_dir(int at, const char* path) { return ::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

// A name that can stand for an entry of a directory (it may still not
// exist): not empty, not "." or "..", no "/" and no NUL.  Lookups accept
// these; what may be created or deleted is the stricter bare().
bool entryname(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Input files are opened non-blocking, so that a FIFO or a device cannot
// block the open; regular files ignore the flag.  Should one not, it goes
// for good (true when it did).
bool blocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) != 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

FileStamp stampof(const struct stat& st) {
    FileStamp s;
    s.volume = static_cast<std::uint64_t>(st.st_dev);
    s.id = static_cast<std::uint64_t>(st.st_ino);
    s.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    s.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

std::vector<DirEntry> read_entries(int dirfd, bool kinds = true) {
    std::vector<DirEntry> out;
    int fd = ::dup(dirfd);
    if (fd < 0) return out;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return out;
    }
    ::rewinddir(d);
    while (dirent* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        DirEntry entry;
        entry.name = std::string(n);
        // The entry's own type when the directory gives it; a link (or an
        // entry of unknown type) is followed.
        if (kinds && e->d_type == DT_REG) {
            entry.regular = true;
        } else if (kinds && e->d_type == DT_DIR) {
            entry.directory = true;
        } else if (kinds && (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN)) {
            struct stat st {};
            entry.regular = ::fstatat(dirfd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
            if (e->d_type == DT_UNKNOWN)
                entry.directory = ::fstatat(dirfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        out.push_back(std::move(entry));
    }
    ::closedir(d);
    return out;
}

// The bytes of an open file, no further than the size it had when it was
// opened (a file that shows no size, as some system files do, is read to
// its end).
class PosixRawReader final : public RawReader {
public:
    PosixRawReader(int fd, off_t size)
        : fd_(fd), left_(size > 0 ? static_cast<std::uint64_t>(size) : 0), sized_(size > 0) {}
    ~PosixRawReader() override { ::close(fd_); }

    std::optional<FileStamp> stamp() const override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return std::nullopt;
        return stampof(st);
    }

    std::size_t read(unsigned char* buf, std::size_t want) override {
        if (sized_ && left_ == 0) return 0;
        if (sized_) want = static_cast<std::size_t>(std::min<std::uint64_t>(left_, want));
        for (;;) {
            ssize_t n = ::read(fd_, buf, want);
            if (n > 0) {
                const auto got = static_cast<std::uint64_t>(n);
                left_ = got < left_ ? left_ - got : 0;
                return static_cast<std::size_t>(n);
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN && blocking(fd_)) continue;
            sized_ = true;
            left_ = 0;
            return 0;
        }
    }

private:
    int fd_;
    std::uint64_t left_;  // bytes of the opened size not yet read
    bool sized_;
};

// Reads in blocks small enough to stay in the processor's cache while they
// are decoded (larger ones were measured slower): a small article takes one
// read.
class PosixInFile final : public InFile {
public:
    PosixInFile(int fd, off_t size)
        : reader_(fd, size),
          block_(size > 0 ? static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(size), kReadBlock))
                          : kReadBlock),
          buf_(new unsigned char[block_]) {}

    std::optional<FileStamp> stamp() const override { return reader_.stamp(); }

protected:
    std::span<const unsigned char> rawblock() override {
        if (!first_) return {buf_.get(), reader_.read(buf_.get(), block_)};
        // The first block: its first bytes, the whole block only when they
        // hold no line feed, so that a scan of the headers reads little
        // (1,600 articles of 460 KB: 26 MB, not 105) while the line ends
        // are still judged on the block's bytes (a line feed in the first
        // ones is in the block).
        first_ = false;
        std::size_t n = reader_.read(buf_.get(), std::min(block_, kFirstRead));
        if (n == kFirstRead && !std::memchr(buf_.get(), '\n', n))
            while (n < block_) {
                const std::size_t more = reader_.read(buf_.get() + n, block_ - n);
                if (more == 0) break;
                n += more;
            }
        return {buf_.get(), n};
    }

private:
    static constexpr std::size_t kFirstRead = 16 * 1024;
    bool first_ = true;
    PosixRawReader reader_;
    std::size_t block_;
    std::unique_ptr<unsigned char[]> buf_;
};

// Each write of a block or more (Linux) makes room on the disk ahead of
// it, 8 MiB at a time (a file system that allocates as it goes makes a
// 64 MiB output in half the time), and starts the block's way to the disk:
// an output that sync() flushes later is on the disk by then, or nearly.
// That costs the run a little when no flush follows (5 ms over a 64 MiB
// output, on the thread that writes it) and saves the flush three times
// that.  But only while it is the one output of its directory being
// written in blocks: several written at once (outputs decoded in parallel)
// would each wait for the disk's queue, which the kernel throttles (eight
// 64 MiB outputs took 150-230 ms so, 70-80 ms without), and the flush,
// if any, costs no more.  The room left over past the end goes at close.
//
// A parked file (park()) is opened again by its name in its directory, and
// must be the same file that it was, untouched since: the same device and
// inode (a number that a file made after this one's deletion may get), size,
// and times of the last write and status change.
class PosixOutFile final : public OutFile {
public:
    // One that is never parked (the report file, standard output).
    explicit PosixOutFile(int fd) : PosixOutFile(fd, -1, {}, nullptr) {}
    // `inblocks` counts the outputs of the directory open and written in
    // blocks (null: not counted, and always sent on their way).
    PosixOutFile(int fd, int dir, std::string path, std::shared_ptr<std::atomic<unsigned>> inblocks)
        : fd_(fd), dir_(dir), path_(std::move(path)), inblocks_(std::move(inblocks)) {
        struct stat st {};
        if (::fstat(fd_, &st) == 0) {
            dev_ = st.st_dev;
            ino_ = st.st_ino;
        }
    }
    ~PosixOutFile() override {
        uncount();
        if (fd_ >= 0) ::close(fd_);
    }

    bool park() override {
        if (fd_ < 0 || failed_ || dir_ < 0) return !failed_;
#ifdef __linux__
        struct stat st {};
        if (reserved_ > 0 && ::fstat(fd_, &st) == 0) ::ftruncate(fd_, st.st_size);
        reserved_ = 0;
#endif
        struct stat now {};
        if (::fstat(fd_, &now) != 0) failed_ = true;
        parked_at_ = now;
        uncount();
        if (::close(fd_) != 0) failed_ = true;
        fd_ = -1;
        parked_ = !failed_;
        return !failed_;
    }

    bool write(const void* data, std::size_t n) override {
        if (!resume()) return false;
        const char* p = static_cast<const char*>(data);
        const std::uint64_t from = at_;
#ifdef __linux__
        if (n >= kOutBlock) reserve(at_ + n);
#endif
        while (n > 0) {
            ssize_t w = ::write(fd_, p, n);
            if (w < 0) {
                if (errno == EINTR) continue;
                failed_ = true;
                return false;
            }
            p += w;
            n -= static_cast<std::size_t>(w);
            at_ += static_cast<std::uint64_t>(w);
        }
#ifdef __linux__
        // Only a hint: a failure shows, if at all, at the flush.
        if (at_ - from >= kOutBlock && alone())
            ::sync_file_range(fd_, static_cast<off_t>(from), static_cast<off_t>(at_ - from), SYNC_FILE_RANGE_WRITE);
#endif
        return true;
    }

    bool writeat(std::uint64_t offset, const void* data, std::size_t n) override {
        if (!resume()) return false;
        const char* p = static_cast<const char*>(data);
#ifdef __linux__
        // A block or more: room ahead and its way to the disk started, as
        // write() does.
        const std::uint64_t from = offset, to = offset + n;
        if (n >= kOutBlock) reserve(to);
#endif
        while (n > 0) {
            ssize_t w = ::pwrite(fd_, p, n, static_cast<off_t>(offset));
            if (w < 0) {
                if (errno == EINTR) continue;
                failed_ = true;
                return false;
            }
            p += w;
            offset += static_cast<std::uint64_t>(w);
            n -= static_cast<std::size_t>(w);
        }
#ifdef __linux__
        if (to - from >= kOutBlock && alone())
            ::sync_file_range(fd_, static_cast<off_t>(from), static_cast<off_t>(to - from), SYNC_FILE_RANGE_WRITE);
#endif
        return true;
    }

    bool resize(std::uint64_t size) override {
        if (!resume()) return false;
        while (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
            if (errno == EINTR) continue;
            failed_ = true;
            return false;
        }
        return true;
    }

    bool cutback(std::uint64_t size) override {
        if (fd_ < 0) return false;
        while (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
            if (errno != EINTR) return false;
        if (::lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0) return false;
        at_ = size;
        return true;
    }

    bool close() override {
        parked_ = false;
        if (fd_ < 0) return !failed_;
#ifdef __linux__
        // The room made past the end goes: the file keeps its length (also
        // when bytes were written at offsets or the length set since).
        struct stat st {};
        if (reserved_ > 0 && ::fstat(fd_, &st) == 0) ::ftruncate(fd_, st.st_size);
#endif
        uncount();
        int rc = ::close(fd_);
        fd_ = -1;
        if (rc != 0) failed_ = true;
        return !failed_;
    }

    bool failed() const override { return failed_; }

private:
    // Counted among the outputs written in blocks (from its first block
    // until it is closed or parked); whether it is the only one.
    bool alone() {
        if (!inblocks_) return true;
        if (!counted_) {
            counted_ = true;
            return inblocks_->fetch_add(1, std::memory_order_relaxed) == 0;
        }
        return inblocks_->load(std::memory_order_relaxed) == 1;
    }
    void uncount() {
        if (counted_) inblocks_->fetch_sub(1, std::memory_order_relaxed);
        counted_ = false;
    }
#ifdef __linux__
    // Room on the disk up to `end` and beyond, the file's size unchanged;
    // where there is none (a full disk, a file system without it), the
    // writes find out for themselves.
    void reserve(std::uint64_t end) {
        constexpr std::uint64_t kAhead = 8u << 20;
        if (end <= reserved_ || noroom_) return;
        if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(reserved_), static_cast<off_t>(end - reserved_ + kAhead)) != 0) {
            noroom_ = true;
            return;
        }
        reserved_ = end + kAhead;
    }
    std::uint64_t reserved_ = 0;  // room made up to here
    bool noroom_ = false;
#endif
    // The file open again after park(): by its name, no link followed,
    // nothing created or cut, and only when it is the same file.
    bool resume() {
        if (failed_) return false;
        if (fd_ >= 0) return true;
        if (!parked_) return false;
        int fd = ::openat(dir_, path_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        struct stat st {};
        const struct stat& was = parked_at_;
        if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_dev != dev_ || st.st_ino != ino_ || st.st_size != was.st_size ||
                        st.st_mtim.tv_sec != was.st_mtim.tv_sec || st.st_mtim.tv_nsec != was.st_mtim.tv_nsec ||
                        st.st_ctim.tv_sec != was.st_ctim.tv_sec || st.st_ctim.tv_nsec != was.st_ctim.tv_nsec ||
                        ::lseek(fd, static_cast<off_t>(at_), SEEK_SET) < 0)) {
            ::close(fd);
            fd = -1;
        }
        if (fd < 0) {
            failed_ = true;
            return false;
        }
        fd_ = fd;
        parked_ = false;
        return true;
    }

    int fd_;
    int dir_;           // the directory it was made in (for resume())
    std::string path_;  // its name there
    std::shared_ptr<std::atomic<unsigned>> inblocks_;
    bool counted_ = false;  // counted in inblocks_
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    bool parked_ = false;
    struct stat parked_at_ {};  // the file as it was when parked
    bool failed_ = false;
    std::uint64_t at_ = 0;  // the bytes written so far
};

class PosixDir final : public Dir {
public:
    explicit PosixDir(int fd) : fd_(fd) {}
    ~PosixDir() override {
        // The workers reading ahead use the directory's descriptor: they
        // stop first.
        prefetch_.reset();
        if (lockfile_ >= 0) {
            // Deleted while it is still held, so that nobody takes a lock on
            // a file that is on its way out (see lock()).
            ::unlinkat(fd_, kLockName, 0);
            ::close(lockfile_);
        }
        if (fd_ >= 0) ::close(fd_);
    }

    std::unique_ptr<InFile> open_text(std::string_view name) override;
    std::unique_ptr<ReadAt> open_binary(std::string_view name) override;
    std::unique_ptr<InFile> open_text_at(std::string_view name, std::uint64_t offset, std::uint64_t length) override;
    void readahead(std::vector<std::string> names) override;
    bool exists(std::string_view name) override { return resolve(name).has_value(); }
    bool cancreate(std::string_view name) override;
    std::optional<FileStamp> stamp(std::string_view name) override;
    std::unique_ptr<OutFile> create(std::string_view name, FileKind kind) override;
    Removal remove_regular(std::string_view name) override;
    Removal remove(std::string_view name) override;
    bool rename_over(std::string_view from, std::string_view to) override;
    bool lock() override;
    bool sync() override;
    std::vector<DirEntry> list() override { return read_entries(fd_); }
    ReportFile open_report(std::string_view path, std::string_view mark) override;
    std::unique_ptr<Dir> subdir(std::string_view name) override {
        if (!bare(name)) return nullptr;
        // O_NOFOLLOW: a symbolic link standing at the name is not opened.
        const int fd = ::openat(fd_, std::string(name).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return nullptr;
        return std::make_unique<PosixDir>(fd);
    }

private:
    // The entry that a name stands for: the exact name when it exists,
    // else one that differs only in case (lookup()).
    std::optional<std::string> resolve(std::string_view name);
    // With trusthit, a name the map has is taken without asking whether the
    // directory changed; the caller finds out by using it.
    std::optional<std::string> lookup(std::string_view name, bool trusthit = false);
    std::optional<std::string> inmap(std::string_view name) const;
    void forget() { cache_valid_ = false; }
    // Whether the map is in step with the directory as it is now.
    bool insync();
    // After this Dir changed one entry itself: the map is kept, with that
    // entry, when it was in step just before, so that a run making many
    // files does not read the whole directory again for every name.
    void keep(bool wassynced, const std::string& name, bool added);
    // Whether the path opens the lock file this Dir holds (another name of
    // it, a link to it).
    bool islock(const std::string& path) const;
    // The output of a file that create() made under `path`.
    std::unique_ptr<OutFile> made(bool synced, const std::string& path, int fd, FileKind kind);

    int fd_;
    bool locked_ = false;
    int lockfile_ = -1;  // the lock file, its first byte locked
    // What this Dir created, to be flushed one by one; past kFlushEach of
    // them (Linux) only their number counts.
    std::vector<std::string> written_;
    std::size_t made_ = 0;
    // Its binary outputs open and written in blocks now (PosixOutFile).
    std::shared_ptr<std::atomic<unsigned>> inblocks_ = std::make_shared<std::atomic<unsigned>>(0);
    // The files read ahead and kept, from the first readahead() on.
    std::unique_ptr<Prefetcher> prefetch_;
    void forgetfile(const std::string& name) {
        if (prefetch_) prefetch_->forget(name);
    }
    // Lower-cased name -> the real entries, in byte order, to find names
    // whatever their case.  The map is taken to be in step while the
    // directory's modification time stays the one it was read at (the
    // blind spot is in files.hpp).
    std::unordered_map<std::string, std::vector<std::string>> cache_;
    bool cache_valid_ = false;
    bool trusted_ = false;  // the last lookup took the map's word without a check
    std::int64_t cache_sec_ = 0, cache_nsec_ = 0;
};

std::optional<std::string> PosixDir::resolve(std::string_view name) {
    if (!entryname(name)) return std::nullopt;
    std::string exact(name);
    struct stat st {};
    if (::fstatat(fd_, exact.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return exact;
    return lookup(name);
}

std::optional<std::string> PosixDir::lookup(std::string_view name, bool trusthit) {
    if (!entryname(name)) return std::nullopt;
    trusted_ = false;
    if (trusthit && cache_valid_) {
        if (auto hit = inmap(name)) {
            trusted_ = true;
            return hit;
        }
    }
    // The map is kept while the directory stays unchanged.
    struct stat dst {};
    if (::fstat(fd_, &dst) != 0) return std::nullopt;
    if (!cache_valid_ || dst.st_mtim.tv_sec != cache_sec_ || dst.st_mtim.tv_nsec != cache_nsec_) {
        cache_.clear();
        for (DirEntry& e : read_entries(fd_, false)) cache_[lowered(e.name)].push_back(std::move(e.name));
        for (auto& [key, names] : cache_) std::sort(names.begin(), names.end());
        cache_valid_ = true;
        cache_sec_ = dst.st_mtim.tv_sec;
        cache_nsec_ = dst.st_mtim.tv_nsec;
    }
    return inmap(name);
}

std::optional<std::string> PosixDir::inmap(std::string_view name) const {
    auto it = cache_.find(lowered(name));
    if (it == cache_.end()) return std::nullopt;
    const std::vector<std::string>& names = it->second;
    // The exact name, when the map has it (an entry that cannot be opened,
    // such as a dangling link), else the lowest in byte order of the names
    // that differ only in case.
    if (std::binary_search(names.begin(), names.end(), name)) return std::string(name);
    return names.front();
}

bool PosixDir::insync() {
    struct stat dst {};
    return cache_valid_ && ::fstat(fd_, &dst) == 0 && dst.st_mtim.tv_sec == cache_sec_ &&
           dst.st_mtim.tv_nsec == cache_nsec_;
}

void PosixDir::keep(bool wassynced, const std::string& name, bool added) {
    struct stat dst {};
    if (!wassynced || ::fstat(fd_, &dst) != 0) return;
    const std::string key = lowered(name);
    auto it = cache_.find(key);
    if (added) {
        std::vector<std::string>& names = cache_[key];
        auto at = std::lower_bound(names.begin(), names.end(), name);
        if (at == names.end() || *at != name) names.insert(at, name);
    } else if (it != cache_.end()) {
        // The other names that differ only in case stay, the lowest of them
        // first.
        std::vector<std::string>& names = it->second;
        auto at = std::lower_bound(names.begin(), names.end(), name);
        if (at != names.end() && *at == name) names.erase(at);
        if (names.empty()) cache_.erase(it);
    }
    cache_valid_ = true;
    cache_sec_ = dst.st_mtim.tv_sec;
    cache_nsec_ = dst.st_mtim.tv_nsec;
}

void PosixDir::readahead(std::vector<std::string> names) {
    if (!prefetch_) {
        PrefetchLimits limits;
        limits.largest = kReadBlock;
        // Four readers measured best on a machine of 15 processors, seven
        // no better; fewer where there are fewer processors.
        limits.threads = std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 4);
        const int dirfd = fd_;
        prefetch_ = std::make_unique<Prefetcher>(
            [dirfd](const std::string& n, std::size_t largest) { return loadsmall(dirfd, n, largest); },
            [dirfd](const std::string& n) -> std::optional<Identity> {
                struct stat st {};
                if (::fstatat(dirfd, n.c_str(), &st, 0) != 0) return std::nullopt;
                return identity(st);
            },
            limits);
    }
    prefetch_->start(std::move(names));
}

std::unique_ptr<InFile> PosixDir::open_text(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return nullptr;
    if (prefetch_) {
        // Read ahead or kept: given out while the file is still the one
        // that was read (one look at it instead of opening and reading).
        const Prefetcher::Taken got = prefetch_->take(std::string(name));
        if (got.contents && got.fresh) return contentsfile(got.contents);
        if (got.contents) {
            struct stat st {};
            const std::string exact(name);
            if (::fstatat(fd_, exact.c_str(), &st, 0) == 0 && identity(st) == got.contents->identity)
                return contentsfile(got.contents);
        }
    }
    // O_NONBLOCK keeps a FIFO from blocking the open; only regular files are
    // accepted afterwards.  The name as given is tried first: the exact
    // name wins, and most names are found so.
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    std::string path(name);
    int fd = ::openat(fd_, path.c_str(), kFlags);
    const bool exact = fd >= 0;
    if (fd < 0 && errno == ENOENT) {
        // Not there as written: a name that differs only in case.  The map
        // is trusted when the name it gives opens; when that name is gone,
        // the directory is read again.
        auto other = [&](bool trusthit) {
            auto found = lookup(name, trusthit);
            return found && *found != path ? ::openat(fd_, found->c_str(), kFlags) : -2;
        };
        fd = other(true);
        if (trusted_ && (fd == -2 || (fd < 0 && errno == ENOENT))) {
            forget();
            fd = other(false);
        }
    }
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // A small file is read whole, once files are read ahead, and kept when
    // it was found by its exact name (the name a later look checks).
    if (prefetch_ && st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) <= kReadBlock) {
        auto bytes = readwhole(fd, static_cast<std::size_t>(st.st_size));
        ::close(fd);
        // A read error ends the data at once, as it would have.
        auto got = std::make_shared<const Contents>(Contents{identity(st), bytes.value_or(std::string())});
        if (bytes && exact) prefetch_->keep(path, got);
        return contentsfile(std::move(got));
    }
    // A large file is read ahead by a worker thread while it is decoded.
    if (st.st_size >= kReadAheadFrom)
        return readaheadfile(std::make_unique<PosixRawReader>(fd, st.st_size), kReadAheadBlock, kReadAheadBlocks);
    return std::make_unique<PosixInFile>(fd, st.st_size);
}

std::unique_ptr<InFile> PosixDir::open_text_at(std::string_view name, std::uint64_t offset, std::uint64_t length) {
    if (offset == 0 && length == 0) return open_text(name);
    if (name.empty() || name.find('\0') != std::string_view::npos) return nullptr;
    const auto path = resolve(name);
    if (!path) return nullptr;
    const int fd = ::openat(fd_, path->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    const auto size = static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0));
    const std::uint64_t from = std::min(offset, size);
    if (::lseek(fd, static_cast<off_t>(from), SEEK_SET) < 0) {
        ::close(fd);
        return nullptr;
    }
    // What is left to read, as much as is wanted (at the end, none: a
    // reader of size 0 reads to the end, which is there).
    const std::uint64_t rest = size - from;
    const off_t left = static_cast<off_t>(length > 0 ? std::min(rest, length) : rest);
    if (left >= kReadAheadFrom)
        return readaheadfile(std::make_unique<PosixRawReader>(fd, left), kReadAheadBlock, kReadAheadBlocks);
    return std::make_unique<PosixInFile>(fd, left);
}

namespace {

class PosixReadAt final : public ReadAt {
public:
    PosixReadAt(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    ~PosixReadAt() override { ::close(fd_); }
    std::uint64_t size() const override { return size_; }
    bool readat(std::uint64_t offset, void* p, std::size_t n) override {
        auto* at = static_cast<unsigned char*>(p);
        while (n > 0) {
            const ssize_t got = ::pread(fd_, at, n, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            at += got;
            n -= static_cast<std::size_t>(got);
            offset += static_cast<std::uint64_t>(got);
        }
        return true;
    }

private:
    int fd_;
    std::uint64_t size_;
};

}  // namespace

std::unique_ptr<ReadAt> PosixDir::open_binary(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return nullptr;
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    const std::string path(name);
    int fd = ::openat(fd_, path.c_str(), kFlags);
    if (fd < 0 && errno == ENOENT) {
        auto found = lookup(name);
        if (found && *found != path) fd = ::openat(fd_, found->c_str(), kFlags);
    }
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<PosixReadAt>(fd, static_cast<std::uint64_t>(st.st_size));
}

// A POSIX text file ends its lines with a line feed alone, so both kinds
// are written as given.
ReportFile PosixDir::open_report(std::string_view path, std::string_view mark) {
    const std::string p(path);
    // O_NONBLOCK: a named pipe under the name does not hold the run up.
    const int fd = ::openat(fd_, p.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return {errno == ELOOP || errno == EISDIR ? ReportOpen::notregular : ReportOpen::failed, nullptr};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {ReportOpen::notregular, nullptr};
    }
    if (st.st_size > 0) {
        std::string head(mark.size(), '\0');
        const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
        if (got != static_cast<ssize_t>(head.size()) || head != mark || ::ftruncate(fd, 0) != 0) {
            ::close(fd);
            return {got == static_cast<ssize_t>(head.size()) && head == mark ? ReportOpen::failed
                                                                            : ReportOpen::notreport,
                    nullptr};
        }
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    forget();
    return {ReportOpen::opened, std::make_unique<PosixOutFile>(fd)};
}

std::unique_ptr<OutFile> PosixDir::create(std::string_view name, FileKind kind) {
    if (!bare(name) || lowered(name) == kLockName) return nullptr;
    // O_EXCL: whatever slipped in under the name since is left alone.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    const std::string given(name);
    forgetfile(given);
    if (insync() && !inmap(name)) {
        // The map is in step and has no entry of the name in any case: the
        // new file is made at once.  Should something have come under the
        // name all the same, the way below replaces it.
        int fd = ::openat(fd_, given.c_str(), kFlags, 0666);
        if (fd >= 0) return made(true, given, fd, kind);
    }
    std::string path = resolve(name).value_or(given);
    if (islock(path)) return nullptr;
    const bool synced = insync();
    forget();
    forgetfile(path);
    struct stat st {};
    if (::fstatat(fd_, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // The entry goes and a new file takes its name, so that nothing
        // reached through it (a link's target, the other names of a hard
        // linked file) is ever written.  A file this user could not write
        // stays, as it did when files were written in place.
        if (S_ISDIR(st.st_mode)) return nullptr;
        if (!S_ISLNK(st.st_mode) &&
            (!S_ISREG(st.st_mode) || ::faccessat(fd_, path.c_str(), W_OK, AT_EACCESS) != 0))
            return nullptr;
        if (::unlinkat(fd_, path.c_str(), 0) != 0) return nullptr;
    }
    int fd = ::openat(fd_, path.c_str(), kFlags, 0666);
    if (fd < 0) return nullptr;
    return made(synced, path, fd, kind);
}

std::unique_ptr<OutFile> PosixDir::made(bool synced, const std::string& path, int fd, FileKind kind) {
    keep(synced, path, true);
#ifdef __linux__
    if (++made_ <= kFlushEach)
#endif
        written_.push_back(path);
    if (kind == FileKind::text) return std::make_unique<PosixOutFile>(fd, fd_, path, nullptr);
    auto file = std::make_unique<PosixOutFile>(fd, fd_, path, inblocks_);
    return gathered(std::move(file), kOutBlock);
}

bool PosixDir::cancreate(std::string_view name) {
    if (!bare(name) || lowered(name) == kLockName) return false;
    auto path = resolve(name);
    struct stat st {};
    if (!path || ::fstatat(fd_, path->c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
    if (islock(*path)) return false;
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
}

bool PosixDir::islock(const std::string& path) const {
    struct stat mine {}, there {};
    return lockfile_ >= 0 && ::fstat(lockfile_, &mine) == 0 && ::fstatat(fd_, path.c_str(), &there, 0) == 0 &&
           mine.st_dev == there.st_dev && mine.st_ino == there.st_ino;
}

std::optional<FileStamp> PosixDir::stamp(std::string_view name) {
    if (!bare(name)) return std::nullopt;
    auto path = resolve(name);
    struct stat st {};
    if (!path || ::fstatat(fd_, path->c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return stampof(st);
}

Removal PosixDir::remove_regular(std::string_view name) {
    if (!bare(name)) return Removal::missing;
    auto path = resolve(name);
    if (!path) return Removal::missing;
    struct stat st {};
    if (::fstatat(fd_, path->c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return Removal::missing;
    const bool synced = insync();
    forget();
    forgetfile(*path);
    if (::unlinkat(fd_, path->c_str(), 0) != 0) return Removal::failed;
    keep(synced, *path, false);
    return Removal::done;
}

Removal PosixDir::remove(std::string_view name) {
    if (!bare(name)) return Removal::missing;
    auto path = resolve(name);
    if (!path) return Removal::missing;
    const bool synced = insync();
    forget();
    forgetfile(*path);
    if (::unlinkat(fd_, path->c_str(), 0) != 0) return errno == ENOENT ? Removal::missing : Removal::failed;
    keep(synced, *path, false);
    return Removal::done;
}

bool PosixDir::rename_over(std::string_view from, std::string_view to) {
    if (!bare(from) || !bare(to)) return false;
    auto source = resolve(from);
    if (!source) return false;
    const std::string target = resolve(to).value_or(std::string(to));
    const bool synced = insync();
    forget();
    forgetfile(*source);
    forgetfile(target);
    if (::renameat(fd_, source->c_str(), fd_, target.c_str()) != 0) return false;
    // The map stays in step, as after a file made or deleted here: outputs
    // made under scratch names take theirs without the directory read again.
    keep(synced, *source, false);
    keep(synced, target, true);
    // A file made here is flushed under its new name.
    for (std::string& n : written_)
        if (n == *source) n = target;
    return true;
}

bool PosixDir::lock() {
    if (locked_) return true;
    // The lock belongs to this open directory: it goes when the descriptor
    // is closed, also when the process dies.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK;
    // The Windows build's lock too: a record lock on the first byte of the
    // lock file, which is what its lock becomes under wine.
    for (int tries = 0; tries < 10; ++tries) {
        int lf = ::openat(fd_, kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
        if (lf < 0) break;  // no lock file can be made here: none can be held
        struct flock byte {};
        byte.l_type = F_WRLCK;
        byte.l_whence = SEEK_SET;
        byte.l_start = 0;
        byte.l_len = 1;
        if (::fcntl(lf, F_SETLK, &byte) != 0) {
            const int err = errno;
            ::close(lf);
            if (err != EAGAIN && err != EACCES) break;
            ::flock(fd_, LOCK_UN);
            return false;
        }
        // Still the file of that name: the run that held it before may have
        // deleted it between the open and the lock.
        struct stat mine {}, now {};
        if (::fstat(lf, &mine) == 0 && S_ISREG(mine.st_mode) &&
            ::fstatat(fd_, kLockName, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == mine.st_dev &&
            now.st_ino == mine.st_ino) {
            lockfile_ = lf;
            break;
        }
        ::close(lf);
    }
    locked_ = true;
    return true;
}

// A flush of the whole file system (syncfs) waits for every other program's
// writes too; a few files are flushed faster one by one.  The files are
// opened again by name: one gone since, or replaced by a link, holds
// nothing of this run's to flush.
bool PosixDir::sync() {
#ifdef __linux__
    if (made_ > kFlushEach) return ::syncfs(fd_) == 0;
#endif
    std::vector<int> fds;
    for (const std::string& n : written_) {
        int fd = ::openat(fd_, n.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
#ifdef __linux__
        // Every file's writing is started before the first is waited for,
        // so that the disk takes them together.
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
        fds.push_back(fd);
    }
    bool ok = true;
    for (int fd : fds) {
#ifdef __linux__
        if (::fdatasync(fd) != 0) ok = false;
#else
        if (::fsync(fd) != 0) ok = false;
#endif
        ::close(fd);
    }
    // The names too.
    if (::fsync(fd_) != 0) ok = false;
    return ok;
}

}  // namespace

// An output on a descriptor the caller opened.
std::unique_ptr<OutFile> outfileof(int fd) { return std::make_unique<PosixOutFile>(fd); }

std::unique_ptr<Dir> opendirectory(const std::string& path) {
    // A directory that cannot be opened still makes a Dir: every operation
    // on it fails, as each would on a directory that cannot be read.
    return std::make_unique<PosixDir>(open_dir(AT_FDCWD, path.c_str()));
}

}  // namespace zorv::host::posix

namespace zorv::host {

std::unique_ptr<Dir> open_directory(const std::string& path) { return posix::opendirectory(path); }

std::unique_ptr<OutFile> report_to_stdout() {
    const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return nullptr;
    if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        ::close(fd);
        return nullptr;
    }
    return posix::outfileof(fd);
}

}  // namespace zorv::host
