// Files of the Win32 host: handles on full paths below one directory, taken
// as its full path when the run starts, so that a run keeps working on the
// directory it started in.  Windows itself looks names up ignoring case.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "host/win32/fileops.hpp"
#include "host/win32/names.hpp"
#include "host/win32/wide.hpp"
#include "host/win32/win32.hpp"

#include <winioctl.h>

namespace zorv::host::win32 {

namespace {

constexpr DWORD kReadBlock = 256 * 1024;

std::int64_t ticks(const FILETIME& t) {
    return static_cast<std::int64_t>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

// The change time where the file system keeps it (NTFS does; it moves on
// with every write, rename and change of attributes, and no program sets
// it back through the usual calls).  Otherwise the later of the last write
// and the creation: a copy keeps the last write time of its source but is
// created anew.
FileStamp stampof(const Facts& f) {
    const BY_HANDLE_FILE_INFORMATION& bi = f.info;
    FileStamp s;
    s.volume = bi.dwVolumeSerialNumber;
    s.id = (static_cast<std::uint64_t>(bi.nFileIndexHigh) << 32) | bi.nFileIndexLow;
    s.size = (static_cast<std::uint64_t>(bi.nFileSizeHigh) << 32) | bi.nFileSizeLow;
    s.modified = ticks(bi.ftLastWriteTime);
    s.changed = f.changed != 0 ? f.changed : std::max(s.modified, ticks(bi.ftCreationTime));
    return s;
}

class Win32InFile final : public InFile {
public:
    // `left`: the bytes to read at most.
    explicit Win32InFile(HANDLE h, std::uint64_t left = ~std::uint64_t{0})
        : h_(h), left_(left), buf_(new unsigned char[kReadBlock]) {}
    ~Win32InFile() override { CloseHandle(h_); }

    std::optional<FileStamp> stamp() const override {
        auto f = facts(h_);
        if (!f) return std::nullopt;
        return stampof(*f);
    }

protected:
    std::span<const unsigned char> rawblock() override {
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::uint64_t>(kReadBlock, left_));
        if (want == 0 || !ReadFile(h_, buf_.get(), want, &n, nullptr) || n == 0) return {};
        left_ -= n;
        return {buf_.get(), n};
    }

private:
    HANDLE h_;
    std::uint64_t left_;
    std::unique_ptr<unsigned char[]> buf_;
};

// A file read at offsets.
class Win32ReadAt final : public ReadAt {
public:
    Win32ReadAt(HANDLE h, std::uint64_t size) : h_(h), size_(size) {}
    ~Win32ReadAt() override { CloseHandle(h_); }
    std::uint64_t size() const override { return size_; }
    bool readat(std::uint64_t offset, void* p, std::size_t n) override {
        auto* at = static_cast<unsigned char*>(p);
        while (n > 0) {
            OVERLAPPED o{};
            o.Offset = static_cast<DWORD>(offset);
            o.OffsetHigh = static_cast<DWORD>(offset >> 32);
            const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
            DWORD got = 0;
            if (!ReadFile(h_, at, want, &got, &o) || got == 0) return false;
            at += got;
            n -= got;
            offset += got;
        }
        return true;
    }

private:
    HANDLE h_;
    std::uint64_t size_;
};

// An output: the bytes as given.  A text file: each line feed written as
// CR LF.
class Win32OutFile final : public OutFile {
public:
    Win32OutFile(HANDLE h, FileKind kind) : h_(h), text_(kind == FileKind::text) {}
    ~Win32OutFile() override {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }

    bool write(const void* data, std::size_t n) override {
        if (h_ == INVALID_HANDLE_VALUE || failed_) return false;
        const char* p = static_cast<const char*>(data);
        if (!text_) return put(p, n);
        std::string lines;
        lines.reserve(n + n / 16 + 1);
        for (std::size_t k = 0; k < n; ++k) {
            if (p[k] == '\n') lines.push_back('\r');
            lines.push_back(p[k]);
        }
        return put(lines.data(), lines.size());
    }

