#include "report/report.hpp"

#include <unordered_map>
#include <unordered_set>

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

// Deletes one listed part; says so when it is not there or stays.
void deletepart(Acting a, const std::string& name) {
    // Only bare names of regular files of this directory are deleted.
    switch (a.dir.remove_regular(name)) {
    case host::Removal::done:
        break;
    case host::Removal::missing:
        tell(a.v, kNotFound);
        break;
    case host::Removal::failed:
        couldnot(a.v, "Delete", name, FileOf::run);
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

void deleteparts(Acting a, const std::vector<std::string>& parts) {
    for (const std::string& n : parts) deletepart(a, n);
    removeown(a, kOkName);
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

bool decodedcompletely(const OutputRecord& o) {
    // A yEnc output proves itself: every byte from a part whose length and
    // CRC are right, its size, and its whole CRC when given.
    if (o.yenc) return !o.failed && o.yenc->verified && o.how && *o.how != OutputEnd::stopped;
    if (o.failed || o.how != OutputEnd::endline || !o.damage.empty()) return false;
    for (std::size_t k = 1; k < o.inputs.size(); ++k)
        if (o.inputs[k].datalines == 0 && static_cast<int>(k) != o.endinput) return false;
    return true;
}

PartsVerdict decideparts(const Plan& plan, const std::vector<OutputRecord>& outputs) {
    PartsVerdict verdict;
    // For every input file an output read: whether each output that read
    // it was decoded completely.  The names outputs were written to, as
    // the file system tells names apart.
    std::unordered_map<std::string, bool> whole;
    std::unordered_set<std::string> written;
    for (const OutputRecord& o : outputs) {
        verdict.outputfailed = verdict.outputfailed || o.failed;
        const bool complete = decodedcompletely(o);
        written.insert(host::foldcase(o.name));
        for (const OutputRecord::Input& in : o.inputs) {
            auto [it, fresh] = whole.emplace(in.filename, complete);
            if (!fresh) it->second = it->second && complete;
        }
    }
    verdict.remove.reserve(plan.complete.size());
    for (const PlannedPart& p : plan.complete) {
        const std::string& n = p.filename;
        auto it = whole.find(n);
        if (!verdict.outputfailed && it != whole.end() && it->second && !written.count(host::foldcase(n)))
            verdict.remove.push_back(n);
        else
            verdict.keep.push_back(n);
    }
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
    deleteparts({v, dir}, parts);
}

void cleanup(const CleanupInput& in) {
    const Acting a{in.voice, in.dir};
    RunFiles& files = in.files;
    const PartsVerdict verdict = decideparts(in.plan, in.outputs);
    // A list lost on the way (said when it was lost) or empty: what this
    // run made of it goes.
    if (files.oklost || (verdict.remove.empty() && verdict.keep.empty())) {
        droplist(a, files);
        return;
    }
    if (verdict.outputfailed) {
        // Some output was not written: no part is deleted, now or by a later
        // "/r".
        tell(a.v, "Parts Kept: Some Output Failed!\n");
        droplist(a, files);
        return;
    }
    // Only parts whose every output was decoded completely may go.
    if (!verdict.keep.empty()) {
        Message text("\n");
        for (const std::string& n : verdict.keep) text += fmt("Kept, Not Fully DeCoded => %s\n", {n});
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
        droplist(a, files);
        return;
    }
    if (!publish(a, files, verdict.remove)) return;
    if (answer == 'l') {
        tell(a.v, "Type In => zorv /r <= to Remove those Files Later as U Wanted!\n");
        return;
    }
    deleteparts(a, verdict.remove);
}

void stopoklist(Voice& v, host::Dir& dir, RunFiles& files) { droplist({v, dir}, files); }

}  // namespace zorv
