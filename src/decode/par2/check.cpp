#include "decode/par2/check.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <unordered_set>

#include "decode/decode.hpp"
#include "decode/digest/md5.hpp"
#include "decode/par2/packets.hpp"
#include "decode/yenc/crc32.hpp"
#include "host/programs.hpp"
#include "host/worker.hpp"

namespace zorv {

namespace {

using par2::FileDesc;
using par2::Id;
using par2::Set;

// Pieces in which files are read.
constexpr std::size_t kPiece = 1u << 20;

class FileSource final : public par2::Source {
public:
    explicit FileSource(host::ReadAt& f) : f_(f) {}
    std::uint64_t size() const override { return f_.size(); }
    bool read(std::uint64_t offset, unsigned char* p, std::size_t n) override { return f_.readat(offset, p, n); }

private:
    host::ReadAt& f_;
};

bool ispar2file(host::ReadAt& f) {
    unsigned char head[8];
    return f.size() >= sizeof head && f.readat(0, head, sizeof head) && par2::ispar2(head);
}

// What one pass over a file gives: its size, the MD5 of its first 16 KiB
// and of the whole.
struct Hashed {
    bool ok = false;  // it could be read to its end
    std::uint64_t size = 0;
    Id head{}, whole{};
};

Hashed hashfile(host::ReadAt& f) {
    Hashed h;
    h.size = f.size();
    digest::Md5 whole, head;
    std::unique_ptr<unsigned char[]> piece(new unsigned char[std::min<std::uint64_t>(kPiece, std::max<std::uint64_t>(h.size, 1))]);
    for (std::uint64_t at = 0; at < h.size;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, h.size - at));
        if (!f.readat(at, piece.get(), n)) return h;
        if (at < par2::kHeadBytes) head.update(piece.get(), std::min<std::uint64_t>(n, par2::kHeadBytes - at));
        whole.update(piece.get(), n);
        at += n;
    }
    h.head = head.finish();
    h.whole = whole.finish();
    h.ok = true;
    return h;
}

// The slices of a described file that the file on disk gets wrong (one
// that it does not hold to its end is wrong): each slice's CRC first, its
// MD5 only where the CRC is right.  Each slice is summed with zeros up to
// the slice size.  Without checksums every slice counts as wrong.
std::uint64_t badslices(host::ReadAt& f, const Set& s, const FileDesc& desc) {
    const std::uint64_t count = s.slicecount(desc.length);
    const std::vector<par2::Slice>* sums = s.checksums(desc);
    if (!sums) return count;
    const std::uint64_t size = *s.slicesize;
    std::unique_ptr<unsigned char[]> piece(new unsigned char[std::min<std::uint64_t>(kPiece, size)]);
    const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size));
    // Walks one slice in pieces, its bytes and then its zeros.
    auto walk = [&](std::uint64_t begin, std::uint64_t held, auto&& take) {
        for (std::uint64_t done = 0; done < size;) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(room, size - done));
            const std::uint64_t real = done < held ? std::min<std::uint64_t>(n, held - done) : 0;
            if (real > 0 && !f.readat(begin + done, piece.get(), static_cast<std::size_t>(real))) return false;
            std::memset(piece.get() + real, 0, n - static_cast<std::size_t>(real));
            take(piece.get(), n);
            done += n;
        }
        return true;
    };
    std::uint64_t bad = 0;
    for (std::uint64_t k = 0; k < count; ++k) {
        const std::uint64_t begin = k * size;
        const std::uint64_t held = std::min(size, desc.length - begin);
        if (begin + held > f.size()) {
            ++bad;
            continue;
        }
        std::uint32_t crc = 0;
        if (!walk(begin, held, [&](const unsigned char* p, std::size_t n) { crc = yenc::crc32(crc, p, n); }) ||
            crc != (*sums)[k].crc) {
            ++bad;
            continue;
        }
        digest::Md5 md5;
        if (!walk(begin, held, [&](const unsigned char* p, std::size_t n) { md5.update(p, n); }) ||
            md5.finish() != (*sums)[k].md5)
            ++bad;
    }
    return bad;
}