    bool writeat(std::uint64_t offset, const void* data, std::size_t n) override {
        if (h_ == INVALID_HANDLE_VALUE || failed_) return false;
        if (!sparse_) {
            // A file written by offsets may have holes: NTFS leaves them
            // unallocated in a sparse file (reading zeros) where it would
            // otherwise write out every byte of zeros before an offset.
            // Where the file system has no sparse files this does nothing.
            DWORD got = 0;
            DeviceIoControl(h_, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &got, nullptr);
            sparse_ = true;
        }
        LARGE_INTEGER at;
        at.QuadPart = static_cast<LONGLONG>(offset);
        if (!SetFilePointerEx(h_, at, nullptr, FILE_BEGIN)) {
            failed_ = true;
            return false;
        }
        return put(static_cast<const char*>(data), n);
    }

    bool resize(std::uint64_t size) override {
        if (h_ == INVALID_HANDLE_VALUE || failed_) return false;
        LARGE_INTEGER at;
        at.QuadPart = static_cast<LONGLONG>(size);
        if (!SetFilePointerEx(h_, at, nullptr, FILE_BEGIN) || !SetEndOfFile(h_)) {
            failed_ = true;
            return false;
        }
        return true;
    }

    bool cutback(std::uint64_t size) override {
        if (h_ == INVALID_HANDLE_VALUE) return false;
        LARGE_INTEGER at;
        at.QuadPart = static_cast<LONGLONG>(size);
        return SetFilePointerEx(h_, at, nullptr, FILE_BEGIN) && SetEndOfFile(h_);
    }

    bool close() override {
        if (h_ == INVALID_HANDLE_VALUE) return !failed_;
        if (!CloseHandle(h_)) failed_ = true;
        h_ = INVALID_HANDLE_VALUE;
        return !failed_;
    }

    bool failed() const override { return failed_; }

private:
    bool sparse_ = false;  // the file was made sparse (or tried)

    bool put(const char* p, std::size_t n) {
        while (n > 0) {
            const DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
            DWORD w = 0;
            if (!WriteFile(h_, p, chunk, &w, nullptr) || w == 0) {
                failed_ = true;
                return false;
            }
            p += w;
            n -= w;
        }
        return true;
    }

    HANDLE h_;
    bool text_;
    bool failed_ = false;
};

constexpr const char* kLockName = ".zorv.lock";

Removal removal(Gone g) {
    switch (g) {
    case Gone::done: return Removal::done;
    case Gone::missing: return Removal::missing;
    case Gone::failed: break;
    }
    return Removal::failed;
}

class Win32Dir final : public Dir {
public:
    explicit Win32Dir(const std::wstring& path) : place_(path) {}
    ~Win32Dir() override {
        if (lock_ != INVALID_HANDLE_VALUE) CloseHandle(lock_);
    }

    std::unique_ptr<InFile> open_text(std::string_view name) override {
        auto path = place_.path(name);
        if (!path) return nullptr;
        HANDLE h = open_read(*path);
        if (h == INVALID_HANDLE_VALUE) return nullptr;
        return std::make_unique<Win32InFile>(h);
    }

    std::unique_ptr<InFile> open_text_at(std::string_view name, std::uint64_t offset, std::uint64_t length) override {
        auto path = place_.path(name);
        if (!path) return nullptr;
        HANDLE h = open_read(*path);
        if (h == INVALID_HANDLE_VALUE) return nullptr;
        LARGE_INTEGER at{};
        at.QuadPart = static_cast<LONGLONG>(offset);
        if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN)) {
            CloseHandle(h);
            return nullptr;
        }
        return std::make_unique<Win32InFile>(h, length > 0 ? length : ~std::uint64_t{0});
    }

