#include "host/win32/fileops.hpp"

#include <atomic>

#include "host/win32/names.hpp"
#include "host/win32/wide.hpp"

namespace zorv::host::win32 {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct Handle {
    HANDLE h;
    explicit Handle(HANDLE x) : h(x) {}
    ~Handle() {
        if (ok()) CloseHandle(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool ok() const { return h != INVALID_HANDLE_VALUE; }
    HANDLE release() {
        HANDLE x = h;
        h = INVALID_HANDLE_VALUE;
        return x;
    }
};

// What an open handle refers to (see Probe).
Probe kind_of(HANDLE h) {
    Probe p;
    BY_HANDLE_FILE_INFORMATION bi{};
    if (!GetFileInformationByHandle(h, &bi)) return p;
    p.volume = bi.dwVolumeSerialNumber;
    p.index = (static_cast<ULONGLONG>(bi.nFileIndexHigh) << 32) | bi.nFileIndexLow;
    DWORD attrs = bi.dwFileAttributes;
    DWORD tag = 0;
    FILE_ATTRIBUTE_TAG_INFO ti{};
    if (GetFileInformationByHandleEx(h, FileAttributeTagInfo, &ti, sizeof ti)) {
        attrs = ti.FileAttributes;
        tag = ti.ReparseTag;
    } else if (attrs & FILE_ATTRIBUTE_REPARSE_POINT) {
        // The tag cannot be read: taken for a link, so never written through.
        tag = IO_REPARSE_TAG_SYMLINK;
    }
    if ((attrs & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(tag))
        p.kind = Kind::link;
    else if ((attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) || GetFileType(h) != FILE_TYPE_DISK)
        p.kind = Kind::other;
    else
        p.kind = Kind::regular;
    return p;
}

// The name itself, a link not followed.
HANDLE open_entry(const std::wstring& path, DWORD access) {
    return CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// What the name leads to, a link followed.
Probe target(const std::wstring& path) {
    Handle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.ok()) return Probe{};
    return kind_of(h.h);
}

// The POSIX-style deletion of Windows 10 (the name goes at once, even
// while another program still has the file open); declared here since the
// build targets Windows 7, where it is missing and the classic one serves.
struct DispositionEx {
    DWORD Flags;
};
constexpr DWORD kDispositionDelete = 0x1, kDispositionPosix = 0x2;
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

// Deletes the entry itself (a link is not followed), after checking on the
// open handle that it is of the kind wanted.
Gone delete_entry(const std::wstring& path, Kind want) {
    Handle h(open_entry(path, DELETE | FILE_READ_ATTRIBUTES));
    if (!h.ok()) return GetLastError() == ERROR_FILE_NOT_FOUND ? Gone::missing : Gone::failed;
    if (kind_of(h.h).kind != want) return Gone::missing;
    DispositionEx ex{kDispositionDelete | kDispositionPosix};
    if (SetFileInformationByHandle(h.h, kFileDispositionInfoEx, &ex, sizeof ex)) return Gone::done;
    FILE_DISPOSITION_INFO d{};
    d.DeleteFile = TRUE;
    return SetFileInformationByHandle(h.h, FileDispositionInfo, &d, sizeof d) ? Gone::done : Gone::failed;
}

// Whether this user may write an existing file: not read-only, and an open
// for writing (which changes nothing) is granted.
bool writable(const std::wstring& path) {
    const DWORD attrs = GetFileAttributesW(path.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_READONLY)) return false;
    Handle h(CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return h.ok();
}

std::wstring full(const std::wstring& path) {
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return {};
    std::wstring out(n, L'\0');
    n = GetFullPathNameW(path.c_str(), n, out.data(), nullptr);
    out.resize(n);
    return out;
}

bool starts(const std::wstring& s, std::wstring_view p) { return s.compare(0, p.size(), p) == 0; }

}  // namespace

// ---------------------------------------------------------------- Place

Place::Place(const std::wstring& dir) {
    plain_ = full(dir);
    if (plain_.empty()) return;
    if (plain_.size() > 3 && plain_.back() == L'\\') plain_.pop_back();
    if (starts(plain_, L"\\\\?\\"))
        literal_ = plain_;
    else if (starts(plain_, L"\\\\"))
        literal_ = L"\\\\?\\UNC\\" + plain_.substr(2);
    else
        literal_ = L"\\\\?\\" + plain_;
    if (literal_.back() != L'\\') literal_.push_back(L'\\');
}

std::optional<std::wstring> Place::entry(std::string_view name) const {
    if (!ok() || !bare(name)) return std::nullopt;
    auto w = widen(name);
    if (!w) return std::nullopt;
    return literal_ + *w;
}

std::optional<std::wstring> Place::path(std::string_view name) const {
    if (bare(name)) return entry(name);
    if (!ok() || name.empty()) return std::nullopt;
    const auto sep = name.find_last_of("/\\");
    if (device_name(sep == std::string_view::npos ? name : name.substr(sep + 1))) return std::nullopt;
    auto w = widen(name);
    if (!w) return std::nullopt;
    for (wchar_t& c : *w)
        if (c == L'/') c = L'\\';
    if (starts(*w, L"\\\\.\\") || starts(*w, L"\\\\?\\") || starts(*w, L"\\??\\")) return std::nullopt;
    const bool absolute = (*w)[0] == L'\\' || (w->size() >= 2 && (*w)[1] == L':');
    std::wstring f = full(absolute ? *w : plain_ + L"\\" + *w);
    if (f.empty() || starts(f, L"\\\\.\\")) return std::nullopt;
    return f;
}

// ---------------------------------------------------------------- operations

Probe probe(const std::wstring& path) {
    Handle h(open_entry(path, FILE_READ_ATTRIBUTES));
    if (!h.ok()) {
        Probe p;
        const DWORD err = GetLastError();
        if (err == ERROR_FILE_NOT_FOUND) p.kind = Kind::missing;
        return p;
    }
    return kind_of(h.h);
}

std::optional<Facts> facts(HANDLE h) {
    Facts f;
    if (!GetFileInformationByHandle(h, &f.info)) return std::nullopt;
    FILE_BASIC_INFO basic{};
    if (GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) f.changed = basic.ChangeTime.QuadPart;
    return f;
}

std::optional<Facts> regular_info(const std::wstring& path) {
    Handle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.ok() || kind_of(h.h).kind != Kind::regular) return std::nullopt;
    return facts(h.h);
}

HANDLE open_read(const std::wstring& path) {
    Handle h(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                         nullptr));
    if (!h.ok() || kind_of(h.h).kind != Kind::regular) return INVALID_HANDLE_VALUE;
    return h.release();
}

// A free name beside a path, for an entry set aside: it begins with a dot,
// so no listing takes it.
static std::wstring sibling(const std::wstring& path) {
    const auto sep = path.rfind(L'\\');
    if (sep == std::wstring::npos) return {};
    static std::atomic<unsigned> counter{0};
    for (int tries = 0; tries < 100; ++tries) {
        std::wstring name = path.substr(0, sep + 1) + L".zorv_old." + std::to_wstring(GetCurrentProcessId()) + L"." +
                            std::to_wstring(GetTickCount64()) + L"." + std::to_wstring(counter++);
        if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND)
            return name;
    }
    return {};
}

