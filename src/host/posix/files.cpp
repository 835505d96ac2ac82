// Files of the POSIX host: descriptors relative to one open directory, so
// that a run keeps working on the directory it started in.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_map>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/posix/posix.hpp"

namespace zorv::host::posix {

namespace {

constexpr std::size_t kReadBlock = 256 * 1024;

int open_dir(int at, const char* path) { return ::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

// A name that can stand for an entry of a directory (it may still not
// exist): not empty, not "." or "..", no "/" and no NUL.  Lookups accept
// these; what may be created or deleted is the stricter bare().
bool entryname(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::vector<DirEntry> read_entries(int dirfd) {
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
        struct stat st {};
        entry.regular = ::fstatat(dirfd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        out.push_back(std::move(entry));
    }
    ::closedir(d);
    return out;
}

class PosixInFile final : public InFile {
public:
    explicit PosixInFile(int fd) : fd_(fd), buf_(new unsigned char[kReadBlock]) {}
    ~PosixInFile() override { ::close(fd_); }

protected:
    std::span<const unsigned char> rawblock() override {
        for (;;) {
            ssize_t n = ::read(fd_, buf_.get(), kReadBlock);
            if (n > 0) return {buf_.get(), static_cast<std::size_t>(n)};
            if (n < 0 && errno == EINTR) continue;
            return {};
        }
    }

private:
    int fd_;
    std::unique_ptr<unsigned char[]> buf_;
};

class PosixOutFile final : public OutFile {
public:
    explicit PosixOutFile(int fd) : fd_(fd) {}
    ~PosixOutFile() override {
        if (fd_ >= 0) ::close(fd_);
    }

    bool write(const void* data, std::size_t n) override {
        if (fd_ < 0 || failed_) return false;
        const char* p = static_cast<const char*>(data);
        while (n > 0) {
            ssize_t w = ::write(fd_, p, n);
            if (w < 0) {
                if (errno == EINTR) continue;
                failed_ = true;
                return false;
            }
            p += w;
            n -= static_cast<std::size_t>(w);
        }
        return true;
    }

    bool close() override {
        if (fd_ < 0) return !failed_;
        int rc = ::close(fd_);
        fd_ = -1;
        if (rc != 0) failed_ = true;
        return !failed_;
    }

    bool failed() const override { return failed_; }

private:
    int fd_;
    bool failed_ = false;
};

class PosixDir final : public Dir {
public:
    explicit PosixDir(int fd) : fd_(fd) {}
    ~PosixDir() override {
        if (fd_ >= 0) ::close(fd_);
    }

    std::unique_ptr<InFile> open_text(std::string_view name) override;
    bool exists(std::string_view name) override { return resolve(name).has_value(); }
    std::unique_ptr<OutFile> create(std::string_view name, FileKind kind) override;
    Removal remove_regular(std::string_view name) override;
    Removal remove(std::string_view name) override;
    bool rename_over(std::string_view from, std::string_view to) override;
    bool lock() override;
    bool sync() override;
    std::vector<DirEntry> list() override { return read_entries(fd_); }
    std::vector<DirEntry> list(const std::string& path) override;

private:
    std::optional<std::string> resolve(std::string_view name);
    void forget() { cache_valid_ = false; }
    // Whether the map is in step with the directory as it is now.
    bool insync();
    // After this Dir changed one entry itself: the map is kept, with that
    // entry, when it was in step just before, so that a run making many
    // files does not read the whole directory again for every name.
    void keep(bool wassynced, const std::string& name, bool added);

    int fd_;
    bool locked_ = false;
#ifndef __linux__
    // What this Dir created, for a host without a flush of a whole file
    // system: each is flushed on its own.
    std::vector<std::string> written_;
#endif
    // Lower-cased name -> the real entry, to find names whatever their case.
    // The map is taken to be in step while the directory's modification
    // time stays the one it was read at (the blind spot is in files.hpp).
    std::unordered_map<std::string, std::string> cache_;
    bool cache_valid_ = false;
    std::int64_t cache_sec_ = 0, cache_nsec_ = 0;
};

std::optional<std::string> PosixDir::resolve(std::string_view name) {
    if (!entryname(name)) return std::nullopt;
    std::string exact(name);
    struct stat st {};
    if (::fstatat(fd_, exact.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return exact;

    // Not there as written: look for a name that differs only in case.  The
    // map is kept while the directory stays unchanged.
    struct stat dst {};
    if (::fstat(fd_, &dst) != 0) return std::nullopt;
    if (!cache_valid_ || dst.st_mtim.tv_sec != cache_sec_ || dst.st_mtim.tv_nsec != cache_nsec_) {
        cache_.clear();
        for (DirEntry& e : read_entries(fd_)) {
            std::string key = lowered(e.name);
            auto it = cache_.find(key);
            // Several names may differ only in case: the lowest in byte order wins.
            if (it == cache_.end())
                cache_.emplace(std::move(key), std::move(e.name));
            else if (e.name < it->second)
                it->second = std::move(e.name);
        }
        cache_valid_ = true;
        cache_sec_ = dst.st_mtim.tv_sec;
        cache_nsec_ = dst.st_mtim.tv_nsec;
    }
    auto it = cache_.find(lowered(name));
    if (it == cache_.end()) return std::nullopt;
    if (::fstatat(fd_, it->second.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        forget();
        return std::nullopt;
    }
    return it->second;
}

bool PosixDir::insync() {
    struct stat dst {};
    return cache_valid_ && ::fstat(fd_, &dst) == 0 && dst.st_mtim.tv_sec == cache_sec_ &&
           dst.st_mtim.tv_nsec == cache_nsec_;
}

void PosixDir::keep(bool wassynced, const std::string& name, bool added) {
    struct stat dst {};
    if (!wassynced || ::fstat(fd_, &dst) != 0) return;
    std::string key = lowered(name);
    auto it = cache_.find(key);
    if (added) {
        if (it == cache_.end())
            cache_.emplace(std::move(key), name);
        else if (name < it->second)
            it->second = name;
    } else if (it != cache_.end() && it->second == name) {
        return;  // another case variant may stand in its place: read again
    }
    cache_valid_ = true;
    cache_sec_ = dst.st_mtim.tv_sec;
    cache_nsec_ = dst.st_mtim.tv_nsec;
}

std::unique_ptr<InFile> PosixDir::open_text(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return nullptr;
    std::string path = resolve(name).value_or(std::string(name));
    // O_NONBLOCK keeps a FIFO from blocking the open; only regular files are
    // accepted afterwards.
    int fd = ::openat(fd_, path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::make_unique<PosixInFile>(fd);
}

// A POSIX text file ends its lines with a line feed alone, so both kinds
// are written as given.
std::unique_ptr<OutFile> PosixDir::create(std::string_view name, FileKind) {
    if (!bare(name)) return nullptr;
    std::string path = resolve(name).value_or(std::string(name));
    const bool synced = insync();
    forget();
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
    // O_EXCL: whatever slipped in under the name since is left alone.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    int fd = ::openat(fd_, path.c_str(), kFlags, 0666);
    if (fd < 0) return nullptr;
    keep(synced, path, true);
#ifndef __linux__
    written_.push_back(path);
#endif
    return std::make_unique<PosixOutFile>(fd);
}

Removal PosixDir::remove_regular(std::string_view name) {
    if (!bare(name)) return Removal::missing;
    auto path = resolve(name);
    if (!path) return Removal::missing;
    struct stat st {};
    if (::fstatat(fd_, path->c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return Removal::missing;
    const bool synced = insync();
    forget();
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
    if (::unlinkat(fd_, path->c_str(), 0) != 0) return errno == ENOENT ? Removal::missing : Removal::failed;
    keep(synced, *path, false);
    return Removal::done;
}

bool PosixDir::rename_over(std::string_view from, std::string_view to) {
    if (!bare(from) || !bare(to)) return false;
    auto source = resolve(from);
    if (!source) return false;
    const std::string target = resolve(to).value_or(std::string(to));
    forget();
    return ::renameat(fd_, source->c_str(), fd_, target.c_str()) == 0;
}

bool PosixDir::lock() {
    if (locked_) return true;
    // The lock belongs to this open directory: it goes when the descriptor
    // is closed, also when the process dies.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        locked_ = true;
        return true;
    }
    return errno != EWOULDBLOCK;
}

bool PosixDir::sync() {
#ifdef __linux__
    return ::syncfs(fd_) == 0;
#else
    bool ok = true;
    for (const std::string& n : written_) {
        int fd = ::openat(fd_, n.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;  // gone again, or replaced by a link: nothing of ours to flush
        if (::fsync(fd) != 0) ok = false;
        ::close(fd);
    }
    // The names too.
    if (::fsync(fd_) != 0) ok = false;
    return ok;
#endif
}

std::vector<DirEntry> PosixDir::list(const std::string& path) {
    if (path.find('\0') != std::string::npos) return {};
    int fd = open_dir(fd_, path.c_str());
    if (fd < 0) return {};
    auto out = read_entries(fd);
    ::close(fd);
    return out;
}

}  // namespace

std::unique_ptr<Dir> opendirectory(const std::string& path) {
    // A directory that cannot be opened still makes a Dir: every operation
    // on it fails, as each would on a directory that cannot be read.
    return std::make_unique<PosixDir>(open_dir(AT_FDCWD, path.c_str()));
}

}  // namespace zorv::host::posix

namespace zorv::host {

std::unique_ptr<Dir> open_directory(const std::string& path) { return posix::opendirectory(path); }

}  // namespace zorv::host
