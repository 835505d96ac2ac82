#include "report/report.hpp"

#include <unordered_map>
#include <unordered_set>

#include "fileset/fileset.hpp"
#include "report/messages.hpp"

namespace zorv {

namespace {

constexpr const char* kNotFound = "To be Deleted File not Found! Re-Run It to have an Updated OK File List!\n";

// Deletes one listed part; says so when it is not there or stays.
void deletepart(Run& r, const std::string& name) {
    // Only bare names of regular files of this directory are deleted.
    switch (r.dir.remove_regular(name)) {
    case host::Removal::done:
        break;
    case host::Removal::missing:
        tell(r, kNotFound);
        break;
    case host::Removal::failed:
        couldnot(r, "Delete", name, FileOf::run);
        break;
    }
}

// Removes a file of the run's own; one that stays is reported.
void removeown(Run& r, const char* name) {
    if (r.dir.remove(name) == host::Removal::failed) couldnot(r, "Delete", name, FileOf::run);
}

// The list is given up: its scratch file goes, and the emptied
// "zorv_ok.log" of this run with it; nothing is deleted.
void droplist(Run& r) {
    r.files.deletefp.reset();
    removeown(r, kOkScratch);
    if (r.files.okemptied) removeown(r, kOkName);
    r.files.okemptied = false;
}

// The list takes its name: its names are written to the scratch file, the
// decoded data and the list are flushed to stable storage, and the scratch
// file is renamed over "zorv_ok.log" in one step.  Nothing is deleted
// before this has succeeded; when it fails the list goes.
bool publish(Run& r, const std::vector<std::string>& parts) {
    const bool written = r.files.deletefp->write(namelistof(parts)) && r.files.deletefp->close();
    r.files.deletefp.reset();
    if (!written) {
        couldnot(r, "Write", kOkName, FileOf::run);
        droplist(r);
        return false;
    }
    if (!r.dir.sync() || !r.dir.rename_over(kOkScratch, kOkName)) {
        couldnot(r, "Create", kOkName, FileOf::run);
        r.files.okemptied = false;  // what stands at the name is not this run's
        droplist(r);
        return false;
    }
    return true;
}

void deleteparts(Run& r, const std::vector<std::string>& parts) {
    for (const std::string& n : parts) deletepart(r, n);
    removeown(r, kOkName);
}

}  // namespace

void openlogfile(Run& r) {
    r.files.logfp = r.dir.create(kLogName, host::FileKind::text);
    if (!r.files.logfp) {
        couldnot(r, "Create", kLogName, FileOf::run);
        return;
    }
    note(r, "LOG File for UUDeCoded File(s):\n\n");
}

void closelogfile(Run& r) {
    note(r, "\n----- End of Report -----\n");
    if (r.files.logfp) {
        bool ok = r.files.logfp->close();
        r.files.logfp.reset();
        if (!ok) couldnot(r, "Write", kLogName, FileOf::run);
    }
}

void openoklist(Run& r) {
    // A list left by a run that was cut short is stale: it goes.
    if (r.dir.remove_regular(kOkScratch) == host::Removal::failed) couldnot(r, "Delete", kOkScratch, FileOf::run);
    // "zorv_ok.log" is emptied, so that no list of an earlier run is left
    // for a later "/r" while this one works.
    auto emptied = r.dir.create(kOkName, host::FileKind::text);
    r.files.okemptied = emptied != nullptr;
    const bool ok = emptied && emptied->close();
    emptied.reset();
    r.files.deletefp = r.dir.create(kOkScratch, host::FileKind::text);
    r.files.oklost = !r.files.deletefp;
    if (!ok || r.files.oklost) couldnot(r, "Create", kOkName, FileOf::run);
}

void okwrite(Run& r, std::string_view name) { r.files.oklist.emplace_back(name); }

bool decodedcompletely(const OutputRecord& o) {
    if (o.failed || o.how != OutputEnd::endline) return false;
    for (std::size_t k = 1; k < o.inputs.size(); ++k)
        if (o.inputs[k].datalines == 0 && static_cast<int>(k) != o.endinput) return false;
    return true;
}

std::vector<std::string> provenparts(const std::vector<std::string>& listed, const std::vector<OutputRecord>& outputs,
                                     std::vector<std::string>* kept) {
    // For every input file an output read: whether each output that read
    // it was decoded completely.  The names outputs were written to.
    std::unordered_map<std::string, bool> whole;
    std::unordered_set<std::string> written;
    for (const OutputRecord& o : outputs) {
        const bool complete = decodedcompletely(o);
        written.insert(host::lowered(o.name));
        for (const OutputRecord::Input& in : o.inputs) {
            auto [it, fresh] = whole.emplace(in.filename, complete);
            if (!fresh) it->second = it->second && complete;
        }
    }
    std::vector<std::string> proven;
    for (const std::string& n : listed) {
        auto it = whole.find(n);
        if (it != whole.end() && it->second && !written.count(host::lowered(n)))
            proven.push_back(n);
        else if (kept)
            kept->push_back(n);
    }
    return proven;
}

void removelater(Run& r) {
    auto list = r.dir.open_text(kOkName);
    if (!list) {
        tell(r, "Could not Find or Open ZORV_OK.LOG File!\n");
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
    deleteparts(r, parts);
}

void cleanup(Run& r) {
    // A list lost on the way (said when it was lost) or empty: what this
    // run made of it goes.
    if (r.files.oklost || r.files.oklist.empty()) {
        droplist(r);
        return;
    }
    if (r.out.outputfailed) {
        // Some output was not written: no part is deleted, now or by a later
        // "/r".
        tell(r, "Parts Kept: Some Output Failed!\n");
        droplist(r);
        return;
    }
    // Only parts whose every output was decoded completely may go.
    std::vector<std::string> kept;
    const std::vector<std::string> parts = provenparts(r.files.oklist, r.out.finished, &kept);
    if (!kept.empty()) {
        Message text("\n");
        for (const std::string& n : kept) text += fmt("Kept, Not Fully DeCoded => %s\n", {n});
        tell(r, text);
    }
    if (parts.empty()) {
        droplist(r);
        return;
    }
    char answer = 'y';
    if (!r.opt.setdelete) {
        tell(r, "\nDelete Suspected Successful UUDeCoded Parts (Y/N) or Do it Later (L) ?\n");
        tell(r, "Y - delete now, N - won't create list, L - create list\n");
        answer = keyprompt(r, "ynl", 'l');
    }
    if (answer == 'n') {
        droplist(r);
        return;
    }
    if (!publish(r, parts)) return;
    if (answer == 'l') {
        tell(r, "Type In => zorv /r <= to Remove those Files Later as U Wanted!\n");
        return;
    }
    deleteparts(r, parts);
}

void stopoklist(Run& r) { droplist(r); }

}  // namespace zorv