// Runs work(0) .. work(n-1) on up to as many threads as the machine has
// cores (at most 8), the run's own thread among them.
template <class Work>
void inparallel(std::size_t n, Work work) {
    const std::size_t cores = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::atomic<std::size_t> next{0};
    auto body = [&] {
        for (std::size_t k; (k = next++) < n;) work(k);
    };
    std::vector<std::thread> threads;
    for (std::size_t w = 1; w < std::min(n, cores); ++w) {
        std::thread t = host::start_worker(body);
        if (t.joinable()) threads.push_back(std::move(t));
    }
    body();
    for (std::thread& t : threads) t.join();
}

// One output of the run that is no PAR2 file, and what its set says.
struct Checked {
    std::size_t rec = 0;  // its record among the finished ones
    std::uint64_t size = 0;  // as the directory gives it
    Hashed h;
    Set* set = nullptr;
    const FileDesc* desc = nullptr;
    bool byname = false;    // its name is the described file's
    bool verified = false;  // its whole MD5 and length are the described file's
    std::uint64_t bad = 0;  // slices wrong
    bool yencpassed = false;  // its yEnc checks proved it before the set was read
};

// The output's yEnc checks (its parts' CRCs among its evidence) prove it.
bool yencchecked(const OutputRecord& o) {
    return evidence::find(o.evidence, Evidence::Kind::partcrc) && evidence::proves(o.evidence);
}

// The output's PAR2 item: decisive, so that the set's MD5 of the whole
// file alone decides for the output or against it.
Evidence& par2item(OutputRecord& o) {
    Evidence& e = evidence::item(o.evidence, Evidence::Kind::par2);
    e.decisive = true;
    return e;
}

std::string describedname(const FileDesc& f) { return par2::barename(f.name); }

// A described file of a usable set, its name folded as the file system
// compares names (as given and in its 8.3 form).
struct Described {
    Set* set = nullptr;
    const FileDesc* desc = nullptr;
    std::string name, shortened;  // folded; empty when it names no file here
};

std::vector<Described> describedfiles(std::vector<Set>& sets) {
    std::vector<Described> all;
    for (Set& s : sets) {
        if (s.conflict) continue;
        for (const auto& [id, f] : s.files) {
            Described d{&s, &f, {}, {}};
            const std::string n = describedname(f);
            if (!n.empty()) {
                d.name = host::foldcase(n);
                d.shortened = host::foldcase(shortname(n).name);
            }
            all.push_back(std::move(d));
        }
    }
    return all;
}

// The file of a set an output is: the one whose whole MD5 and length it
// has, else one of its name and length, else one of its first 16 KiB and
// length, else one of its name (its length wrong).
void match(Checked& c, const std::vector<Described>& files, const std::string& name) {
    const std::string folded = host::foldcase(name);
    int best = 0;
    for (const Described& d : files) {
        const FileDesc& f = *d.desc;
        const bool byname = !d.name.empty() && (folded == d.name || folded == d.shortened);
        const bool length = f.length == c.h.size;
        const int score = length && f.md5 == c.h.whole    ? 4
                          : byname && length              ? 3
                          : length && f.md5head == c.h.head ? 2
                          : byname                        ? 1
                                                          : 0;
        if (score <= best) continue;
        best = score;
        c.set = d.set;
        c.desc = &f;
        c.byname = byname;
    }
    c.verified = best == 4;
}

// Whether another file of the set has the same first 16 KiB and length:
// then those do not tell which file an output is.
bool headshared(const Set& s, const FileDesc& f) {
    return std::any_of(s.files.begin(), s.files.end(), [&](const auto& e) {
        return e.first != f.id && e.second.md5head == f.md5head && e.second.length == f.length;
    });
}

std::string num(std::uint64_t n) { return std::to_string(n); }

