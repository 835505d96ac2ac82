/*
 * Reads, writes, lists and deletes files through a descriptor of one directory, matching names
 * whatever their ASCII letter case. A name is resolved to its spelling on disk, first as written,
 * then through a map of lowered names that counts as current while the directory's modification
 * time equals the stamp kept with it. Opened descriptors pass to reader and writer objects, which
 * close them. Creating and deleting test the map before the directory changes and restamp it
 * afterwards, so a map that was current need not be rebuilt.
 */
#include "host/files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorv::host {

namespace {

// Both the size of the read buffer and the most that one read asks for, so the two must stay
// equal.
constexpr std::size_t kReadBlock = 256 * 1024;

int open_dir(int at, const char* path) {
    return ::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Lists the directory without "." and "..", in the order the system gives. A failure to open the
// stream yields an empty list, which a caller can't tell from an empty directory.
std::vector<DirEntry> read_entries(int dirfd) {
    std::vector<DirEntry> out;
    // closedir() closes the descriptor its stream was built on, so the stream gets a duplicate and
    // the caller's stays open. The duplicate shares its read position with the original, hence the
    // rewind: without it a second listing would start where the first one ended.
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
        // Flags of 0 follow symbolic links: a link to a regular file counts as regular, a dangling
        // one does not.
        entry.regular = ::fstatat(dirfd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        out.push_back(std::move(entry));
    }
    ::closedir(d);
    return out;
}

// Copies len bytes, leaving out every carriage return; returns the number
// copied.
int copy_text(char* dst, const unsigned char* src, std::size_t len) {
    char* const start = dst;
    while (len > 0) {
        // Copies the run before each carriage return, then steps over it. For "ab\r\n" the first
        // pass copies 2 bytes and leaves 1, the second copies the line feed, and the result is 3.
        const void* cr = std::memchr(src, '\r', len);
        const std::size_t k = cr ? static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - src) : len;
        std::memcpy(dst, src, k);
        dst += k;
        if (!cr) break;
        src += k + 1;
        len -= k + 1;
    }
    return static_cast<int>(dst - start);
}

}  // namespace

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

// ---------------------------------------------------------------- InFile

InFile::InFile(int fd) : fd_(fd), buf_(new unsigned char[kReadBlock]) {
    p_ = end_ = buf_.get();
}

InFile::~InFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Refills the buffer from its start, overwriting what it held, so it may be called only once p_
// has reached end_. After the end or an error it keeps returning false without reading again.
bool InFile::fill() {
    if (ended_) return false;
    for (;;) {
        ssize_t n = ::read(fd_, buf_.get(), kReadBlock);
        if (n > 0) {
            p_ = buf_.get();
            end_ = p_ + n;
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        ended_ = true;  // the end of the file, or a read error: both end the data
        return false;
    }
}

// Returns the bytes stored, line feed included, with no terminating zero. A line longer than max
// comes in pieces over several calls; for a positive max, 0 means the data has ended.
int InFile::getline(char* dst, int max) {
    int n = 0;
    while (n < max) {
        if (p_ == end_ && !fill()) break;
        // Whole runs of the buffer at a time: up to the line feed, at most
        // as many bytes as there is room for (dropped carriage returns only
        // leave more room).
        std::size_t len = std::min(static_cast<std::size_t>(end_ - p_), static_cast<std::size_t>(max - n));
        const void* lf = std::memchr(p_, '\n', len);
        if (lf) len = static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - p_) + 1;
        // The search stops at this line's end, so a Ctrl-Z in a later line waits for its own call.
        // With "ab", Ctrl-Z, "cd" and a line feed, len goes from 6 to 2: "ab" is returned and the
        // rest is dropped.
        const void* ctrlz = std::memchr(p_, 26, len);
        if (ctrlz) len = static_cast<std::size_t>(static_cast<const unsigned char*>(ctrlz) - p_);
        n += copy_text(dst + n, p_, len);
        p_ += len;
        if (ctrlz) {
            ended_ = true;
            p_ = end_;
            break;
        }
        if (lf) break;
    }
    return n;
}

// ---------------------------------------------------------------- OutFile

OutFile::OutFile(int fd) : fd_(fd) {}

OutFile::~OutFile() {
    if (fd_ >= 0) ::close(fd_);
}

