#include <cstring>

#include "decode/decode.hpp"
#include "fileset/fileset.hpp"
#include "ordering/ordering.hpp"
#include "report/messages.hpp"
#include "report/report.hpp"
#include "run/state.hpp"

namespace zorv {

namespace {

// Steps 24 to 32: what the decode step left, reported.
void finalreport(Run& r) {
    if (!r.out.oncebeginfound) {
        if (r.out.opened)
            say(r, "BEGIN Line not Found!                   \n", "BEGIN Line not Found!              \n");
        else
            say(r, "Could not Open any Files\n", "Could not Open any Files!            \n");
        say(r, "No UUDeCoded File Created!\n", "No UUDeCoded File Created!             \n");
    }
    if (r.out.found) finishoutput(r, OutputEnd::open);
    if (r.out.opened && !r.out.found && r.walk.allread && !r.out.uuend) say(r, std::string(41, ' '));
    if (r.opt.logfile) closelogfile(r);
}

void onefilerun(Run& r) {
    openoklist(r);
    if (r.opt.logfile) openlogfile(r);
    processfile(r);
}

}  // namespace

void startlistrun(Run& r, std::string last, std::string secondlast) {
    last = host::lowered(last);
    if (r.opt.setoldmethod) {
        r.walk.tempname1 = host::lowered(secondlast);
        r.walk.tempname2 = last;
    } else {
        r.walk.tempname1 = "!";
        r.walk.tempname2 = kScratchName;
    }
    if (r.opt.setoldmethod)
        readallname(r);
    else if (r.walk.wildcards.empty())
        newreadallname(r, r.walk.wildcard);
    else
        newreadallname(r, r.walk.wildcards);
    if (r.opt.logfile) openlogfile(r);
    openoklist(r);
    r.walk.namefound = true;
}

namespace {

void listrun(Run& r, const std::string& last, const std::string& secondlast) {
    startlistrun(r, last, secondlast);
    sortname(r);
    if (r.walk.namefound) tell(r, "\nStart Decoding......\n");
    while (!r.walk.allread) {
        if (getnextname(r) && !r.walk.allread) processfile(r);
    }
}

// One run at a time in a directory: a second one would read, replace and
// delete the files the first is working on.
bool lockdirectory(Run& r) {
    if (r.dir.lock()) return true;
    tell(r, "Another zorv Run is Working in this Directory!\n");
    return false;
}

// Input ended at a question that has no safe answer: nothing more is written
// over, nothing is deleted, and what was decoded so far is kept.
int stoprun(Run& r) {
    say(r, "\nInput Ended, No Answer! Run Stopped.\n");
    finishoutput(r, OutputEnd::stopped);
    if (r.opt.logfile) closelogfile(r);
    stopoklist(r);
    return 2;
}

int invalidoptions(Run& r) {
    tell(r, "Invalid Input Options!\n\n");
    showusage(r);
    return 1;
}

}  // namespace

int run_program(Run& r, const std::vector<std::string>& argv) {
    tell(r, "Zorv Ver " ZORV_VERSION " - rebuilds binary files from uuencoded articles\n");
    tell(r, "    The zorv project: decoding saved news and mail\n\n");
    r.opt.logfile = r.opt.setdelete = r.opt.setoldmethod = false;
    r.walk.wildcard.clear();
    r.walk.wildcards.clear();

    const int argc = static_cast<int>(argv.size());
    if (argc < 2) {
        showusage(r);
        return 0;
    }
    // Options first, each acting as it comes; then the names.  A word that
    // does not begin with "/" is a name (but for the two long options), and
    // an option after a name is refused.
    std::vector<std::string> names;
    for (int k = 1; k < argc; ++k) {
        const std::string& a = argv[k];
        const bool option = (!a.empty() && a[0] == '/') || a == "--help" || a == "--version";
        if (!option) {
            names.push_back(a);
            continue;
        }
        if (!names.empty()) return invalidoptions(r);
        if (a == "/?" || a == "--help") {
            showhelp(r);
            return 0;
        }
        if (a == "--version") return 0;  // the banner is the version
        if (a == "/r") {
            if (!lockdirectory(r)) return 1;
            removelater(r);
            return r.files.filefailed ? 3 : 0;
        }
        if (a == "/l") {
            r.opt.logfile = true;
        } else if (a == "/d") {
            r.opt.setdelete = true;
        } else if (a == "/o") {
            r.opt.setoldmethod = true;
        } else {
            return invalidoptions(r);
        }
    }
    // "/o" takes one or two names: the bounds of its range.
    if (r.opt.setoldmethod && names.size() > 2) return invalidoptions(r);

    const std::string& last = argv[argc - 1];
    const std::string& secondlast = argv[argc - 2];
    r.walk.wildcard = last;
    if (r.opt.setoldmethod && secondlast > last) {
        tell(r, "Invalid Index File Range!\n");
        return 1;
    }
    if (!r.opt.setoldmethod) {
        // Every listed name is opened in the current directory, so a name
        // that points elsewhere could only fail or take the wrong file.
        for (const std::string& n : names) {
            if (!namewithdirectory(n)) continue;
            tell(r, fmt("Name with a Directory: %s\nZorv Works on the Files of the Current Directory Only: "
                        "Change to that Directory First!\n",
                        {n}));
            return 1;
        }
        if (names.size() > 1) r.walk.wildcards = names;
    }
    // Two equal names are the one-file run of "/o"; several names of a
    // normal run are patterns, however they repeat.
    if (secondlast == last && (r.opt.setoldmethod || names.size() < 2)) r.opt.onefile = true;
    r.walk.filename = host::lowered(secondlast);
    if (!lockdirectory(r)) return 1;

    try {
        if (r.opt.onefile && r.opt.setoldmethod)
            onefilerun(r);
        else
            listrun(r, last, secondlast);
        finalreport(r);
        r.dec.ifp.reset();
        cleanup(r);
    } catch (const InputEnded&) {
        r.dec.ifp.reset();
        return stoprun(r);
    }
    r.con.flush();
    return (r.out.outputfailed || r.files.filefailed) ? 3 : 0;
}

}  // namespace zorv