// Copies a file of the directory into another directory under a new name.
bool copyfile(host::Dir& from, const std::string& name, host::Dir& to, const std::string& as) {
    auto in = from.open_binary(name);
    if (!in) return false;
    auto out = to.create(as);
    if (!out) return false;
    std::unique_ptr<unsigned char[]> piece(new unsigned char[kPiece]);
    for (std::uint64_t at = 0; at < in->size();) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, in->size() - at));
        if (!in->readat(at, piece.get(), n) || !out->write(piece.get(), n)) return false;
        at += n;
    }
    return out->close();
}

// One recoverable file of a set, as the repair sees it.
struct Member {
    const FileDesc* desc = nullptr;
    Checked* output = nullptr;  // the run's output that is this file
    std::string present;        // the name of a file of the directory that holds it ("" when none)
    std::uint64_t bad = 0;      // its slices wrong (all when it is missing)
};

class Par2Check {
public:
    explicit Par2Check(Decoding& d) : d_(d), v_(d.voice) {}

    void run();

private:
    OutputRecord& rec(const Checked& c) { return d_.out.finished[c.rec]; }
    void verdicts();
    void renames();
    void repairs();
    void repairset(Set& s);
    bool repairin(Set& s, std::vector<Member>& members, const std::string& program);

    Decoding& d_;
    Voice& v_;
    par2::Collection sets_;
    std::vector<Checked> outputs_;
    std::vector<std::size_t> renamed_;  // records that took another name
};