// The system may take fewer bytes than offered, so the loop goes on with the remainder. An error
// sticks: later writes are refused and close() reports it, though some bytes may already be in the
// file.
bool OutFile::write(const void* data, std::size_t n) {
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

bool OutFile::close() {
    if (fd_ < 0) return !failed_;
    int rc = ::close(fd_);
    // Cleared whatever the result, so that neither the destructor nor a second close() closes a
    // descriptor number that may by then belong to another file.
    fd_ = -1;
    if (rc != 0) failed_ = true;
    return !failed_;
}

// ---------------------------------------------------------------- Dir

Dir::Dir() : fd_(open_dir(AT_FDCWD, ".")) {}

Dir::Dir(const std::string& path) : fd_(open_dir(AT_FDCWD, path.c_str())) {}

Dir::~Dir() {
    if (fd_ >= 0) ::close(fd_);
}

// A zero byte is refused because c_str() would cut the name there: "a", zero, "b" would reach the
// system as "a".
bool Dir::bare(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::optional<std::string> Dir::resolve(std::string_view name) {
    if (!bare(name)) return std::nullopt;
    std::string exact(name);
    struct stat st {};
    // The link itself is looked at, not its target, so a dangling symbolic link counts as present.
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
    // With "README" and "Readme" on disk, a request for "readme" gives "README", as "E" (69) sorts
    // before "e" (101).
    auto it = cache_.find(lowered(name));
    if (it == cache_.end()) return std::nullopt;
    if (::fstatat(fd_, it->second.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        forget();
        return std::nullopt;
    }
    return it->second;
}

// Must be asked before a create or delete, since that change itself moves the directory's
// modification time.
bool Dir::insync() {
    struct stat dst {};
    return cache_valid_ && ::fstat(fd_, &dst) == 0 && dst.st_mtim.tv_sec == cache_sec_ &&
           dst.st_mtim.tv_nsec == cache_nsec_;
}

// Carries the map over a change the run made itself: it enters an added name and takes the new
// time stamp. A map that was out of step beforehand is not revived, as other changes could be
// missing from it.
void Dir::keep(bool wassynced, const std::string& name, bool added) {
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

std::unique_ptr<InFile> Dir::open_text(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return nullptr;
    // A name that resolve() does not find, including one with a slash, is tried as given, relative
    // to this directory.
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
    return std::make_unique<InFile>(fd);
}

bool Dir::exists(std::string_view name) { return resolve(name).has_value(); }

std::unique_ptr<OutFile> Dir::create(std::string_view name) {
    if (!bare(name)) return nullptr;
    // An existing case variant is reused: creating "out.txt" beside "OUT.TXT" overwrites the
    // latter.
    std::string path = resolve(name).value_or(std::string(name));
    const bool synced = insync();
    forget();
    // O_TRUNC is left out so that nothing is emptied before the descriptor is known to be a
    // regular file; ftruncate() does it below. O_NOFOLLOW makes a link fail with ELOOP, which
    // leads to the branch that replaces it.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = ::openat(fd_, path.c_str(), kFlags, 0666);
    if (fd < 0 && errno == ELOOP) {
        // A symbolic link of that name: replace the link itself.  O_EXCL makes
        // sure that no new link slipped in between.
        if (::unlinkat(fd_, path.c_str(), 0) != 0) return nullptr;
        fd = ::openat(fd_, path.c_str(), kFlags | O_EXCL, 0666);
    }
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    keep(synced, path, true);
    return std::make_unique<OutFile>(fd);
}

bool Dir::remove_regular(std::string_view name) {
    if (!bare(name) || name.find('\\') != std::string_view::npos) return false;
    auto path = resolve(name);
    if (!path) return false;
    struct stat st {};
    // This check follows a link while unlinkat() does not: for a link to a regular file, the link
    // goes and its target stays.
    if (::fstatat(fd_, path->c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return false;
    const bool synced = insync();
    forget();
    if (::unlinkat(fd_, path->c_str(), 0) == 0) keep(synced, *path, false);
    return true;
}

bool Dir::remove(std::string_view name) {
    auto path = resolve(name);
    if (!path) return false;
    const bool synced = insync();
    forget();
    // Without AT_REMOVEDIR this fails on a directory, so directories are left in place.
    if (::unlinkat(fd_, path->c_str(), 0) != 0) return false;
    keep(synced, *path, false);
    return true;
}

std::vector<DirEntry> Dir::list() { return read_entries(fd_); }

std::vector<DirEntry> Dir::list(const std::string& path) {
    if (path.find('\0') != std::string::npos) return {};
    int fd = open_dir(fd_, path.c_str());
    if (fd < 0) return {};
    auto out = read_entries(fd);
    ::close(fd);
    return out;
}

}  // namespace zorv::host
