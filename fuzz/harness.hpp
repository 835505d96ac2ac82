// What every fuzz target shares: a console that swallows the output, a
// keyboard that replays fuzz-chosen keys, a scratch directory per input, and
// a watching directory that checks, as the run acts, the promises the run
// makes about the user's files:
//   - an existing file is replaced only right after an o answer (the log,
//     the OK list and its scratch file are replaced by design);
//   - nothing is deleted that this run did not decode completely: a part
//     goes only when the run read it, every output that read it ended
//     with its end line, did not fail, missed no input file, had data from
//     each file in between (and some at all over two files or more) and
//     kept its name to the end of the run, its run of parts was read
//     whole, with subjects alike but for the part numbers, no data line
//     gone astray and every output that took data from it proving it, no
//     output was written to its name, the OK list on disk names it, and
//     the list took that name (by one rename of its scratch file, after a
//     flush that followed the last write);
//   - the run's own files (the OK list, its scratch file, the log while
//     kept) are each created once at most, and the list is renamed once;
//   - without "/8", no output is created under a name that is not safe
//     on this host (host::namefault);
//   - nothing outside the scratch directory changes;
//   - the decoded bytes stay within what the input lines can carry (a
//     damaged line padded carries a full line's bytes).
// A broken promise aborts with a message, which libFuzzer reports as a crash.
//
// The harness may call the operating system itself: it is not part of the
// program.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/console.hpp"
#include "host/files.hpp"
#include "keyboard.hpp"
#include "recording_dir.hpp"
#include "run/state.hpp"
#include "scratch.hpp"

namespace zorv::fuzz {

[[noreturn]] void fail(const std::string& what);

std::string lowered(std::string_view s);

// The console: keeps the last few KiB only (enough to show in a failure).
class Console final : public host::Console {
public:
    void write(std::string_view text) override;
    std::string tail;
};

// Replays the key stream; the key prompt and the word read share it, as
// they share standard input.  It remembers whether the last key handed out
// was an o, the only answer that allows writing over an existing file, and
// one o allows one such write.
class Keyboard final : public test::FakeKeyboard {
public:
    using FakeKeyboard::FakeKeyboard;
    bool take_overwrite() {
        const bool yes = lastkey == 'o' || lastkey == 'O';
        lastkey = -1;
        return yes;
    }
};

// A scratch directory for one input, made under /dev/shm (or /tmp) beside a
// sentinel file.  Both live in a directory of this process's own (a
// test::ScratchDir).
class Scratch {
public:
    Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // Empties the work directory (also of what a run left there).
    void clear();
    void put(const std::string& name, std::string_view bytes);
    // The bytes of a file of the work directory; nothing when it is not a
    // regular file there.
    std::optional<std::string> get(const std::string& name) const;
    // The work directory's entries.
    std::vector<std::string> names() const;
    // The parent holds the sentinel and the work directory, unchanged.
    void check_outside() const;

    const std::string& work() const { return work_; }

private:
    test::ScratchDir root_;
    std::string work_, sentinel_;
};

// The directory that the run works in, watched: a recording directory over
// the host's own does the work, and every change passes the checks first.
class WatchDir final : public test::RecordingDir {
public:
    // `logon`: the run keeps its log ("/l"), so zorv.log is the run's own.
    WatchDir(Scratch& scratch, Keyboard& kbd, bool logon);

    std::unique_ptr<host::InFile> open_text(std::string_view name) override;
    std::unique_ptr<host::OutFile> create(std::string_view name, host::FileKind kind) override;
    host::Removal remove_regular(std::string_view name) override;
    host::Removal remove(std::string_view name) override;
    bool rename_over(std::string_view from, std::string_view to) override;
    bool sync() override;

    // Names (as on disk) written over after an o answer, deleted, and
    // created by the run.
    std::set<std::string> overwritten, removed, created;
    // How often the OK list, its scratch file (and the log, while kept)
    // were created: once at most, as an output must never take their place.
    std::map<std::string, int> owncreated;

    // The run whose records tell what it decoded.
    void watch(const Run& run) { run_ = &run; }
    // Something was written since the last flush.
    bool dirty = true;

private:
    // A file created, written or closed makes the directory dirty; the
    // events are not kept.
    void note(std::string event) override;

    // Whether the run's records show `name` decoded completely.
    bool decoded(std::string_view name) const;
    // Whether a yEnc output's bytes on disk have a CRC that its inputs give
    // for the whole file (worked out once, before any of them goes).
    bool yencbytesright(const OutputRecord& o) const;
    mutable std::map<std::string, bool> yencright_;

public:
    // The yEnc outputs of the run (lower case), for the checks after it.
    std::set<std::string> yencoutputs;

private:
    void check_deletion(std::string_view name) const;

    // The real name on disk that a case-blind lookup of `name` finds.
    std::optional<std::string> ondisk(std::string_view name) const;
    void check_listed(std::string_view name) const;

    Scratch& scratch_;
    Keyboard& kbd_;
    bool logon_;
    const Run* run_ = nullptr;
    std::set<std::string> read_;  // names opened for reading, lower-cased
    bool renamed_ = false;        // the list took its name
};

// The articles of one run, snapshot before it.
struct Articles {
    std::map<std::string, std::string> files;  // name -> bytes
    std::set<std::string> links;               // symbolic links planted
    std::size_t total() const;
    // Writes an article into the scratch directory and keeps its bytes.
    void put(Scratch& scratch, const std::string& name, std::string_view bytes);
};

// Plants, as `bits` choose, files that output names may meet: an existing
// file "pic.gif", a symbolic link "link.gif" to the sentinel outside the
// scratch directory, and a dangling link "gone.gif" that points outside.
void plant(Scratch& scratch, Articles& articles, unsigned bits);

// After a run: no article lost or changed without leave, the decoded bytes
// within what the input lines allow, nothing outside touched.
void check_after(const Scratch& scratch, const WatchDir& dir, const Articles& before, int repaired);

// Runs zorv::main over the scratch directory with the given arguments and
// keys, and checks everything.  Returns the exit status.
int run_checked(Scratch& scratch, const Articles& articles, const std::vector<std::string>& argv,
                std::string keys);

// A tally of the parts saved in two files that a target had joined: how
// many rests were the right one and how many another file's data, and of
// those, how many let a file go.  It is printed when the process ends,
// when ZORV_FUZZ_JOINS is set in the environment.
void countjoin(bool wrong, bool deleted);
// The same for the parts posted twice, one copy damaged: how often the
// clean copy was read, and how often its posting's parts went.
void countcopy(bool read, bool deleted);

// The scratch directory of this process, made on first use.
Scratch& scratch();

}  // namespace zorv::fuzz
