#include "report/report.hpp"

#include <algorithm>
#include <optional>
#include <cstdint>
#include <span>
#include <unordered_map>

#include "ordering/ordering.hpp"

namespace zorv {

namespace {

constexpr const char* kNotFound = "To be Deleted File not Found! Re-Run It to have an Updated OK File List!\n";

// The names as the OK list file holds them: every name followed by a line
// feed.
std::string namelistof(const std::vector<std::string>& names) {
    std::size_t size = 0;
    for (const std::string& n : names) size += n.size() + 1;
    std::string list;
    list.reserve(size + 1);
    for (const std::string& n : names) {
        list.append(n);
        list.push_back('\n');
    }
    return list;
}

// What acting on the files of the run takes.
struct Acting {
    Voice& v;
    host::Dir& dir;
};

// What became of the parts, when the caller keeps it.
struct Fates {
    std::vector<PartFate>* list = nullptr;
    void put(const std::string& file, PartFate::Is is, std::string why = {}) const {
        if (list) list->push_back({file, is, std::move(why)});
    }
};

// The text of a console line without its line end.
std::string lineof(const Message& m) {
    std::string t = m.text();
    while (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
}

// Deletes one listed part; says so when it is not there or stays.
void deletepart(Acting a, const std::string& name, const Fates& fates) {
    // Only bare names of regular files of this directory are deleted.
    switch (a.dir.remove_regular(name)) {
    case host::Removal::done:
        fates.put(name, PartFate::Is::deleted);
        break;
    case host::Removal::missing:
        tell(a.v, kNotFound);
        fates.put(name, PartFate::Is::kept, lineof(kNotFound));
        break;
    case host::Removal::failed:
        couldnot(a.v, "Delete", name, FileOf::run);
        fates.put(name, PartFate::Is::kept, "Could not Delete " + name + "!");
        break;
    }
}

// Removes a file of the run's own; one that stays is reported.
void removeown(Acting a, const char* name) {
    if (a.dir.remove(name) == host::Removal::failed) couldnot(a.v, "Delete", name, FileOf::run);
}

// The list is given up: its scratch file goes, and the emptied
// "zorv_ok.log" of this run with it; nothing is deleted.
void droplist(Acting a, RunFiles& files) {
    files.scratchlist.reset();
    removeown(a, kOkScratch);
    if (files.okemptied) removeown(a, kOkName);
    files.okemptied = false;
}

// The list takes its name: its names are written to the scratch file, the
// decoded data and the list are flushed to stable storage, and the scratch
// file is renamed over "zorv_ok.log" in one step.  Nothing is deleted
// before this has succeeded; when it fails the list goes.
bool publish(Acting a, RunFiles& files, const std::vector<std::string>& parts) {
    const bool written = files.scratchlist->write(namelistof(parts)) && files.scratchlist->close();
    files.scratchlist.reset();
    if (!written) {
        couldnot(a.v, "Write", kOkName, FileOf::run);
        droplist(a, files);
        return false;
    }
    if (!a.dir.sync() || !a.dir.rename_over(kOkScratch, kOkName)) {
        couldnot(a.v, "Create", kOkName, FileOf::run);
        files.okemptied = false;  // what stands at the name is not this run's
        droplist(a, files);
        return false;
    }
    return true;
}

// A part that stands in the directory but is not the file that was read
// (`changed`) stays, and is named.  One that is not there at all is left
// to the deletion, which says so.
template <class Changed>
void deleteparts(Acting a, const std::vector<std::string>& parts, Changed changed, const Fates& fates = {}) {
    for (const std::string& n : parts) {
        if (changed(n)) {
            const Message line = fmt("Kept, Changed Since Read => %s\n", {n});
            say(a.v, line);
            fates.put(n, PartFate::Is::kept, lineof(line));
        } else {
            deletepart(a, n, fates);
        }
    }
    removeown(a, kOkName);
}

// The stamps of the input files as they were read.
using Stamps = std::unordered_map<std::string, std::optional<host::FileStamp>>;

// Whether a part stands in the directory as another file than the one the
// run read, or with another size or modification time.
bool changedsinceread(Acting a, const Stamps& read, const std::string& name) {
    const auto now = a.dir.stamp(name);
    if (!now) return false;
    auto it = read.find(name);
    return it == read.end() || !it->second || !it->second->same(*now);
}

}  // namespace

void openlogfile(Voice& v, host::Dir& dir) {
    v.logfp = dir.create(kLogName, host::FileKind::text);
    if (!v.logfp) {
        couldnot(v, "Create", kLogName, FileOf::run);
        return;
    }
    note(v, "LOG File for UUDeCoded File(s):\n\n");
}

void closelogfile(Voice& v) {
    note(v, "\n----- End of Report -----\n");
    if (v.logfp) {
        bool ok = v.logfp->close();
        v.logfp.reset();
        if (!ok) couldnot(v, "Write", kLogName, FileOf::run);
    }
}

bool openoklist(Voice& v, host::Dir& dir, RunFiles& files) {
    // A list left by a run that was cut short is stale: it goes.
    if (dir.remove_regular(kOkScratch) == host::Removal::failed) couldnot(v, "Delete", kOkScratch, FileOf::run);
    files.scratchlist = dir.create(kOkScratch, host::FileKind::text);
    if (!files.scratchlist) {
        couldnot(v, "Create", kOkName, FileOf::run);
        return false;
    }
    // "zorv_ok.log" is emptied, so that no list of an earlier run is left
    // for a later "/r" while this one works.
    auto emptied = dir.create(kOkName, host::FileKind::text);
    bool ok = emptied && emptied->close();
    emptied.reset();
    if (!ok) {
        // One that cannot be emptied (read-only) is replaced the way the
        // list takes its name at the end: the empty scratch list is renamed
        // over it, and a new scratch list opened.
        ok = files.scratchlist->close() && dir.rename_over(kOkScratch, kOkName);
        files.scratchlist.reset();
        if (ok) files.scratchlist = dir.create(kOkScratch, host::FileKind::text);
        if (!ok || !files.scratchlist) {
            files.scratchlist.reset();
            dir.remove(kOkScratch);
            couldnot(v, "Create", kOkName, FileOf::run);
            return false;
        }
    }
    files.okemptied = true;
    files.oklost = false;
    return true;
}

std::string recordflaw(const OutputRecord& o) {
    if (o.failed) return "it could not be written";
    if (!o.how || *o.how == OutputEnd::stopped) return "the run was stopped";
    // What its bytes prove is in its evidence, whatever decoded it: the
    // first item that does not hold says why.
    if (o.evidence.empty()) return "nothing proves it";
    // A check that decides alone (a recovery set's) leaves the others out.
    const bool only = evidence::decided(o.evidence);
    for (const Evidence& e : o.evidence) {
        if ((only && !e.decisive) || e.holds()) continue;
        if (e.kind == Evidence::Kind::stream && e.wrong()) return "damaged data (" + e.words + ")";
        if (!e.words.empty()) return e.words;
        switch (e.kind) {
        case Evidence::Kind::stream: return "its data did not complete";
        case Evidence::Kind::partcrc: return "a part's CRC not checked";
        case Evidence::Kind::wholecrc: return "the file's CRC not checked";
        case Evidence::Kind::size: return "its size not reached";
        case Evidence::Kind::digest: return "its digest not checked";
        case Evidence::Kind::par2: return "its recovery set does not prove it";
        case Evidence::Kind::repaired: return "repaired from its recovery set";
        }
    }
    return {};
}

bool decodedcompletely(const OutputRecord& o) { return recordflaw(o).empty(); }

namespace {

// The articles that the plan and the records name, each a small number:
// one per file and place in it (the identity that an article's label
// spells), so that the verdict looks each article up once per record that
// names it and builds a label only for the words of a reason.  The table is
// open addressing over the articles' numbers, made for at most `most`
// articles (half full at most): no allocation for each.
class ArticleIds {
public:
    explicit ArticleIds(std::size_t most) {
        std::size_t n = 16;
        while (n < 2 * most) n *= 2;
        slots_.assign(n, kFree);
        first_.reserve(most);
    }
    // The article's number, given when it is new.  The records and the
    // plan mostly name the articles in the same order: the one after the
    // article named last is tried before the table.
    std::uint32_t of(const Article& a) {
        if (next_ < first_.size() && same(*first_[next_], a)) return next_++;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash(a) & mask;; at = (at + 1) & mask) {
            std::uint32_t& slot = slots_[at];
            if (slot == kFree) {
                slot = static_cast<std::uint32_t>(first_.size());
                first_.push_back(&a);
            } else if (!same(*first_[slot], a)) {
                continue;
            }
            next_ = slot + 1;
            return slot;
        }
    }
    std::size_t size() const { return first_.size(); }
    // How the report names article `id`.
    std::string label(std::uint32_t id) const { return first_[id]->label(); }

private:
    static constexpr std::uint32_t kFree = ~std::uint32_t{0};
    static bool same(const Article& x, const Article& y) { return x.number == y.number && x.file == y.file; }
    static std::size_t hash(const Article& a) {
        std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a over the name, then the place
        for (const char c : a.file) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        h = (h ^ static_cast<std::uint32_t>(a.number)) * 0x100000001b3ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
    std::vector<std::uint32_t> slots_;   // an article's number, or kFree
    std::vector<const Article*> first_;  // the first record of each, which names it
    std::uint32_t next_ = 0;             // the number after the one given last
};

}  // namespace

PartsVerdict decideparts(const Plan& plan, const std::vector<OutputRecord>& outputs,
                         const std::vector<InputRecord>& read) {
    PartsVerdict verdict;
    // The names outputs were written to, as the file system tells names
    // apart, and the last output of each.
    std::unordered_map<std::string, std::size_t> last;
    std::vector<std::string> folded(outputs.size());
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        folded[k] = host::foldcase(outputs[k].name);
        last[folded[k]] = k;
        if (outputs[k].failed) verdict.failed.push_back(outputs[k].name);
    }
    // Every article named, by its number: those read, those the outputs
    // read, the parts of the complete runs and the suspects.
    std::size_t named = read.size() + plan.complete.size() + plan.suspects.size();
    for (const OutputRecord& o : outputs) named += o.inputs.size();
    ArticleIds ids(named);
    std::vector<std::uint32_t> readid, inputid, completeid, suspectid;
    readid.reserve(read.size());
    for (const InputRecord& r : read) readid.push_back(ids.of(r.article));
    for (const OutputRecord& o : outputs)
        for (const OutputRecord::Input& in : o.inputs) inputid.push_back(ids.of(in.article));
    completeid.reserve(plan.complete.size());
    for (const PlannedPart& p : plan.complete) completeid.push_back(ids.of(p.article));
    suspectid.reserve(plan.suspects.size());
    for (const PlannedPart& p : plan.suspects) suspectid.push_back(ids.of(p.article));
    const std::size_t n = ids.size();