void Par2Check::run() {
    // The outputs of the run that stand as they were written, and which of
    // them are PAR2 files.
    // (told by the first bytes written to them: no output is opened for
    // this unless some PAR2 file is found).
    std::vector<std::string> par2files;
    std::vector<std::size_t> others;
    for (std::size_t k = 0; k < d_.out.finished.size(); ++k) {
        const OutputRecord& o = d_.out.finished[k];
        if (!o.created || o.failed || !o.how || *o.how == OutputEnd::stopped) continue;
        const bool lead = o.lead.size() == par2::kMagic.size() &&
                          par2::ispar2({reinterpret_cast<const unsigned char*>(o.lead.data()), o.lead.size()});
        auto f = lead ? d_.dir.open_binary(o.name) : nullptr;
        if (f && ispar2file(*f))
            par2files.push_back(o.name);
        else
            others.push_back(k);
    }
    if (others.empty()) return;
    auto known = [&](const std::string& name) {
        return std::any_of(par2files.begin(), par2files.end(),
                           [&](const std::string& n) { return host::foldcase(n) == host::foldcase(name); });
    };
    // The inputs that began as PAR2 files do.
    for (const InputRecord& in : d_.out.read)
        if (in.par2 && !known(in.article.file)) par2files.push_back(in.article.file);
    // Those of the directory that are named as PAR2 files are (the end of
    // a name is lower-cased where it stands: no copy of every name).
    auto endsas = [](std::string_view name, std::string_view end) {
        if (name.size() <= end.size()) return false;
        const std::string_view tail = name.substr(name.size() - end.size());
        for (std::size_t k = 0; k < end.size(); ++k)
            if (host::lower(tail[k]) != end[k]) return false;
        return true;
    };
    for (const host::DirEntry& e : d_.dir.list()) {
        if (!e.regular) continue;
        const bool named = endsas(e.name, ".par2") || endsas(e.name, ".par");
        if (!named || known(e.name)) continue;
        auto f = d_.dir.open_binary(e.name);
        if (f && ispar2file(*f)) par2files.push_back(e.name);
    }
    if (par2files.empty()) return;
    for (std::size_t k : others) {
        const OutputRecord& o = d_.out.finished[k];
        const auto stamp = d_.dir.stamp(o.name);
        if (!stamp) continue;
        Checked c;
        c.rec = k;
        c.size = stamp->size;
        c.yencpassed = yencchecked(o);
        outputs_.push_back(std::move(c));
    }
    if (outputs_.empty()) return;
    for (const std::string& n : par2files) {
        auto f = d_.dir.open_binary(n);
        if (!f) continue;
        FileSource src(*f);
        const par2::FileRead r = sets_.read(src, n);
        if (r.damaged > 0)
            say(v_, fmt(r.damaged == 1 ? "PAR2 File Damaged, %i Stretch Passed Over => %s\n"
                                       : "PAR2 File Damaged, %i Stretches Passed Over => %s\n",
                        {num(static_cast<std::uint64_t>(r.damaged)), n}));
    }
    for (const Set& s : sets_.sets)
        if (s.conflict) say(v_, fmt("PAR2 Set Contradicts Itself, Not Used => %s\n", {s.sources.front()}));
    if (sets_.sets.empty()) return;
    // Each output read once (in parallel with the others), matched, and the
    // slices of one that is not right counted.
    // Only an output that some described file could be (by its length or
    // its name) is read.
    const std::vector<Described> described = describedfiles(sets_.sets);
    std::unordered_set<std::uint64_t> lengths;
    std::unordered_set<std::string> names;
    for (const Described& d : described) {
        lengths.insert(d.desc->length);
        if (d.name.empty()) continue;
        names.insert(d.name);
        names.insert(d.shortened);
    }
    std::vector<Checked*> candidates;
    for (Checked& c : outputs_)
        if (lengths.count(c.size) || names.count(host::foldcase(rec(c).name))) candidates.push_back(&c);
    // A batch of outputs is open at a time (the run opens them, the threads
    // read them), so that many outputs do not take many descriptors.
    constexpr std::size_t kBatch = 64;
    for (std::size_t from = 0; from < candidates.size(); from += kBatch) {
        const std::size_t n = std::min(kBatch, candidates.size() - from);
        std::vector<std::unique_ptr<host::ReadAt>> files(n);
        for (std::size_t k = 0; k < n; ++k) files[k] = d_.dir.open_binary(rec(*candidates[from + k]).name);
        inparallel(n, [&](std::size_t k) {
            if (files[k]) candidates[from + k]->h = hashfile(*files[k]);
        });
        for (std::size_t k = 0; k < n; ++k)
            if (candidates[from + k]->h.ok) match(*candidates[from + k], described, rec(*candidates[from + k]).name);
        inparallel(n, [&](std::size_t k) {
            Checked& c = *candidates[from + k];
            if (files[k] && c.desc && !c.verified) c.bad = badslices(*files[k], *c.set, *c.desc);
        });
    }
    verdicts();
    renames();
    repairs();
    // A record that took another name goes last: the file at that name is
    // its, whatever output of the run had the name before.
    for (std::size_t k = renamed_.size(); k-- > 0;) {
        OutputRecord moved = std::move(d_.out.finished[renamed_[k]]);
        d_.out.finished.erase(d_.out.finished.begin() + static_cast<std::ptrdiff_t>(renamed_[k]));
        d_.out.finished.push_back(std::move(moved));
    }
}

void Par2Check::verdicts() {
    for (Checked& c : outputs_) {
        if (!c.desc) continue;
        OutputRecord& o = rec(c);
        if (c.verified) {
            evidence::settle(par2item(o), true);
            say(v_, fmt("PAR2 Verified => %s\n", {o.name}));
            o.reason = "PAR2 Verified => " + o.name;
            continue;
        }
        const std::string slices = num(c.bad) + " of " + num(c.set->slicecount(c.desc->length)) + " slices";
        evidence::markwrong(par2item(o), slices + " wrong");
        o.told = true;
        if (c.yencpassed)
            say(v_, fmt("PAR2 Damaged => %s: %s, yet its yEnc Check Passed\n", {o.name, slices}));
        else
            say(v_, fmt("PAR2 Damaged => %s: %s\n", {o.name, slices}));
        o.reason = "PAR2 Damaged => " + o.name + ": " + slices + (c.yencpassed ? ", yet its yEnc Check Passed" : "");
    }
}