    std::unique_ptr<ReadAt> open_binary(std::string_view name) override {
        auto path = place_.path(name);
        if (!path) return nullptr;
        HANDLE h = open_read(*path);
        if (h == INVALID_HANDLE_VALUE) return nullptr;
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(h, &size)) {
            CloseHandle(h);
            return nullptr;
        }
        return std::make_unique<Win32ReadAt>(h, static_cast<std::uint64_t>(size.QuadPart));
    }

    bool exists(std::string_view name) override {
        // The attributes of the entry itself: a link counts, a dangling one
        // too.
        auto path = place_.entry(name);
        return path && GetFileAttributesW(path->c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    bool cancreate(std::string_view name) override {
        if (!creatable(name) || lowered(name) == kLockName) return false;
        auto path = place_.entry(name);
        if (!path || islock(*path)) return false;
        const Kind k = probe(*path).kind;
        return k != Kind::other;
    }

    std::optional<FileStamp> stamp(std::string_view name) override {
        auto path = place_.entry(name);
        if (!path) return std::nullopt;
        auto f = regular_info(*path);
        if (!f) return std::nullopt;
        return stampof(*f);
    }

    std::unique_ptr<OutFile> create(std::string_view name, FileKind kind) override {
        if (!creatable(name) || lowered(name) == kLockName) return nullptr;
        auto path = place_.entry(name);
        if (!path || islock(*path)) return nullptr;
        HANDLE h = create_write(*path);
        if (h == INVALID_HANDLE_VALUE) return nullptr;
        written_.push_back(*path);
        auto file = std::make_unique<Win32OutFile>(h, kind);
        if (kind == FileKind::text) return file;
        return gathered(std::move(file), kOutBlock);
    }

    Removal remove_regular(std::string_view name) override {
        auto path = place_.entry(name);
        return path ? removal(win32::remove_regular(*path)) : Removal::missing;
    }

    Removal remove(std::string_view name) override {
        auto path = place_.entry(name);
        return path ? removal(remove_entry(*path)) : Removal::missing;
    }

    bool rename_over(std::string_view from, std::string_view to) override {
        auto source = place_.entry(from);
        auto target = creatable(to) ? place_.entry(to) : std::nullopt;
        if (!source || !target || !win32::rename_over(*source, *target)) return false;
        for (std::wstring& w : written_)
            if (w == *source) w = *target;
        written_.push_back(*target);
        return true;
    }

    // A directory handle takes no byte-range lock, so the lock is a file of
    // the directory: held open with no sharing at all (a second Windows
    // run's open of it fails), and its first byte locked (which wine
    // passes on to the POSIX systems' record locks, so the POSIX build
    // sees it and is seen).  Its name begins with a dot, and it is hidden,
    // so no listing takes it; it is deleted when the handle closes,
    // however the process ends, and only by the run that held the lock.
    bool lock() override {
        if (lock_ != INVALID_HANDLE_VALUE) return true;
        auto path = place_.entry(kLockName);
        if (!path) return true;
        for (int tries = 0; tries < 10; ++tries) {
            HANDLE h = CreateFileW(path->c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
            if (h == INVALID_HANDLE_VALUE) {
                // Held by another run; any other failure (a read-only
                // directory) means nobody can hold it.
                return GetLastError() != ERROR_SHARING_VIOLATION;
            }
            OVERLAPPED at{};
            if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
                const DWORD err = GetLastError();
                CloseHandle(h);
                return err != ERROR_LOCK_VIOLATION && err != ERROR_SHARING_VIOLATION;
            }
            // The file still has the name: the run that held it before may
            // have deleted it between the open and the lock.
            if (holds(h, *path)) {
                FILE_DISPOSITION_INFO gone{};
                gone.DeleteFile = TRUE;
                SetFileInformationByHandle(h, FileDispositionInfo, &gone, sizeof gone);
                lock_ = h;
                return true;
            }
            CloseHandle(h);
        }
        return true;
    }

    // Windows flushes files one by one: each file this Dir made.  (The
    // directory's entries are kept by the file system's own journal; a
    // flush of the whole volume needs an administrator.)
    bool sync() override {
        bool ok = true;
        for (const std::wstring& w : written_)
            if (!flush(w)) ok = false;
        return ok;
    }

    std::vector<DirEntry> list() override { return entries(place_.entry_dir()); }

    // The path is taken as the process's current directory gives it (the
    // run's directory); a reparse point (a link) is opened as itself and
    // refused.
    ReportFile open_report(std::string_view path, std::string_view mark) override {
        auto wide = widen(path);
        if (!wide) return {};
        HANDLE h = CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            // A directory cannot be opened so: it is refused as one.
            const DWORD attributes = GetFileAttributesW(wide->c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
                return {ReportOpen::notregular, nullptr};
            return {};
        }
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || GetFileType(h) != FILE_TYPE_DISK) {
            CloseHandle(h);
            return {ReportOpen::notregular, nullptr};
        }
        if (info.nFileSizeHigh != 0 || info.nFileSizeLow != 0) {
            std::string head(mark.size(), '\0');
            DWORD got = 0;
            const bool read = ReadFile(h, head.data(), static_cast<DWORD>(head.size()), &got, nullptr);
            LARGE_INTEGER zero{};
            if (!read || got != head.size() || head != mark) {
                CloseHandle(h);
                return {ReportOpen::notreport, nullptr};
            }
            if (!SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) || !SetEndOfFile(h)) {
                CloseHandle(h);
                return {};
            }
        }
        return {ReportOpen::opened, std::make_unique<Win32OutFile>(h, FileKind::binary)};
    }

    // A directory itself: a reparse point (a junction, a symbolic link)
    // standing at the name is refused.
    std::unique_ptr<Dir> subdir(std::string_view name) override {
        if (!bare(name)) return nullptr;
        auto path = place_.entry(name);
        if (!path) return nullptr;
        const DWORD attrs = GetFileAttributesW(path->c_str());
        if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_DIRECTORY) ||
            (attrs & FILE_ATTRIBUTE_REPARSE_POINT))
            return nullptr;
        return std::make_unique<Win32Dir>(*path);
    }

