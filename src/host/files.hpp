// Files of the run, as every host provides them: text-mode reading, binary
// and text writing, existence tests, deletion, renaming, the directory
// listing, a lock on the directory and a flush to stable storage, all
// relative to one directory.
//
// Names are looked up the way the old DOS file system did it: ignoring ASCII
// letter case (the listing yields lower-case names, while a POSIX host's
// names are case-sensitive).  The exact name wins when it exists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/names.hpp"

namespace zorv::host {

// What tells a file from another one and from what it was before: its
// identity on its volume (POSIX: device and inode; Windows: the volume's
// serial number and the file's index), its size, the time its data was last
// written, and the time its entry last changed (POSIX: the status-change
// time, which no program can set back; Windows: the change time where the
// file system keeps it, otherwise the later of its last write and its
// creation, since a copy keeps the last write time of its source).  Times
// are in the host's own units, compared only with other stamps of the same
// host.
struct FileStamp {
    std::uint64_t volume = 0;
    std::uint64_t id = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    // The same file with the same content as far as the system tells: the
    // same identity, size, modification and change times.  A file written
    // in place, to the same size and its modification time put back, still
    // shows a later change time.
    bool same(const FileStamp& o) const {
        return sameid(o) && size == o.size && modified == o.modified && changed == o.changed;
    }
    // The same file, whatever became of its content: one of its names
    // opens what another one does (a hard or a symbolic link, a short name
    // or a case variant of it).
    bool sameid(const FileStamp& o) const { return volume == o.volume && id == o.id; }
};

// A file opened for reading in text mode: every carriage return is dropped
// and a Ctrl-Z (code 26) ends the data.  Those rules live here, above the
// raw bytes that each host hands on in blocks, so every host keeps them
// alike; taking one character costs no call.
class InFile {
public:
    static constexpr std::size_t kLineEndProbe = 64 * 1024;

    InFile() = default;
    virtual ~InFile() = default;
    InFile(const InFile&) = delete;
    InFile& operator=(const InFile&) = delete;