void Par2Check::renames() {
    for (Checked& c : outputs_) {
        if (!c.desc || c.byname || c.desc->length != c.h.size || c.desc->md5head != c.h.head ||
            headshared(*c.set, *c.desc))
            continue;
        // A set that a passed yEnc check contradicts names nothing.
        if (!c.verified && c.yencpassed) continue;
        const std::string target = describedname(*c.desc);
        if (target.empty()) continue;
        OutputRecord& o = rec(c);
        const std::string old = o.name;
        say(v_, fmt("PAR2 Names %s => %s\n", {old, target}));
        std::string now;
        const bool safe = settlename(d_, now, target);
        if (safe && host::foldcase(now) == host::foldcase(old)) continue;
        if (!safe || isownfile(d_, now) || !d_.dir.cancreate(now) || !d_.dir.rename_over(old, now)) {
            couldnot(v_, "Rename", old, FileOf::output);
            continue;
        }
        say(v_, fmt("The UUDeCoded File is %s\n", {now}));
        o.name = now;
        renamed_.push_back(c.rec);
    }
    std::sort(renamed_.begin(), renamed_.end());
}

void Par2Check::repairs() {
    for (Set& s : sets_.sets) {
        if (s.conflict) continue;
        const bool damaged = std::any_of(outputs_.begin(), outputs_.end(),
                                         [&](const Checked& c) { return c.set == &s && !c.verified; });
        if (damaged) repairset(s);
    }
}

void Par2Check::repairset(Set& s) {
    std::vector<Member> members;
    bool known = s.slicesize.has_value() && !s.recoverable.empty();
    // A name that is not a bare name of this directory would have par2
    // write elsewhere: such a set is not given to it.
    bool bare = true;
    for (const Id& id : s.recoverable) {
        auto it = s.files.find(id);
        if (it == s.files.end()) {
            known = false;
            continue;
        }
        Member m;
        m.desc = &it->second;
        if (describedname(*m.desc) != m.desc->name) bare = false;
        for (Checked& c : outputs_)
            if (c.set == &s && c.desc == m.desc && !m.output) m.output = &c;
        if (m.output) {
            m.present = rec(*m.output).name;
            m.bad = m.output->verified ? 0 : m.output->bad;
        } else {
            // A file of the set that the run did not make: the one of its
            // name in the directory, when there is one.
            const std::string n = describedname(*m.desc);
            auto f = n.empty() ? nullptr : d_.dir.open_binary(n);
            if (f) {
                const Hashed h = hashfile(*f);
                m.present = n;
                m.bad = h.ok && h.size == m.desc->length && h.whole == m.desc->md5 ? 0 : badslices(*f, s, *m.desc);
            } else {
                m.bad = s.slicecount(m.desc->length);
            }
        }
        members.push_back(std::move(m));
    }
    std::uint64_t needed = 0;
    for (const Member& m : members) needed += m.bad;
    const std::uint64_t found = s.exponents.size();
    std::vector<Checked*> damaged;
    // An output whose passed yEnc check the set contradicts is left as it
    // is: which of the two is wrong is not known.
    for (Member& m : members)
        if (m.output && m.bad > 0 && !m.output->yencpassed)
            damaged.push_back(m.output);
    if (damaged.empty()) return;
    // The same line for each damaged output, its name last.
    auto each = [&](const char* pattern, const std::string& first = {}) {
        for (Checked* c : damaged)
            say(v_, first.empty() ? fmt(pattern, {rec(*c).name}) : fmt(pattern, {first, rec(*c).name}));
    };
    if (!known) {
        each("PAR2 Repair Not Possible, the Set is Incomplete => %s\n");
        return;
    }
    if (needed > found) {
        each("PAR2 Repair Not Possible, %i Blocks Short => %s\n", num(needed - found));
        return;
    }
    const auto program = host::findprogram("par2");
    if (!program) {
        each("PAR2 Repair Needs %i Blocks, par2 can Do It (Not Found on PATH) => %s\n", num(needed));
        return;
    }
    if (!bare) {
        each("PAR2 Repair Not Tried, the Set Names Files Elsewhere => %s\n");
        return;
    }
    if (!repairin(s, members, *program)) each("PAR2 Repair Failed => %s\n");
}

