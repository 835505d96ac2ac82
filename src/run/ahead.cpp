// Postings decoded ahead of the walk (run/ahead.hpp).
//
// A worker decodes a posting with the same processfile() as the walk, in a
// Decoding of its own: its own decoder, outputs and encoding states (fresh
// from the registry), a voice whose console, log and report only record
// what they are given, a keyboard that gives the posting up at the first
// question, and a directory that records every answer a decision may
// stand on, makes each output under a hidden scratch name, and gives the
// posting up at anything else that would change the directory.  When the
// walk comes to the posting, the result is taken only when the walk's own
// state is idle (nothing open, carried or waiting), the worker's ended so,
// every answer the directory gave still holds, and each encoding's state
// admits the worker's: then the scratch files take their names, the words
// are said in order, and records and states are joined to the run's.
#include "run/ahead.hpp"

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "decode/encodings.hpp"
#include "host/worker.hpp"

namespace zorv {

namespace {

// The posting is given up: it asked a question, or would change the
// directory otherwise than by making its outputs.
struct GivenUp {};

// One thing said, in order: console text (own or foreign), a flush, a
// log copy, a report record's line.
struct Said {
    enum class To { console, foreign, flush, log, report } to;
    std::string text;
};

class RecordingConsole final : public host::Console {
public:
    explicit RecordingConsole(std::vector<Said>& said) : said_(said) {}
    void write(std::string_view text) override { said_.push_back({Said::To::console, std::string(text)}); }
    void writeforeign(std::string_view text) override { said_.push_back({Said::To::foreign, std::string(text)}); }
    void flush() override { said_.push_back({Said::To::flush, {}}); }

private:
    std::vector<Said>& said_;
};

// The log or the report file of a posting decoded ahead.
class RecordingFile final : public host::OutFile {
public:
    RecordingFile(std::vector<Said>& said, Said::To to) : said_(said), to_(to) {}
    bool write(const void* data, std::size_t n) override {
        said_.push_back({to_, std::string(static_cast<const char*>(data), n)});
        return true;
    }
    bool writeat(std::uint64_t, const void*, std::size_t) override { throw GivenUp{}; }
    bool resize(std::uint64_t) override { throw GivenUp{}; }
    bool close() override { return true; }
    bool failed() const override { return false; }

private:
    std::vector<Said>& said_;
    Said::To to_;
};

class GiveUpKeyboard final : public host::Keyboard {
public:
    void newquestion() override { throw GivenUp{}; }
    int key() override { throw GivenUp{}; }
    std::optional<std::string> word() override { throw GivenUp{}; }
    std::optional<std::string> line() override { throw GivenUp{}; }
};

// An answer of the directory that a decision may have stood on.
struct Answer {
    enum class Asked { exists, cancreate, stamp } asked;
    std::string name;
    bool yes = false;
    std::optional<host::FileStamp> stamp;
};

bool samestamp(const std::optional<host::FileStamp>& a, const std::optional<host::FileStamp>& b) {
    return a.has_value() == b.has_value() && (!a || a->same(*b));
}

constexpr std::string_view kScratchFront = ".zorv_ahead_";
constexpr std::string_view kScratchEnd = ".tmp";

bool isscratch(std::string_view name) {
    if (name.size() <= kScratchFront.size() + kScratchEnd.size() || !name.starts_with(kScratchFront) ||
        !name.ends_with(kScratchEnd))
        return false;
    const std::string_view n = name.substr(kScratchFront.size(), name.size() - kScratchFront.size() - kScratchEnd.size());
    return std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An output made under a scratch name, for the name asked.
struct Made {
    std::string name;     // as asked
    std::string scratch;  // where it is
};

class AheadDir final : public host::Dir {
public:
    AheadDir(host::Dir& dir, std::atomic<unsigned>& counter) : dir_(dir), counter_(counter) {}

    std::unique_ptr<host::InFile> open_text(std::string_view name) override {
        if (mine(name)) throw GivenUp{};
        return dir_.open_text(name);
    }
    std::unique_ptr<host::InFile> open_text_at(std::string_view name, std::uint64_t offset,
                                               std::uint64_t length) override {
        if (mine(name)) throw GivenUp{};
        return dir_.open_text_at(name, offset, length);
    }
    std::unique_ptr<host::ReadAt> open_binary(std::string_view name) override {
        if (mine(name)) throw GivenUp{};
        return dir_.open_binary(name);
    }
    // The walk's own list is read ahead: a posting ahead does not change it.
    void readahead(std::vector<std::string>) override {}
    bool exists(std::string_view name) override {
        if (mine(name)) return true;
        const bool yes = dir_.exists(name);
        answers.push_back({Answer::Asked::exists, std::string(name), yes, std::nullopt});
        return yes;
    }
    bool cancreate(std::string_view name) override {
        if (mine(name)) return true;
        const bool yes = dir_.cancreate(name);
        answers.push_back({Answer::Asked::cancreate, std::string(name), yes, std::nullopt});
        return yes;
    }
    std::optional<host::FileStamp> stamp(std::string_view name) override {
        if (const Made* m = mine(name)) return dir_.stamp(m->scratch);
        auto s = dir_.stamp(name);
        answers.push_back({Answer::Asked::stamp, std::string(name), false, s});
        return s;
    }
    std::unique_ptr<host::OutFile> create(std::string_view name, host::FileKind kind) override {
        // A second output of the same name, or one that is not a bare name
        // (the walk's directory refuses it, as this could not tell).
        if (mine(name) || !host::bare(name)) throw GivenUp{};
        std::string scratch;
        do scratch = std::string(kScratchFront) + std::to_string(counter_++) + std::string(kScratchEnd);
        while (dir_.exists(scratch));
        auto f = dir_.create(scratch, kind);
        if (!f) throw GivenUp{};
        made.push_back({std::string(name), scratch});
        return f;
    }
    host::Removal remove_regular(std::string_view) override { throw GivenUp{}; }
    host::Removal remove(std::string_view) override { throw GivenUp{}; }
    bool rename_over(std::string_view, std::string_view) override { throw GivenUp{}; }
    bool lock() override { throw GivenUp{}; }
    bool sync() override { throw GivenUp{}; }
    std::vector<host::DirEntry> list() override { throw GivenUp{}; }
    host::ReportFile open_report(std::string_view, std::string_view) override { throw GivenUp{}; }
    std::unique_ptr<host::Dir> subdir(std::string_view) override { throw GivenUp{}; }

    // Whether every answer holds in the walk's directory now.
    bool holds() const {
        for (const Answer& a : answers) {
            switch (a.asked) {
            case Answer::Asked::exists:
                if (dir_.exists(a.name) != a.yes) return false;
                break;
            case Answer::Asked::cancreate:
                if (dir_.cancreate(a.name) != a.yes) return false;
                break;
            case Answer::Asked::stamp:
                if (!samestamp(dir_.stamp(a.name), a.stamp)) return false;
                break;
            }
        }
        return true;
    }
    // The scratch files go.
    void removemade() {
        for (const Made& m : made) dir_.remove(m.scratch);
        made.clear();
    }

    std::vector<Answer> answers;
    std::vector<Made> made;

private:
    const Made* mine(std::string_view name) const {
        const std::string l = host::lowered(name);
        for (const Made& m : made)
            if (host::lowered(m.name) == l) return &m;
        return nullptr;
    }
    host::Dir& dir_;
    std::atomic<unsigned>& counter_;
};

// Nothing open, carried or waiting: a posting decoded from here behaves as
// in a fresh run (but for what the states admit).
bool idle(Decoding& d) {
    if (d.out.streamed || d.dec.pos != 0 || carrier(d)) return false;
    for (const OpenOutput& o : d.out.parked)
        if (!o.done || o.ofp) return false;
    for (auto& [e, s] : d.states)
        if (!s->idle()) return false;
    return true;
}

}  // namespace

class Speculation {
public:
    Speculation(Run& r, const AheadPosting& p, std::atomic<unsigned>& counter)
        : posting(p), kbd_(), con_(said_), voice_(con_, kbd_), dir_(r.dir, counter) {
        if (r.voice.logfp) voice_.logfp = std::make_unique<RecordingFile>(said_, Said::To::log);
        if (r.voice.report.on()) {
            voice_.report.file = std::make_unique<RecordingFile>(said_, Said::To::report);
            voice_.report.name = r.voice.report.name;
        }
        const Decoding main = r.decoding();
        d_.emplace(Decoding{voice_, dir_, dec_, out_, states_, main.onefile, main.logon, main.dosnames, main.report,
                            main.flaw, main.inputs, 1});
        thread_ = host::start_worker([this, &r] { work(r.plan); });
    }
    ~Speculation() {
        wait();
        discard();
    }

