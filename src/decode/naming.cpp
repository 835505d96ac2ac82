// The begin line: the search for it, the name it gives, the 8.3 form of that
// name, the questions about it, and the output file it opens.
#include <string>

#include "decode/decode.hpp"
#include "decode/lines.hpp"
#include "report/messages.hpp"

namespace zorv {

namespace {

// The run's own files, which an output must not replace: the OK list, and
// the log while it is kept.  Decoded data in the OK list would make the
// clean-up delete whatever names it happened to hold.
bool ownfile(const Run& r, const std::string& name) {
    const std::string l = host::lowered(name);
    return l == kOkName || (r.logfile && l == kLogName);
}

bool allowed(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '#';
}

}  // namespace

void startoutput(Run& r) {
    getname(r);
    if (!r.skipping)
        say(r, fmt("Start to Write => %s                  \r", {r.outfilename}),
            fmt("Start to Write => %s\n", {r.outfilename}));
    r.oncebeginfound = true;
    r.found = true;
}

BOOLEAN begin_found(Run& r) {
    r.endfile = false;
    r.namelength = 0;
    while (!r.endfile && !r.found) {
        readline(r);
        // The reader's last call at the end of the file brings no line.
        if (r.endfile && r.length == 0) break;
        if (isbegin(r)) {
            startoutput(r);
            return true;
        }
        if (isend(r)) say(r, "END Line Found without BEGIN Line -> Some Parts Miss!\n");
    }
    return false;
}

void getname(Run& r) {
    const char* const line = r.inline_.get();
    const int n = r.length;
    // Past the blank after the keyword, then past the one after the mode;
    // the name runs to the next blank or the end of the line.
    for (r.i = 0; r.i < n && line[r.i] != ' '; ++r.i) {}
    for (++r.i; r.i < n && line[r.i] != ' '; ++r.i) {}
    r.outfilename.resize(static_cast<std::size_t>(r.namelength));
    for (++r.i; r.i < n && line[r.i] != ' ' && line[r.i] != '\n'; ++r.i) {
        r.outfilename.push_back(line[r.i]);
        ++r.namelength;
    }

    const int prevnamelength = r.namelength;
    truncation(r);
    if (r.namelength != prevnamelength) {
        tell(r, fmt("Not a Standard MS-DOS UUDecoded File Name, ReNamed it to %s\n", {r.outfilename}));
        tell(r, "Like the name?! (C)hange or (K)eep it... Action -> ");
        const char input = keyprompt(r, "ck", 'k');
        if (input == 'c') {
            tell(r, "Enter File Name: ");
            r.outfilename = readword(r);
        } else {
            tell(r, "Keep it...\n");
        }
        note(r, fmt("Not a Standard MS-DOS UUDecoded File Name, ReNamed it to %s\n", {r.outfilename}));
    }

    // An existing entry of that name (any letter case; a symbolic link
    // too) is overwritten only when the user says so.
    bool exists = r.dir.exists(r.outfilename);
    r.i = 0;
    bool pass = false;
    while (exists && !pass) {
        ++r.i;
        say(r, fmt("This, %s, UUDecoded File Name already Existed in this Directory!\n", {r.outfilename}));
        tell(r, "(O)verwrite/(R)ename it... Action -> ");
        if (keyprompt(r, "or", 0) == 'r') {
            tell(r, "Enter File Name: ");
            r.outfilename = readword(r);
            const std::string tries = std::to_string(r.i);
            say(r, fmt("Try %i, ReNamed it to %s...... \n", {tries, r.outfilename}),
                fmt("Try %i, ReNamed it to %s......\n", {tries, r.outfilename}));
            exists = r.dir.exists(r.outfilename);
        } else {
            note(r, "Overwrite it\n");
            tell(r, "OverWrite...\n");
            pass = true;
        }
    }

    r.ofp = ownfile(r, r.outfilename) ? nullptr : r.dir.create(r.outfilename);
    r.skipping = !r.ofp;
    if (r.skipping) {
        // Its data is passed over up to its end line.
        say(r, fmt("Could not Create %s!\n", {r.outfilename}));
        r.outputfailed = true;
    }
    r.oncebeginfound = true;
}

// The part before the last dot keeps at most eight characters (its first
// and last four when longer), the extension at most three, a dot with
// nothing after it goes, and any character but letters, digits, ".", "-"
// and "#" becomes "_" (so no name can reach outside the directory).
void truncation(Run& r) {
    r.tempname.assign(r.outfilename, 0, static_cast<std::size_t>(r.namelength));
    r.tempname.push_back('\0');
    r.j = 0;
    r.dotfound = false;
    r.dotpos = r.namelength;
    for (r.i = 0; r.i < r.namelength; ++r.i)
        if (!allowed(r.tempname[r.i])) r.tempname[r.i] = '_';
    while (r.dotpos >= 0 && r.tempname[r.dotpos] != '.') --r.dotpos;
    for (r.i = 0; r.i < r.dotpos; ++r.i)
        if (r.tempname[r.i] == '.') r.tempname[r.i] = '_';
    if (r.dotpos >= 0)
        r.dotfound = true;
    else
        r.dotpos = r.namelength;

    // Room for the whole name and its end mark; the result is never longer.
    r.outfilename.assign(r.tempname.size(), '\0');
    if (r.dotpos <= 8) {
        for (r.i = 0; r.i <= r.dotpos; ++r.i) r.outfilename[r.j++] = r.tempname[r.i];
    } else {
        for (r.i = 0; r.i < 4; ++r.i) r.outfilename[r.j++] = r.tempname[r.i];
        for (r.i = r.dotpos - 4; r.i <= r.dotpos; ++r.i) r.outfilename[r.j++] = r.tempname[r.i];
    }
    if (r.dotfound)
        dotfoundprocess(r);
    else
        --r.j;  // back over the copied end mark
    r.outfilename.resize(static_cast<std::size_t>(r.j));
    r.namelength = r.j;
}

// The extension: at most three characters after the dot; a dot with
// nothing after it is dropped.
void dotfoundprocess(Run& r) {
    if (r.tempname[r.dotpos + 1] == '\0') {
        --r.j;
        return;
    }
    for (r.i = r.dotpos + 1; r.i <= r.dotpos + 3 && r.tempname[r.i] != '\0'; ++r.i)
        r.outfilename[r.j++] = r.tempname[r.i];
}

}  // namespace zorv
