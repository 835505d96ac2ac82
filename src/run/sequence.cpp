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
    if (!r.oncebeginfound) {
        if (r.opened)
            say(r, "BEGIN Line not Found!                   \n", "BEGIN Line not Found!              \n");
        else
            say(r, "Could not Open any Files\n", "Could not Open any Files!            \n");
        say(r, "No UUDeCoded File Created!\n", "No UUDeCoded File Created!             \n");
    }
    if (r.found) {
        // The file is closed first, so that a failed close is known: an
        // output that could not be created or written is not reported as a
        // decoded file.
        closeoutput(r);
        if (!r.skipping) say(r, fmt("The UUDeCoded File is %s        \n", {r.outfilename}));
        if (!r.uuend) say(r, "END Line not Found, UUDeCoded File may Exist Errors!\n");
    }
    if (r.opened && !r.found && r.allread && !r.uuend) say(r, std::string(41, ' '));
    if (r.logfile) closelogfile(r);
}

void onefilerun(Run& r) {
    openoklist(r);
    closeoklist(r);
    if (r.logfile) openlogfile(r);
    processfile(r);
}

void listrun(Run& r, std::string last, std::string secondlast) {
    last = host::lowered(last);
    if (r.setoldmethod) {
        r.tempname1 = host::lowered(secondlast);
        r.tempname2 = last;
    } else {
        r.tempname1 = "!";
        r.tempname2 = "~~~~~~~~.~~~";
    }
    if (r.setoldmethod)
        readallname(r);
    else
        newreadallname(r, r.wildcard);
    if (r.logfile) openlogfile(r);
    openoklist(r);
    r.namefound = true;
    sortname(r);
    if (r.namefound) tell(r, "\nStart Decoding......\n");
    while (!r.allread) {
        if (getnextname(r) && !r.allread) processfile(r);
    }
}

// Input ended at a question that has no safe answer: nothing more is written
// over, nothing is deleted, and what was decoded so far is kept.
int stoprun(Run& r) {
    say(r, "\nInput Ended, No Answer! Run Stopped.\n");
    closeoutput(r);
    r.deletefp.reset();
    if (r.logfile) closelogfile(r);
    r.dir.remove(kOkName);
    return 2;
}

}  // namespace

void setup(Run& r) {
    r.inline_ = std::make_unique<char[]>(kLineSize);
    r.templine = std::make_unique<char[]>(kLineSize);
    r.outline = std::make_unique<unsigned char[]>(kOutlineSize);
    r.found = r.opened = r.onefile = r.uuend = r.oncebeginfound = false;
    r.index = 0;
    r.firstname = true;
    r.allread = false;
    r.logfile = false;
}

int main(Run& r, const std::vector<std::string>& argv) {
    setup(r);
    tell(r, "Zorv Ver 3.0a - rebuilds binary files from uuencoded articles\n");
    tell(r, "    The zorv project: decoding saved news and mail\n\n");
    r.logfile = r.setdelete = r.setoldmethod = false;
    r.wildcard.clear();

    const int argc = static_cast<int>(argv.size());
    if (argc < 2) {
        showusage(r);
        return 0;
    }
    for (r.i = 1; r.i < argc; ++r.i) {
        const std::string& a = argv[r.i];
        if (a == "/?") {
            showhelp(r);
            return 0;
        }
        if (a == "/r") {
            removelater(r);
            return 0;
        }
        if (a == "/l") {
            r.logfile = true;
        } else if (a == "/d") {
            r.setdelete = true;
        } else if (a == "/o") {
            r.setoldmethod = true;
        } else if (a.empty() || a[0] != '/') {
            if (r.i == argc - 1) continue;
            if (r.i == argc - 2 && r.setoldmethod) continue;
            tell(r, "Invalid Input Options!\n\n");
            showusage(r);
            return 1;
        } else {
            tell(r, "Invalid Input Options!\n\n");
            showusage(r);
            return 1;
        }
    }

    const std::string& last = argv[argc - 1];
    const std::string& secondlast = argv[argc - 2];
    r.wildcard = last;
    if (r.setoldmethod && secondlast > last) {
        tell(r, "Invalid Index File Range!\n");
        return 1;
    }
    if (secondlast == last) r.onefile = true;
    r.filename = host::lowered(secondlast);

    try {
        if (r.onefile && r.setoldmethod)
            onefilerun(r);
        else
            listrun(r, last, secondlast);
        finalreport(r);
        r.ifp.reset();
        cleanup(r);
    } catch (const InputEnded&) {
        r.ifp.reset();
        return stoprun(r);
    }
    r.con.flush();
    return (r.outputfailed || r.filefailed) ? 3 : 0;
}

}  // namespace zorv