    void wait() {
        if (thread_.joinable()) thread_.join();
    }

    // Takes the posting into the run when its result holds now; false
    // (and nothing of it left) when it does not.
    bool take(Run& r) {
        wait();
        Decoding main = r.decoding();
        Decoding& d = *d_;
        bool ok = done_ && idle(main) && idle(d) && dec_.changedfiles.empty() && dir_.holds();
        for (auto& [e, s] : main.states) {
            if (!ok) break;
            EncodingState* w = d.states.find(*e);
            ok = w && s->admits(*w);
        }
        // The names the outputs take are free (the answers said so).
        for (const Made& m : dir_.made)
            if (ok && r.dir.exists(m.name)) ok = false;
        if (!ok) return false;
        std::vector<const Made*> renamed;
        for (const Made& m : dir_.made) {
            if (!r.dir.rename_over(m.scratch, m.name)) {
                // Put back what was renamed: the walk makes them itself.
                for (const Made* b : renamed) r.dir.rename_over(b->name, b->scratch);
                return false;
            }
            renamed.push_back(&m);
        }
        dir_.made.clear();
        // What it said, in order.
        Voice& v = r.voice;
        for (const Said& s : said_) {
            switch (s.to) {
            case Said::To::console: v.con.write(s.text); break;
            case Said::To::foreign: v.con.writeforeign(s.text); break;
            case Said::To::flush: v.con.flush(); break;
            case Said::To::log: note(v, Message(s.text)); break;
            case Said::To::report: reportline(v, s.text); break;
            }
        }
        // Its records after the run's, its parked outputs among the run's.
        Outputs& out = r.out;
        const std::size_t base = out.finished.size();
        Absorbing how;
        for (OpenOutput& o : out_.parked) {
            o.filed += base;
            OpenOutput& moved = out.parked.emplace_back(std::move(o));
            how.moved.emplace_back(&o, &moved);
        }
        out_.parked.clear();
        for (OutputRecord& o : out_.finished) out.finished.push_back(std::move(o));
        for (InputRecord& in : out_.read) out.read.push_back(std::move(in));
        for (auto& [e, s] : r.states) s->absorb(*d.states.find(*e), how);
        // The decoder as the posting's last file left it.
        Decoder& dec = r.dec;
        dec.ifp = std::move(dec_.ifp);
        if (dec.ifp) dec.ifp->onblock = nullptr;
        dec.input = dec_.input;
        dec.opened = dec.opened || dec_.opened;
        dec.shortby = dec_.shortby;
        dec.endfile = dec_.endfile;
        std::swap(dec.inline_, dec_.inline_);
        dec.length = dec_.length;
        dec.char_length = dec_.char_length;
        dec.count = dec_.count;
        return true;
    }