    // The articles read, and what of their data went nowhere ("" when
    // nothing did): data lines no output took, a begin line no output read.
    std::vector<char> isread(n, 0);
    std::vector<std::string> dirty(n);
    for (std::size_t k = 0; k < read.size(); ++k) {
        const InputRecord& r = read[k];
        const std::uint32_t id = readid[k];
        isread[id] = 1;
        if (!dirty[id].empty()) continue;
        if (r.straylines > 0)
            dirty[id] = "stray data lines in " + ids.label(id);
        else if (r.unreadbegins > 0)
            dirty[id] = "a begin line that no output read in " + ids.label(id);
    }
    // The articles some output read.
    std::vector<char> readby(n, 0);
    for (const std::uint32_t id : inputid) readby[id] = 1;

    // The complete runs, and what keeps each from being read whole (""
    // when nothing does).
    const std::span<const PlannedPart> complete = plan.complete;
    std::vector<std::span<const PlannedPart>> runs;
    std::vector<std::size_t> runstart;  // where each run begins among the complete parts
    std::size_t covered = 0;
    for (std::size_t size : plan.runsizes) {
        size = std::min(size, complete.size() - covered);
        runs.push_back(complete.subspan(covered, size));
        runstart.push_back(covered);
        covered += size;
    }
    constexpr std::size_t kNoRun = ~std::size_t{0};
    std::vector<std::size_t> runof(n, kNoRun);
    std::vector<std::string> runflaw(runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::span<const PlannedPart> parts = runs[r];
        const std::string subject = parts.empty() ? std::string() : partless(parts.front().subject);
        for (std::size_t j = 0; j < parts.size(); ++j) {
            const PlannedPart& p = parts[j];
            const std::uint32_t id = completeid[runstart[r] + j];
            if (runof[id] == kNoRun) runof[id] = r;
            std::string& why = runflaw[r];
            if (!why.empty()) continue;
            if (!isread[id])
                why = "a part of its posting could not be opened: " + ids.label(id);
            else if (!dirty[id].empty())
                why = dirty[id];
            else if (partless(p.subject) != subject)
                why = "parts of differing subjects joined";
            // A part read while no output was open, and that started none,
            // had its data (if any) go nowhere: the chain of the posting
            // broke before it (an end line too early, a begin line lost).
            // Only a part 0, the posting's description, stands apart.
            else if (p.part != 0 && !readby[id])
                why = "a part of its posting went into no output: " + ids.label(id);
        }
    }
    // The suspects that carry a part number: parts of postings whose parts
    // are not all here (or not in their order).
    std::vector<char> broken(n, 0);
    for (std::size_t k = 0; k < plan.suspects.size(); ++k)
        if (plan.suspects[k].part != 0) broken[suspectid[k]] = 1;