// The path with its last name as the directory holds it: a name found
// ignoring case is written in the letter case it has there.
static std::wstring ondisk(const std::wstring& path) {
    const auto sep = path.rfind(L'\\');
    if (sep == std::wstring::npos || path.find_first_of(L"*?<>\"", sep) != std::wstring::npos) return path;
    WIN32_FIND_DATAW fd{};
    HANDLE f = FindFirstFileExW(path.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr, 0);
    if (f == INVALID_HANDLE_VALUE) return path;
    FindClose(f);
    return path.substr(0, sep + 1) + fd.cFileName;
}

HANDLE create_write(const std::wstring& given) {
    // A new name first: CREATE_NEW fails when anything at all holds it (a
    // link too, a dangling one as well), so nothing is followed.
    constexpr DWORD kNew = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE fresh = CreateFileW(given.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW, kNew, nullptr);
    if (fresh != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return fresh;
    // The entry there goes and the new file takes its name, so that nothing
    // reached through it (a link's target, the other names of a file with
    // hard links) is ever written.  It is first moved aside under a name
    // of its own (a file that is open, such as the article being read,
    // can be renamed but its name not freed by deleting it), the new file
    // made, and only then the old entry deleted; when the new file cannot
    // be made, the old entry gets its name back.
    const std::wstring path = ondisk(given);
    const Probe p = probe(path);
    if (p.kind == Kind::missing)
        return CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW, kNew, nullptr);
    if (p.kind == Kind::regular ? !writable(path) : p.kind != Kind::link) return INVALID_HANDLE_VALUE;
    const std::wstring aside = sibling(path);
    if (aside.empty() || !MoveFileExW(path.c_str(), aside.c_str(), 0)) return INVALID_HANDLE_VALUE;
    // Still the entry probed (no other one slipped in between)?
    const Probe moved = probe(aside);
    if (moved.kind != p.kind || moved.volume != p.volume || moved.index != p.index) {
        MoveFileExW(aside.c_str(), path.c_str(), 0);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW, kNew, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        MoveFileExW(aside.c_str(), path.c_str(), 0);
        return INVALID_HANDLE_VALUE;
    }
    delete_entry(aside, p.kind);
    return h;
}