    // The next character (0..255), or -1 at the end of the data (the end of
    // the file, a Ctrl-Z, or a read error).
    // A file whose first block (its first kLineEndProbe bytes at most)
    // holds carriage returns and no line feed (as classic Mac OS wrote
    // text) is read with the carriage return as its line end: each one
    // reads as a line feed, and a line feed right after one is passed over.
    int getc() {
        for (;;) {
            if (p_ == end_ && !fill()) return -1;
            unsigned char c = *p_++;
            if (c == '\r') {
                if (!crlines_) continue;
                // A line feed right after it is the same line end (one
                // that the next block begins with is passed over there).
                if (p_ == end_)
                    aftercr_ = true;
                else if (*p_ == '\n')
                    ++p_;
                return '\n';
            }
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

    // The raw bytes read ahead and not yet taken, read in first when none
    // are waiting; empty once the data has ended.  They are the file's
    // bytes as they stand, carriage returns and Ctrl-Z still in them, so a
    // caller may take through consume() only bytes that the text rules
    // leave as they are, and takes the rest as characters.  (In a file read
    // with carriage returns as line ends, a carriage return ends a line, so
    // a raw line must end in a line feed not preceded by one to be taken
    // raw; crlines() tells.)  Reading a view
    // reads the file no earlier than getc() would.
    std::span<const unsigned char> ahead() {
        if (p_ == end_ && !fill()) return {};
        return {p_, static_cast<std::size_t>(end_ - p_)};
    }
    // Takes the first n bytes of ahead() (n at most its size).
    void consume(std::size_t n) { p_ += n; }
    // The file is read with carriage returns as its line ends.
    bool crlines() const { return crlines_; }
    // How many of the file's raw bytes have been read in so far (taken or
    // waiting in ahead()).
    std::uint64_t readin() const { return readin_; }
    // Called after each block is read in (null: nothing is), so that a
    // long read can show how far it is; it must not read this file.
    std::function<void()> onblock;

    // The stamp of the file this reads, taken from the open file itself;
    // nothing when the host cannot tell (such a file is never taken for
    // the one read).
    virtual std::optional<FileStamp> stamp() const { return std::nullopt; }

protected:
    // The next block of the file's raw bytes; empty at the end of the file
    // or on a read error.  The block stays valid until the next call.
    virtual std::span<const unsigned char> rawblock() = 0;

private:
    bool fill();
    int getcrline(char* dst, int max);
    bool ended_ = false;
    bool firstblock_ = true;  // the next block read is the file's first
    bool crlines_ = false;    // carriage returns end the lines
    bool aftercr_ = false;    // the last block ended with a carriage return
    std::uint64_t readin_ = 0;
    const unsigned char* p_ = nullptr;
    const unsigned char* end_ = nullptr;
};

// The raw bytes of an open file as a host reads them, in order.
class RawReader {
public:
    RawReader() = default;
    virtual ~RawReader() = default;
    RawReader(const RawReader&) = delete;
    RawReader& operator=(const RawReader&) = delete;
    // Reads up to n bytes into buf; 0 at the end of the file or on an error
    // (and from then on).
    virtual std::size_t read(unsigned char* buf, std::size_t n) = 0;
    // The stamp of the open file, as InFile::stamp() gives it.
    virtual std::optional<FileStamp> stamp() const { return std::nullopt; }
};

// A file read in text mode from `reader` by a worker thread (host/worker.hpp)
// in blocks of `block` bytes, up to `blocks` of them ahead of the caller:
// the same data as a file read there and then, the reading done while the
// caller works on what came before.  The first block is read by the
// caller; the thread starts when the second one is asked for.
std::unique_ptr<InFile> readaheadfile(std::unique_ptr<RawReader> reader, std::size_t block, std::size_t blocks);

// A regular file opened to read its bytes as they are, at any offset (a
// PAR2 file's packets, an output verified against its checksums).
class ReadAt {
public:
    ReadAt() = default;
    virtual ~ReadAt() = default;
    ReadAt(const ReadAt&) = delete;
    ReadAt& operator=(const ReadAt&) = delete;
    // Its size when it was opened.
    virtual std::uint64_t size() const = 0;
    // Reads n bytes at offset into p; false unless all of them were read.
    virtual bool readat(std::uint64_t offset, void* p, std::size_t n) = 0;
};

// A file opened for writing.  A host's own files write straight through;
// a binary file that create() makes gathers its bytes into large blocks
// (gathered()), a text file does not (a log line is on its way as soon as
// it is written).
class OutFile {
public:
    OutFile() = default;
    virtual ~OutFile() = default;
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    virtual bool write(const void* data, std::size_t n) = 0;
    bool write(std::string_view text) { return write(text.data(), text.size()); }
    // Writes n bytes at a byte offset of a binary file (a file longer than
    // its bytes so far is filled with zeros up to it), and sets the file's
    // length (zeros added at its end when it grows).  Outputs whose parts
    // come in any order are written so.  False when it fails.
    virtual bool writeat(std::uint64_t offset, const void* data, std::size_t n) = 0;
    // A place for the next bytes in place of a write() of them, so that a
    // decoder can write its bytes where the file holds them: the room after
    // what the file holds so far, at least `least` bytes (at most
    // kSpaceLeast), to be filled from its start and handed on by wrote().
    // Empty when the file takes bytes only from write() (or has failed).
    virtual std::span<unsigned char> space(std::size_t least) {
        (void)least;
        return {};
    }
    // The first n bytes of the room space() gave were filled: as a write()
    // of them, and false where that would be.
    virtual bool wrote(std::size_t n) {
        (void)n;
        return false;
    }
    virtual bool resize(std::uint64_t size) = 0;
    // After a failed write: the file cut back to `size` bytes, so that what
    // it holds ends where the last whole write ended.  False when it cannot
    // be (or the file is not one that can be cut).
    virtual bool cutback(std::uint64_t size) {
        (void)size;
        return false;
    }
    // Closes the file; false when the close (or an earlier write) failed.
    virtual bool close() = 0;
    virtual bool failed() const = 0;
    // Lets go of what the open file holds of the system (its descriptor),
    // everything written so far handed on: the next write, resize() or
    // close() takes the file up again, and fails should its name no longer
    // lead to that same file.  For outputs that wait long between writes,
    // many at a time.  A host without such a limit keeps the file open.
    // False when something written so far failed.
    virtual bool park() { return !failed(); }
};

// An output that hands its bytes to `file` in blocks of `block` bytes, the
// last one shorter at close(): a write of any size costs no call to the
// system until a block is full.  Bytes written at offsets are gathered the
// same way while each writeat() goes on where the one before it ended; one
// that goes elsewhere hands on what is held first.  A full block is written by a worker
// thread (host/worker.hpp) while the caller goes on; a large write goes
// straight from the caller's bytes.  A failure shows at the first write
// that hands on a block after it, or at close(); what was held back is then
// dropped.  Nothing of what is held reaches the file should the process end
// without close().  `block` is at least 1.  Its space() is the room after
// the bytes held, which then go on their way once they fill a block (a
// little more than a block, up to kSpaceLeast beyond, when the last bytes
// written there went past it).
std::unique_ptr<OutFile> gathered(std::unique_ptr<OutFile> file, std::size_t block);

// The block of gathered(): larger blocks measured no faster, smaller ones
// cost the system more for every call (1 MiB: a 64 MiB output in 64 writes).
inline constexpr std::size_t kOutBlock = std::size_t{1} << 20;
// The most room that a caller may ask space() for.
inline constexpr std::size_t kSpaceLeast = 4096;

// How a created file is written: the bytes as given, or as a text file of
// the host (line feeds as that host ends its lines).
enum class FileKind { binary, text };

// What a deletion did.
enum class Removal {
    done,     // the entry is gone
    missing,  // there was no such entry (or none of the kind asked for)
    failed,   // it is there, and stays: the host refused to delete it
};

// How opening the report file of "--json=FILE" went.
enum class ReportOpen {
    opened,      // it is open, emptied, for the report
    notreport,   // an existing file holds something else: left as it is
    notregular,  // a link, a directory, a device: left as it is
    failed,      // it could not be opened or made
};
struct ReportFile {
    ReportOpen result = ReportOpen::failed;
    std::unique_ptr<OutFile> file;
};

struct DirEntry {
    std::string name;
    bool regular = false;    // a regular file, after following a symbolic link
    bool directory = false;  // a directory itself (a symbolic link to one is not;
                             // on Windows no reparse point is)
};

// One directory of the host.  Tests and fuzzing wrap a real one to watch
// what a run does to it.
//
// The lookup ignoring case may keep a map of the directory's names while
// the directory's modification time stays the same.  Its blind spot: an
// entry that another program adds or removes within the same tick of that
// time (file systems keep it in nanoseconds, but many step it only at the
// kernel's clock tick) goes unseen until the directory changes again.
// Opening for reading takes the map's word for a name it has without
// looking at that time (a name gone since is noticed, as the open fails,
// and the map is read again): a case variant that another program adds
// meanwhile is not preferred to the one the map gives.
class Dir {
public:
    Dir() = default;
    virtual ~Dir() = default;
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;

    // Opens a file for reading in text mode.  Only regular files open (a
    // directory or a device does not, and nothing blocks).  A bare name is
    // looked up ignoring letter case.
    virtual std::unique_ptr<InFile> open_text(std::string_view name) = 0;

    // The same, its first `offset` bytes passed over (the raw bytes, as
    // ahead() gives them), so that what it reads begins there: a host
    // seeks to them; this default reads through them.  An offset past the
    // file's end leaves nothing to read.  With a `length` (0: none), no
    // more than that many bytes are read from there.
    virtual std::unique_ptr<InFile> open_text_at(std::string_view name, std::uint64_t offset, std::uint64_t length = 0);

    // Opens a regular file to read its bytes at offsets, looked up as
    // open_text() looks names up; null when it cannot (or the host cannot
    // read so).
    virtual std::unique_ptr<ReadAt> open_binary(std::string_view name) {
        (void)name;
        return nullptr;
    }

    // The files that open_text() will be asked for next, in that order:
    // the host may read them ahead (while the run works on the ones before)
    // and keep small files it has read, so that a later open_text() finds
    // them in memory.  What it gives then is the file as it is when it is
    // opened: one that changed since it was read is read again.  Replaces
    // the names given before.  A host that reads nothing ahead ignores it.
    virtual void readahead(std::vector<std::string> names) { (void)names; }

    // Whether an entry of that bare name exists (ignoring letter case), of
    // any kind: a symbolic link counts, a dangling one too.
    virtual bool exists(std::string_view name) = 0;

    // Whether create() could give a new file this name, as far as the name
    // and what stands there tell: a name the host takes for a file of this
    // directory (bare; on Windows no device name and no blank or dot at its
    // end), where nothing stands, or a file or a symbolic link, but no
    // directory or other kind of entry.  (A file this user may not write
    // still fails at create().)
    virtual bool cancreate(std::string_view name) = 0;

    // The stamp of the regular file a bare name stands for (looked up
    // ignoring letter case, a symbolic link followed); nothing when there
    // is none.
    virtual std::optional<FileStamp> stamp(std::string_view name) = 0;

    // Creates a new, empty file for writing under that bare name.  An entry
    // that stands there (an existing file that differs only in letter case
    // is the one meant) is replaced, never written into: the new file takes
    // the name, so a file that was another name of the same data (a hard
    // link) keeps its content, and a symbolic link is replaced itself, its
    // target never opened.  An existing regular file that this user may
    // not write, a directory, or any other kind of entry is not replaced
    // (null).  Only bare names can be created; anything else fails (null).
    // No other program can slip a file in under the name between the
    // replacement and the creation: the creation then fails.  A binary
    // file is gathered() in blocks of kOutBlock; a text file is not.
    virtual std::unique_ptr<OutFile> create(std::string_view name, FileKind kind = FileKind::binary) = 0;

    // Deletes a regular file (or a symbolic link to one: only the link goes)
    // of this directory.  `missing`, and nothing deleted, for a name that is
    // not bare, a name that is not found, or one that is not a regular
    // file (on Windows also for a file with the Hidden or the System
    // attribute, which no listing holds); `failed` when it is there but the
    // host refused to delete it.
    virtual Removal remove_regular(std::string_view name) = 0;

    // Deletes the entry of that bare name, whatever it is but a directory
    // (a symbolic link itself, not its target).  `missing` when there is no
    // such entry (or the name is not bare); `failed` when it stays.
    virtual Removal remove(std::string_view name) = 0;

    // Gives the file `from` the name `to` in one step, both bare names of
    // this directory: whatever entry stood at `to` (a file, read-only or
    // another name of the same data, or a symbolic link) is replaced
    // without being opened or written; a directory at `to` is not.  Both
    // names are looked up ignoring letter case, as create() does.  At no
    // moment is `to` missing or half written.  False, and nothing changed,
    // when `from` does not exist or the host refuses.
    virtual bool rename_over(std::string_view from, std::string_view to) = 0;

    // Takes the lock that keeps a second run out of this directory while
    // this Dir lives: true when it is taken (or this Dir holds it already),
    // false when another run holds it.  The lock is advisory (only runs
    // that ask for it are kept out) and goes with this Dir or the process,
    // however the process ends.  Where the directory cannot be locked at
    // all, nobody can hold the lock: true.  The POSIX and the Windows
    // builds take the same lock, so neither runs beside the other in one
    // directory (a shared folder, or the Windows build under wine): a lock
    // on the first byte of the file ".zorv.lock" of the directory.
    // Whoever holds it deletes the file when done; whoever takes it makes
    // sure it holds the file of that name, not one deleted meanwhile.
    virtual bool lock() = 0;

    // Puts what was written in this directory on stable storage (the
    // contents and the names of its files), so that a crash or a power cut
    // afterwards loses none of it.  False when the host reports that some
    // of it could not be written.
    virtual bool sync() = 0;

    // The entries of this directory ("." and ".." left out; on Windows its
    // hidden and system files too, as Windows' own listings leave them
    // out).
    virtual std::vector<DirEntry> list() = 0;

    // Opens the report file at `path` (relative to this directory, or
    // absolute), never through a symbolic link: made when it is not there;
    // an existing regular file only when it is empty or begins with `mark`
    // (an earlier report), and then emptied.
    virtual ReportFile open_report(std::string_view path, std::string_view mark) {
        (void)path;
        (void)mark;
        return {};
    }

    // The subdirectory of that bare name, exactly as written, opened
    // itself: never through a symbolic link (POSIX) or a reparse point
    // (Windows), whatever stands there.  Null when there is no such
    // directory.  A host that has none gives none.
    virtual std::unique_ptr<Dir> subdir(std::string_view name) {
        (void)name;
        return nullptr;
    }
};

// A directory with its subdirectories: a name may also be a relative path
// of plain components ("news/comp/12345": no empty component, no "." or
// "..", no leading "/"), each directory of it opened from `root` down by
// subdir(), so that no link is ever followed on the way; its last
// component is a name of that directory as Dir takes names.  A name that
// is not such a path, or whose directories cannot be opened so, stands for
// nothing.  Bare names go to `root` as they are; only bare names can be
// created or renamed.
std::unique_ptr<Dir> treedir(Dir& root);

// The same directory for several threads: its calls are made one at a
// time (a host's directory keeps maps and lists that one thread at a time
// may use).  The files it opens are each one thread's.
std::unique_ptr<Dir> serialdir(std::unique_ptr<Dir> dir);

// Whether a name is a relative path of plain components (a bare name is one).
bool plainpath(std::string_view name);

// A directory of the host by its path (tests and fuzzing run in scratch
// directories).  One that cannot be opened still gives a Dir, on which
// every operation fails as it would on a directory that cannot be read.
std::unique_ptr<Dir> open_directory(const std::string& path);

}  // namespace zorv::host