    // Whether each output is proven whole, and why not.
    std::vector<std::string> flaw(outputs.size());
    for (std::size_t k = 0, at = 0; k < outputs.size(); at += outputs[k].inputs.size(), ++k) {
        const OutputRecord& o = outputs[k];
        std::string why = recordflaw(o);
        // An output whose evidence checks its bytes (a CRC, a size, a
        // digest) is proven by them, wherever they came from; one that has
        // only the shape of its stream only by where its parts stand.
        const bool selfproven = std::any_of(o.evidence.begin(), o.evidence.end(),
                                            [](const Evidence& e) { return e.kind != Evidence::Kind::stream; });
        for (std::size_t i = 0; why.empty() && !selfproven && i < o.inputs.size(); ++i) {
            const std::uint32_t f = inputid[at + i];
            if (!dirty[f].empty())
                why = dirty[f];
            else if (broken[f])
                why = "a part of an incomplete posting: " + ids.label(f);
            else if (runof[f] != kNoRun && !runflaw[runof[f]].empty())
                why = runflaw[runof[f]];
        }
        // A file that a recovery set's blocks put right stands proven (its
        // set's item holds), but proves none of the data it was decoded from.
        const bool repaired = evidence::find(o.evidence, Evidence::Kind::repaired) != nullptr;
        if (!why.empty() && o.created && !o.failed && !repaired) verdict.unproven.push_back({k, why});
        flaw[k] = std::move(why);
    }

