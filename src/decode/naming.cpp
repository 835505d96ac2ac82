// The begin line: the search for it, the name it gives, the 8.3 form of that
// name, the questions about it, and the output file it opens.
#include <algorithm>
#include <string>

#include "decode/decode.hpp"
#include "decode/lines.hpp"
#include "report/messages.hpp"

namespace zorv {

namespace {

// The run's own files, which an output must not replace: the OK list and
// its scratch file, and the log while it is kept.  Decoded data in the OK
// list would make the clean-up delete whatever names it happened to hold.
bool ownfile(const Run& r, const std::string& name) {
    const std::string l = host::lowered(name);
    return l == kOkName || l == kOkScratch || (r.opt.logfile && l == kLogName);
}

bool allowed(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '#';
}

}  // namespace

void startoutput(Run& r) {
    getname(r);
    if (!r.out.skipping)
        say(r, fmt("Start to Write => %s                  \r", {r.out.outfilename}),
            fmt("Start to Write => %s\n", {r.out.outfilename}));
    r.out.oncebeginfound = true;
    r.out.found = true;
}

BOOLEAN begin_found(Run& r) {
    r.dec.endfile = false;
    while (!r.dec.endfile && !r.out.found) {
        readline(r);
        // The reader's last call at the end of the file brings no line.
        if (r.dec.endfile && r.dec.length == 0) break;
        if (isbegin(r)) {
            startoutput(r);
            return true;
        }
        if (isend(r)) say(r, "END Line Found without BEGIN Line -> Some Parts Miss!\n");
    }
    return false;
}

void getname(Run& r) {
    const char* const line = r.dec.inline_.get();
    const int n = r.dec.length;
    // Past the blank after the keyword, then past the one after the mode;
    // the name runs to the next blank or the end of the line.
    int at = 0;
    while (at < n && line[at] != ' ') ++at;
    for (++at; at < n && line[at] != ' ';) ++at;
    r.out.outfilename.clear();
    for (++at; at < n && line[at] != ' ' && line[at] != '\n'; ++at) r.out.outfilename.push_back(line[at]);

    const ShortName shortened = shortname(r.out.outfilename);
    r.out.outfilename = shortened.name;
    if (shortened.shortened) {
        tell(r, fmt("Not a Standard MS-DOS UUDecoded File Name, ReNamed it to %s\n", {r.out.outfilename}));
        tell(r, "Like the name?! (C)hange or (K)eep it... Action -> ");
        const char input = keyprompt(r, "ck", 'k');
        if (input == 'c') {
            tell(r, "Enter File Name: ");
            r.out.outfilename = readword(r);
        } else {
            tell(r, "Keep it...\n");
        }
        note(r, fmt("Not a Standard MS-DOS UUDecoded File Name, ReNamed it to %s\n", {r.out.outfilename}));
    }

    // An existing entry of that name (any letter case; a symbolic link
    // too) is overwritten only when the user says so.
    bool exists = r.dir.exists(r.out.outfilename);
    int tries = 0;
    bool pass = false;
    while (exists && !pass) {
        ++tries;
        say(r, fmt("This, %s, UUDecoded File Name already Existed in this Directory!\n", {r.out.outfilename}));
        tell(r, "(O)verwrite/(R)ename it... Action -> ");
        if (keyprompt(r, "or", 0) == 'r') {
            tell(r, "Enter File Name: ");
            r.out.outfilename = readword(r);
            const std::string tried = std::to_string(tries);
            say(r, fmt("Try %i, ReNamed it to %s...... \n", {tried, r.out.outfilename}),
                fmt("Try %i, ReNamed it to %s......\n", {tried, r.out.outfilename}));
            exists = r.dir.exists(r.out.outfilename);
        } else {
            note(r, "Overwrite it\n");
            tell(r, "OverWrite...\n");
            pass = true;
        }
    }

    r.out.ofp = ownfile(r, r.out.outfilename) ? nullptr : r.dir.create(r.out.outfilename);
    r.out.skipping = !r.out.ofp;
    // Its data is passed over up to its end line.
    if (r.out.skipping) couldnot(r, "Create", r.out.outfilename, FileOf::output);
    r.out.oncebeginfound = true;
    startrecord(r);
}

ShortName shortname(std::string_view name) {
    // The name with an end mark, as the steps below read it.
    const int n = static_cast<int>(name.size());
    std::string temp(name);
    temp.push_back('\0');
    for (int k = 0; k < n; ++k)
        if (!allowed(temp[static_cast<std::size_t>(k)])) temp[static_cast<std::size_t>(k)] = '_';
    // The last dot; every dot before it becomes "_".
    int dotpos = n;
    while (dotpos >= 0 && temp[static_cast<std::size_t>(dotpos)] != '.') --dotpos;
    for (int k = 0; k < dotpos; ++k)
        if (temp[static_cast<std::size_t>(k)] == '.') temp[static_cast<std::size_t>(k)] = '_';
    const bool dotfound = dotpos >= 0;
    if (!dotfound) dotpos = n;

    std::string out;
    out.reserve(temp.size());
    const std::string_view t = temp;
    if (dotpos <= 8)
        out.append(t.substr(0, static_cast<std::size_t>(dotpos)));
    else
        out.append(t.substr(0, 4)).append(t.substr(static_cast<std::size_t>(dotpos - 4), 4));
    // The extension: at most three characters after the dot; a dot with
    // nothing after it is dropped.
    if (dotfound && dotpos + 1 < n) {
        out.push_back('.');
        out.append(t.substr(static_cast<std::size_t>(dotpos + 1), 3));
        out.resize(std::min(out.size(), out.find('\0')));
    }
    ShortName s;
    s.shortened = static_cast<int>(out.size()) != n;
    s.name = std::move(out);
    return s;
}

void truncation(Run& r) { r.out.outfilename = shortname(r.out.outfilename).name; }

}  // namespace zorv
