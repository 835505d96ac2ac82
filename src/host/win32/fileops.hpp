// The Win32 file operations behind the run's directory: paths, opening,
// creating without following a link, deleting, listing.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::host::win32 {

// One directory, kept as an absolute path.  Bare names are joined to it as
// written, in the "\\?\" form that Windows takes literally (no blanks or
// dots dropped at the end, no length limit); other paths are made full
// first, relative to the directory.
class Place {
public:
    explicit Place(const std::wstring& dir);
    bool ok() const { return !plain_.empty(); }
    // The directory itself, in the literal form (empty when not ok).
    const std::wstring& entry_dir() const { return literal_; }
    // The path of a bare name of this directory (nothing for a name that is
    // not bare: see bare()).
    std::optional<std::wstring> entry(std::string_view name) const;
    // The path of any name: a bare one as entry() makes it, else a path
    // relative to the directory or an absolute one.  Nothing for a name
    // with a NUL, for a device name, or for a path into a device's space
    // ("\\.\", "\\?\").
    std::optional<std::wstring> path(std::string_view name) const;

private:
    std::wstring plain_;     // "C:\dir"
    std::wstring literal_;   // "\\?\C:\dir"
};

// What a name stands for, the name itself not followed.
enum class Kind { missing, regular, link, other, unknown };
struct Probe {
    Kind kind = Kind::unknown;
    DWORD volume = 0;
    ULONGLONG index = 0;  // the file's number on its volume
};
// A link is a reparse point that names another file (a symbolic link, a
// junction, a WSL link); another reparse point (a deduplicated or a cloud
// file) is the file itself.  "other" is a directory or a device.
Probe probe(const std::wstring& path);

// The system's facts about an open file: its identity, size and times,
// and the time its entry last changed where the file system keeps one (0
// where it does not: FAT keeps none).
struct Facts {
    BY_HANDLE_FILE_INFORMATION info{};
    LONGLONG changed = 0;
};
std::optional<Facts> facts(HANDLE h);

// The facts about the regular file a path leads to (a link followed);
// nothing when it leads to none.
std::optional<Facts> regular_info(const std::wstring& path);

// A file for reading (links followed, as any reader does): only a regular
// file on a disk opens.  INVALID_HANDLE_VALUE when it does not.
HANDLE open_read(const std::wstring& path);

// A new, empty file for writing under that name, never written into what
// stood there: an entry of that name (a file this user may write, or a
// link of any kind) is deleted and the new file made in its place, made
// only if the name is then free, so nothing can slip in between.  A
// read-only file, a directory or a device stays.  INVALID_HANDLE_VALUE
// when it cannot be made.
HANDLE create_write(const std::wstring& path);

// What a deletion did (host::Removal, in this layer's terms).
enum class Gone { done, missing, failed };

// Deletes a regular file, or a link to one (only the link goes); anything
// else is "missing", and so is a file with the Hidden or the System
// attribute.
Gone remove_regular(const std::wstring& path);

// Deletes a file or a link of any kind (the link, never its target); a
// directory stays ("missing").
Gone remove_entry(const std::wstring& path);

// Gives the file `from` the name `to` in one step, replacing a file there
// (a read-only one too, which keeps its attributes for its other names) or
// a link itself; a directory at `to` stays.
bool rename_over(const std::wstring& from, const std::wstring& to);

// Flushes a file's data to stable storage; true when it is not there (or
// is no regular file of ours any more: nothing to flush).
bool flush(const std::wstring& path);

struct Listed {
    std::string name;  // UTF-8
    bool regular = false;  // a regular file, after following a link
    bool directory = false;  // a directory that is no reparse point
};
// The entries of a directory ("." and ".." left out), but for hidden and
// system files.  A name that UTF-8 cannot carry (a lone surrogate) is left
// out; so is a device name, which no call of the run could reach.
std::vector<Listed> list(const std::wstring& dir);

}  // namespace zorv::host::win32