Gone remove_regular(const std::wstring& path) {
    // A Hidden or a System file is no file of any listing, so no part of a
    // run: it is not there for a deletion either (as a read-only one stays).
    const DWORD attrs = GetFileAttributesW(path.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) return Gone::missing;
    const Probe p = probe(path);
    if (p.kind == Kind::regular) return delete_entry(path, Kind::regular);
    if (p.kind == Kind::link && target(path).kind == Kind::regular) return delete_entry(path, Kind::link);
    return Gone::missing;
}

Gone remove_entry(const std::wstring& path) {
    const Probe p = probe(path);
    if (p.kind == Kind::regular || p.kind == Kind::link) return delete_entry(path, p.kind);
    return p.kind == Kind::other ? Gone::failed : Gone::missing;
}

bool rename_over(const std::wstring& from, const std::wstring& given) {
    const std::wstring to = ondisk(given);
    const Probe source = probe(from);
    if (source.kind != Kind::regular) return false;
    const Probe dest = probe(to);
    if (dest.kind == Kind::other || dest.kind == Kind::unknown) return false;
    constexpr DWORD kMove = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    if (MoveFileExW(from.c_str(), to.c_str(), kMove)) return true;
    // Windows does not replace a read-only file.  Its attribute is taken
    // off through a handle that stays open, the name replaced, and the
    // attribute put back through the handle: a file that lives on under
    // another name (a hard link) stays read-only.
    if (dest.kind != Kind::regular || GetLastError() != ERROR_ACCESS_DENIED) return false;
    Handle h(open_entry(to, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES));
    FILE_BASIC_INFO basic{};
    if (!h.ok() || kind_of(h.h).kind != Kind::regular ||
        !GetFileInformationByHandleEx(h.h, FileBasicInfo, &basic, sizeof basic) ||
        !(basic.FileAttributes & FILE_ATTRIBUTE_READONLY))
        return false;
    FILE_BASIC_INFO writable_info = basic;
    writable_info.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    if (writable_info.FileAttributes == 0) writable_info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(h.h, FileBasicInfo, &writable_info, sizeof writable_info)) return false;
    const bool moved = MoveFileExW(from.c_str(), to.c_str(), kMove) != 0;
    SetFileInformationByHandle(h.h, FileBasicInfo, &basic, sizeof basic);
    return moved;
}

bool flush(const std::wstring& path) {
    Handle h(CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.ok() || kind_of(h.h).kind != Kind::regular) return true;
    return FlushFileBuffers(h.h) != 0;
}

std::vector<Listed> list(const std::wstring& dir) {
    std::vector<Listed> out;
    std::wstring base = dir;
    if (!base.empty() && base.back() != L'\\') base.push_back(L'\\');
    WIN32_FIND_DATAW fd{};
    HANDLE f = FindFirstFileExW((base + L"*").c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (f == INVALID_HANDLE_VALUE) return out;
    do {
        std::wstring_view wn = fd.cFileName;
        if (wn == L"." || wn == L"..") continue;
        // Hidden and system files stay out, as they do from a listing of
        // the command interpreter's.
        if (fd.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
        auto name = narrow(wn);
        if (!name || device_name(*name)) continue;
        Listed e;
        e.name = std::move(*name);
        const DWORD attrs = fd.dwFileAttributes;
        if ((attrs & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(fd.dwReserved0))
            e.regular = target(base + std::wstring(wn)).kind == Kind::regular;
        else
            e.regular = !(attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
        e.directory = (attrs & FILE_ATTRIBUTE_DIRECTORY) && !(attrs & FILE_ATTRIBUTE_REPARSE_POINT);
        out.push_back(std::move(e));
    } while (FindNextFileW(f, &fd));
    FindClose(f);
    return out;
}

}  // namespace zorv::host::win32