private:
    // Whether the path opens the lock file this Dir holds (its short name,
    // say).
    bool islock(const std::wstring& path) const {
        if (lock_ == INVALID_HANDLE_VALUE) return false;
        const auto mine = facts(lock_);
        const auto there = regular_info(path);
        return mine && there && mine->info.dwVolumeSerialNumber == there->info.dwVolumeSerialNumber &&
               mine->info.nFileIndexHigh == there->info.nFileIndexHigh &&
               mine->info.nFileIndexLow == there->info.nFileIndexLow;
    }

    // Whether the open handle is the file that the path names now.
    static bool holds(HANDLE h, const std::wstring& path) {
        BY_HANDLE_FILE_INFORMATION mine{};
        if (!GetFileInformationByHandle(h, &mine)) return false;
        const Probe now = probe(path);
        return now.kind == Kind::regular && now.volume == mine.dwVolumeSerialNumber &&
               now.index == ((static_cast<ULONGLONG>(mine.nFileIndexHigh) << 32) | mine.nFileIndexLow);
    }

    static std::vector<DirEntry> entries(const std::wstring& dir) {
        std::vector<DirEntry> out;
        if (dir.empty()) return out;
        for (Listed& e : win32::list(dir)) out.push_back(DirEntry{std::move(e.name), e.regular, e.directory});
        return out;
    }

    Place place_;
    HANDLE lock_ = INVALID_HANDLE_VALUE;
    // The files this Dir made (under their names now), for sync().
    std::vector<std::wstring> written_;
};

}  // namespace

std::unique_ptr<Dir> opendirectory(const std::wstring& path) { return std::make_unique<Win32Dir>(path); }

}  // namespace zorv::host::win32

namespace zorv::host {

std::unique_ptr<OutFile> report_to_stdout() {
    // The console writes to the standard output handle it finds when it is
    // made: that handle becomes standard error's, the report keeps a copy
    // of the one before.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), mine = INVALID_HANDLE_VALUE;
    if (out == INVALID_HANDLE_VALUE || out == nullptr ||
        !DuplicateHandle(GetCurrentProcess(), out, GetCurrentProcess(), &mine, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
    return std::make_unique<win32::Win32OutFile>(mine, FileKind::binary);
}

std::unique_ptr<Dir> open_directory(const std::string& path) {
    auto w = win32::widen(path);
    return win32::opendirectory(w ? *w : std::wstring());
}

}  // namespace zorv::host