    // An output proves what it read when it is proven whole and no later
    // output of the run took its name (its file is not what it wrote any
    // more).  For every article an output read: whether each output that
    // read it proves it, and whether each output that took data lines from
    // it does (-1: none read it, or took data lines from it).
    std::vector<signed char> proven(n, -1), fedproven(n, -1);
    auto both = [](signed char& m, bool yes) { m = m != 0 && yes ? 1 : 0; };
    for (std::size_t k = 0, at = 0; k < outputs.size(); at += outputs[k].inputs.size(), ++k) {
        const OutputRecord& o = outputs[k];
        const bool proves = flaw[k].empty() && last[folded[k]] == k;
        for (std::size_t i = 0; i < o.inputs.size(); ++i) {
            const OutputRecord::Input& in = o.inputs[i];
            const std::uint32_t id = inputid[at + i];
            // An input whose data the output left unused is kept alone.
            both(proven[id], proves && !in.unused);
            // A failed output keeps every part of its runs, whatever it took.
            if (in.datalines > 0 || o.failed) both(fedproven[id], proves);
        }
    }

    // A run's parts go together or stay together.
    verdict.remove.reserve(plan.complete.size());
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::span<const PlannedPart> parts = runs[r];
        bool whole = !parts.empty() && runflaw[r].empty();
        for (std::size_t j = 0; whole && j < parts.size(); ++j)
            if (fedproven[completeid[runstart[r] + j]] == 0) whole = false;
        for (std::size_t j = 0; j < parts.size(); ++j) {
            const PlannedPart& p = parts[j];
            if (!p.article.whole()) continue;
            if (whole && proven[completeid[runstart[r] + j]] == 1 && !last.count(host::foldcase(p.article.file)))
                verdict.remove.push_back(p.article.file);
            else
                verdict.keep.push_back(p.article.file);
        }
    }
    // Parts that no run size covers form no run: they stay.
    for (const PlannedPart& p : complete.subspan(covered))
        if (p.article.whole()) verdict.keep.push_back(p.article.file);
    auto several = [&](const PlannedPart& p) {
        if (p.article.whole()) return;
        if (!verdict.several.empty() && verdict.several.back() == p.article.file) return;
        if (std::find(verdict.several.begin(), verdict.several.end(), p.article.file) == verdict.several.end())
            verdict.several.push_back(p.article.file);
    };
    for (const PlannedPart& p : plan.complete) several(p);
    for (const PlannedPart& p : plan.suspects) several(p);
    return verdict;
}