    const AheadPosting posting;

private:
    void work(const Plan& plan) {
        try {
            for (std::size_t k = posting.first; k < posting.first + posting.count; ++k) {
                dec_.sameposting = k > posting.first;
                dec_.posting = posting.posting;
                processfile(*d_, plan.decodeorder[k]);
                // A part left open that a file without a Subject may finish:
                // the walk looks for it.
                if (leftopen(*d_).kind != LeftOpen::Kind::none && !plan.continuations.empty()) throw GivenUp{};
            }
            done_ = true;
        } catch (...) {
            done_ = false;
        }
    }

    // What was made and not taken goes: files closed first, then removed.
    void discard() {
        dec_.ifp.reset();
        out_.streamed.reset();
        out_.parked.clear();
        dir_.removemade();
    }

    std::vector<Said> said_;
    GiveUpKeyboard kbd_;
    RecordingConsole con_;
    Voice voice_;
    AheadDir dir_;
    Decoder dec_;
    Outputs out_;
    EncodingStates states_ = makestates();
    std::optional<Decoding> d_;
    bool done_ = false;
    std::thread thread_;
};

Ahead::Ahead(Run& r, std::vector<AheadPosting> postings, std::size_t jobs)
    : r_(r), postings_(std::move(postings)), jobs_(std::max<std::size_t>(jobs, 1)) {}

Ahead::~Ahead() { running_.clear(); }

void Ahead::start(std::size_t k) {
    // Those at k and before are the walk's now.
    while (next_ < postings_.size() && postings_[next_].first <= k) ++next_;
    while (next_ < postings_.size() && running_.size() < jobs_)
        running_.push_back(std::make_unique<Speculation>(r_, postings_[next_++], scratch_));
}

bool Ahead::at(std::size_t k) {
    // Postings the walk has passed (none, as it walks every start).
    while (!running_.empty() && running_.front()->posting.first < k) running_.erase(running_.begin());
    std::unique_ptr<Speculation> here;
    if (!running_.empty() && running_.front()->posting.first == k) {
        here = std::move(running_.front());
        running_.erase(running_.begin());
    }
    start(k);
    if (!here) return false;
    const bool took = here->take(r_);
    taken_ += took;
    return took;
}

void removeaheadscratch(host::Dir& dir) {
    for (const host::DirEntry& e : dir.list())
        if (e.regular && isscratch(e.name)) dir.remove_regular(e.name);
}

std::vector<AheadPosting> aheadpostings(const Plan& plan, std::size_t from, std::size_t count, std::uint64_t least) {
    std::vector<AheadPosting> all;
    auto special = [&](const Article& a) {
        for (const Continuation& c : plan.continuations)
            if (c.article == a) return true;
        for (const Doubled& x : plan.doubled) {
            if (x.used == a) return true;
            if (std::find(x.others.begin(), x.others.end(), a) != x.others.end()) return true;
        }
        return false;
    };
    std::size_t at = 0;
    for (std::size_t run = 0; run < plan.runsizes.size(); ++run) {
        const std::size_t n = plan.runsizes[run];
        const std::size_t first = at;
        at += n;
        if (n == 0 || first < from || at > from + count || at > plan.decodeorder.size()) continue;
        bool ok = true;
        std::uint64_t bytes = 0;
        for (std::size_t k = first; k < at && ok; ++k) {
            const Article& a = plan.decodeorder[k];
            ok = !special(a);
            bytes += a.content ? a.content->size() : !a.whole() ? a.length : a.found;
        }
        if (ok && bytes >= least) all.push_back({first, n, run});
    }
    return all;
}

}  // namespace zorv
