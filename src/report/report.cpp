#include "report/report.hpp"

#include "report/messages.hpp"

namespace zorv {

namespace {

constexpr const char* kNotFound = "To be Deleted File not Found! Re-Run It to have an Updated OK File List!\n";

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
    r.files.deletefp = r.dir.create(kOkName, host::FileKind::text);
    if (!r.files.deletefp) couldnot(r, "Create", kOkName, FileOf::run);
}

namespace {

// A list that lost names must not be acted on later: it goes.
void oklistfailed(Run& r) {
    couldnot(r, "Write", kOkName, FileOf::run);
    r.files.deletefp.reset();
    r.dir.remove(kOkName);
}

}  // namespace

void okwrite(Run& r, std::string_view name) {
    if (!r.files.deletefp) return;
    std::string line(name);
    line.push_back('\n');
    if (!r.files.deletefp->write(line)) oklistfailed(r);
}

void closeoklist(Run& r) {
    if (!r.files.deletefp) return;
    if (!r.files.deletefp->close()) oklistfailed(r);
    r.files.deletefp.reset();
}

void deleteokfile(Run& r) {
    auto list = r.dir.open_text(kOkName);
    if (list) {
        std::string name;
        for (int c = list->getc(); c >= 0; c = list->getc()) {
            if (c != '\n') {
                name.push_back(static_cast<char>(c));
                continue;
            }
            // Only bare names of regular files of this directory are deleted;
            // the list is a plain text file that anyone could have edited.
            if (!r.dir.remove_regular(name)) tell(r, kNotFound);
            name.clear();
        }
        // Characters after the last line feed are dropped.
    }
    list.reset();
    r.dir.remove(kOkName);
}

void removelater(Run& r) {
    if (!r.dir.open_text(kOkName)) {
        tell(r, "Could not Find or Open ZORV_OK.LOG File!\n");
        return;
    }
    deleteokfile(r);
}

void cleanup(Run& r) {
    auto list = r.dir.open_text(kOkName);
    if (!list) return;  // never created, or lost: nothing to delete
    bool empty = list->getc() < 0;
    list.reset();
    if (empty) {
        r.dir.remove(kOkName);
        return;
    }
    if (r.out.outputfailed) {
        // Some output was not written: no part is deleted, now or by a later
        // "/r".
        tell(r, "Parts Kept: Some Output Failed!\n");
        r.dir.remove(kOkName);
        return;
    }
    if (r.opt.setdelete) {
        deleteokfile(r);
        return;
    }
    tell(r, "\nDelete Suspected Successful UUDeCoded Parts (Y/N) or Do it Later (L) ?\n");
    tell(r, "Y - delete now, N - won't create list, L - create list\n");
    switch (keyprompt(r, "ynl", 'l')) {
    case 'y':
        deleteokfile(r);
        break;
    case 'n':
        r.dir.remove(kOkName);
        break;
    default:
        tell(r, "Type In => zorv /r <= to Remove those Files Later as U Wanted!\n");
        break;
    }
}

}  // namespace zorv