void removelater(Voice& v, host::Dir& dir) {
    auto list = dir.open_text(kOkName);
    if (!list) {
        tell(v, "Could not Find or Open ZORV_OK.LOG File!\n");
        return;
    }
    // The list is a plain text file that anyone could have edited: each
    // name stands for a regular file of this directory, or for nothing.
    std::vector<std::string> parts;
    std::string name;
    for (int c = list->getc(); c >= 0; c = list->getc()) {
        if (c != '\n') {
            name.push_back(static_cast<char>(c));
            continue;
        }
        parts.push_back(name);
        name.clear();
    }
    // Characters after the last line feed are dropped.
    list.reset();
    // The run that wrote the list read each part before it wrote it, so a
    // part whose entry changed after that is not the file it read.
    const auto written = dir.stamp(kOkName);
    deleteparts({v, dir}, parts, [&](const std::string& n) {
        const auto now = dir.stamp(n);
        return now && (!written || now->changed > written->modified);
    });
}

void cleanup(const CleanupInput& in) {
    const Acting a{in.voice, in.dir};
    RunFiles& files = in.files;
    const Fates fates{in.fates};
    std::optional<PartsVerdict> decided;
    if (!in.verdict) decided = decideparts(in.plan, in.outputs, in.read);
    const PartsVerdict& verdict = in.verdict ? *in.verdict : *decided;
    // Every part the verdict names that the steps below do not settle
    // otherwise stays, for the reason given.
    auto keepall = [&](const std::vector<std::string>& parts, const std::string& why) {
        for (const std::string& n : parts) fates.put(n, PartFate::Is::kept, why);
    };
    // A list lost on the way (said when it was lost) or empty: what this
    // run made of it goes.
    if (files.oklost || (verdict.remove.empty() && verdict.keep.empty() && verdict.several.empty())) {
        keepall(verdict.remove, "no OK list");
        keepall(verdict.keep, "no OK list");
        keepall(verdict.several, "no OK list");
        droplist(a, files);
        return;
    }
    // An output that was not written keeps the parts of its runs; the
    // others are judged on their own.
    for (const std::string& n : verdict.failed) tell(a.v, fmt("Parts Kept: Some Output Failed! => %s\n", {n}));
    // Only parts whose every output was decoded completely may go.
    if (!verdict.keep.empty() || !verdict.several.empty()) {
        Message text("\n");
        for (const std::string& n : verdict.several) {
            const Message line = fmt("Kept, mbox or Archive File => %s\n", {n});
            text += line;
            fates.put(n, PartFate::Is::kept, lineof(line));
        }
        for (const std::string& n : verdict.keep) {
            const Message line = fmt("Kept, Not Fully DeCoded => %s\n", {n});
            text += line;
            fates.put(n, PartFate::Is::kept, lineof(line));
        }
        tell(a.v, text);
    }
    if (verdict.remove.empty()) {
        droplist(a, files);
        return;
    }
    char answer = 'y';
    if (!in.setdelete) {
        tell(a.v, "\nDelete Suspected Successful UUDeCoded Parts (Y/N) or Do it Later (L) ?\n");
        tell(a.v, "Y - delete now, N - won't create list, L - create list\n");
        answer = keyprompt(a.v, "ynl", 'l');
    }
    if (answer == 'n') {
        keepall(verdict.remove, "answer N");
        droplist(a, files);
        return;
    }
    // Only the files that were read are listed: a part changed since (while
    // the run waited at a question, say) stays, and is named.
    Stamps stamps;
    for (const InputRecord& r : in.read) stamps[r.article.file] = r.stamp;
    auto changed = [&](const std::string& n) { return changedsinceread(a, stamps, n); };
    std::vector<std::string> parts;
    parts.reserve(verdict.remove.size());
    for (const std::string& n : verdict.remove) {
        if (changed(n)) {
            const Message line = fmt("Kept, Changed Since Read => %s\n", {n});
            say(a.v, line);
            fates.put(n, PartFate::Is::kept, lineof(line));
        } else {
            parts.push_back(n);
        }
    }
    if (parts.empty()) {
        droplist(a, files);
        return;
    }
    if (!publish(a, files, parts)) {
        keepall(parts, "the OK list could not be made");
        return;
    }
    if (answer == 'l') {
        for (const std::string& n : parts) fates.put(n, PartFate::Is::listed);
        tell(a.v, "Type In => zorv /r <= to Remove those Files Later as U Wanted!\n");
        return;
    }
    deleteparts(a, parts, changed, fates);
}

void stopoklist(Voice& v, host::Dir& dir, RunFiles& files) { droplist({v, dir}, files); }

}  // namespace zorv
