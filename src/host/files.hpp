// Files of the run: text-mode reading, binary and text writing, existence
// tests, deletion and the directory listing, all relative to one directory.
//
// Names are looked up the way the old DOS file system did it: ignoring ASCII
// letter case (the listing yields lower-case names, while this host's names
// are case-sensitive).  The exact name wins when it exists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorv::host {

// The letters A to Z lower-cased, nothing else changed: how names are
// folded when they are compared ignoring case.
std::string lowered(std::string_view s);

// A file opened for reading in text mode: every carriage return is dropped
// and a Ctrl-Z (code 26) ends the data.  The stream is our own large buffer
// over plain reads, so taking one character costs no call and no lock.
class InFile {
public:
    explicit InFile(int fd);
    ~InFile();
    InFile(const InFile&) = delete;
    InFile& operator=(const InFile&) = delete;

    // The next character (0..255), or -1 at the end of the data (the end of
    // the file, a Ctrl-Z, or a read error).
    int getc() {
        for (;;) {
            if (p_ == end_ && !fill()) return -1;
            unsigned char c = *p_++;
            if (c == '\r') continue;
            if (c == 26) {
                ended_ = true;
                p_ = end_;
                return -1;
            }
            return c;
        }
    }

    // Takes characters as getc() would, storing them in dst, up to and
    // including the next line feed, or until max are stored, or until the
    // data ends; returns how many were stored.  The same as a getc() loop,
    // without its cost per character.
    int getline(char* dst, int max);

private:
    bool fill();
    int fd_;
    bool ended_ = false;
    std::unique_ptr<unsigned char[]> buf_;
    unsigned char* p_ = nullptr;
    unsigned char* end_ = nullptr;
};

// A file opened for writing.  Writes go straight to the file (nothing is
// held back that a crash or a stop could lose); callers gather blocks
// themselves where speed matters.
class OutFile {
public:
    explicit OutFile(int fd);
    ~OutFile();
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    bool write(const void* data, std::size_t n);
    bool write(std::string_view text) { return write(text.data(), text.size()); }
    // Closes the file; false when the close (or an earlier write) failed.
    bool close();
    bool failed() const { return failed_; }

private:
    int fd_;
    bool failed_ = false;
};

struct DirEntry {
    std::string name;
    bool regular = false;  // a regular file, after following a symbolic link
};

// The operations are virtual so that a test can watch what a run does to
// its directory.
class Dir {
public:
    // The current directory.
    Dir();
    // Another directory (tests and fuzzing run in scratch directories).
    explicit Dir(const std::string& path);
    virtual ~Dir();
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;

    bool ok() const { return fd_ >= 0; }

    // Opens a file for reading in text mode.  Only regular files open (a
    // directory or a device does not).  A bare name is looked up ignoring
    // letter case.
    virtual std::unique_ptr<InFile> open_text(std::string_view name);

    // Whether an entry of that bare name exists (ignoring letter case), of
    // any kind: a symbolic link counts, a dangling one too.
    virtual bool exists(std::string_view name);

    // Creates a file for writing, emptying an existing one (an existing
    // file that differs only in letter case is the one written).  Writing
    // never follows a symbolic link: a link of that name is replaced by a
    // new regular file and its target is never opened.  Only bare names
    // of this directory can be created; anything else fails (null).
    virtual std::unique_ptr<OutFile> create(std::string_view name);

    // Deletes a regular file (or a symbolic link to one: only the link goes)
    // of this directory.  False, and nothing deleted, for a name with a path
    // separator, a name that is not found, or one that is not a regular file.
    virtual bool remove_regular(std::string_view name);

    // Deletes the entry of that bare name, whatever it is but a directory
    // (a symbolic link itself, not its target).
    virtual bool remove(std::string_view name);

    // The entries of this directory ("." and ".." left out), or of a
    // directory below or beside it, given by a path.
    virtual std::vector<DirEntry> list();
    virtual std::vector<DirEntry> list(const std::string& path);

    // A name that holds no path: not empty, not "." or "..", no "/" and no
    // NUL byte.
    static bool bare(std::string_view name);

private:
    std::optional<std::string> resolve(std::string_view name);
    void forget() { cache_valid_ = false; }
    // Whether the map is in step with the directory as it is now.
    bool insync();
    // After this Dir changed one entry itself: the map is kept, with that
    // entry, when it was in step just before, so that a run making many
    // files does not read the whole directory again for every name.
    void keep(bool wassynced, const std::string& name, bool added);

    int fd_ = -1;
    // Lower-cased name -> the real entry, to find names whatever their case.
    std::unordered_map<std::string, std::string> cache_;
    bool cache_valid_ = false;
    std::int64_t cache_sec_ = 0, cache_nsec_ = 0;
};

}  // namespace zorv::host