// par2 works in a scratch directory of its own on copies of the set's
// files and PAR2 files under names made here, and is judged by its exit
// code; each repaired file is then verified here and copied over the
// output it repairs.
bool Par2Check::repairin(Set& s, std::vector<Member>& members, const std::string& program) {
    const auto scratch = host::makescratch();
    if (!scratch) return false;
    bool ok = true;
    {
        auto work = host::open_directory(*scratch);
        std::vector<std::string> args{"r"};
        for (std::size_t k = 0; k < s.sources.size() && ok; ++k) {
            const std::string as = "p" + num(k) + ".par2";
            ok = copyfile(d_.dir, s.sources[k], *work, as);
            args.push_back(as);
        }
        for (std::size_t k = 0; k < members.size() && ok; ++k) {
            if (members[k].present.empty()) continue;
            const std::string as = "d" + num(k);
            ok = copyfile(d_.dir, members[k].present, *work, as);
            args.push_back(as);
        }
        const auto status = ok ? host::runprogram(program, args, *scratch) : std::nullopt;
        ok = status && *status == 0;
        for (Member& m : members) {
            if (!ok || !m.output || m.bad == 0) continue;
            auto fixed = work->open_binary(describedname(*m.desc));
            const Hashed h = fixed ? hashfile(*fixed) : Hashed{};
            OutputRecord& o = rec(*m.output);
            if (!h.ok || h.size != m.desc->length || h.whole != m.desc->md5 ||
                !copyfile(*work, describedname(*m.desc), d_.dir, o.name)) {
                say(v_, fmt("PAR2 Repair Failed => %s\n", {o.name}));
                continue;
            }
            // The file stands right, but what its data gave was not whole:
            // a decisive item that never holds keeps its parts.
            Evidence& e = par2item(o);
            e.finding = Evidence::Finding::holds;
            e.words.clear();
            Evidence& r = evidence::item(o.evidence, Evidence::Kind::repaired);
            r.decisive = true;
            evidence::markunproven(r, "repaired from the recovery set");
            m.output->verified = true;
            say(v_, fmt("PAR2 Repaired => %s\n", {o.name}));
            o.reason = "PAR2 Repaired => " + o.name;
        }
        // A file of the set that the run did not make and the directory
        // does not hold is made through the naming rules, as an output.
        for (Member& m : members) {
            if (!ok || m.output || !m.present.empty()) continue;
            const std::string n = describedname(*m.desc);
            auto fixed = work->open_binary(n);
            const Hashed h = fixed ? hashfile(*fixed) : Hashed{};
            fixed.reset();
            if (!h.ok || h.size != m.desc->length || h.whole != m.desc->md5) {
                say(v_, fmt("PAR2 Repair Failed => %s\n", {n}));
                continue;
            }
            std::string as;
            const bool safe = settlename(d_, as, n);
            if (!safe || isownfile(d_, as) || !d_.dir.cancreate(as) || !copyfile(*work, n, d_.dir, as)) {
                couldnot(v_, "Create", as, FileOf::output);
                continue;
            }
            OutputRecord made;
            made.name = as;
            made.created = true;
            made.how = OutputEnd::endline;
            made.given = n;
            made.encoding = "par2";
            made.reason = "PAR2 Rebuilt => " + as;
            evidence::settle(par2item(made), true);
            d_.out.finished.push_back(std::move(made));
            say(v_, fmt("PAR2 Rebuilt => %s\n", {as}));
        }
    }
    host::removescratch(*scratch);
    return ok;
}

}  // namespace

void checkpar2(Decoding& d) {
    Par2Check check(d);
    check.run();
}

}  // namespace zorv
