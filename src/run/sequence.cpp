#include <algorithm>

#include "ask/ask.hpp"
#include "decode/encodings.hpp"
#include "decode/par2/check.hpp"
#include "fileset/fileset.hpp"
#include "ordering/ordering.hpp"
#include "report/report.hpp"
#include "run/state.hpp"

namespace zorv {

namespace {

// Steps 24 to 32: what the decode step left, reported.  True when every
// output written is proven whole.
bool finalreport(Run& r) {
    if (Decoding d = r.decoding(); !anybegun(d)) {
        if (r.dec.opened)
            say(r.voice, "BEGIN Line not Found!                   \n", "BEGIN Line not Found!              \n");
        else
            say(r.voice, "Could not Open any Files\n", "Could not Open any Files!            \n");
        say(r.voice, "No UUDeCoded File Created!\n", "No UUDeCoded File Created!             \n");
    }
    {
        Decoding d = r.decoding();
        reportencodings(d);
    }
    const bool wasopen = r.out.isopen();
    Decoding d = r.decoding();
    finishall(d, OutputEnd::open);
    // Every output finished: the PAR2 sets among them and beside them.
    checkpar2(d);
    // What only the whole run shows (data that went into no output, a part
    // of the posting that no output read, parts of differing subjects, a
    // later fragment that disagrees) is told now for the outputs that no
    // line told when they were finished.
    const PartsVerdict verdict = decideparts(r.plan, r.out.finished, r.out.read);
    for (const PartsVerdict::Unproven& u : verdict.unproven) {
        const OutputRecord& o = r.out.finished[u.output];
        if (!o.told) say(r.voice, fmt("Not Proven Whole => %s: %s\n", {o.name, u.why}));
    }
    if (r.dec.opened && !wasopen && r.walked && !endlineseen(d)) say(r.voice, std::string(41, ' '));
    if (r.opt.logfile) closelogfile(r.voice);
    return verdict.unproven.empty();
}

// False when the run could not start its OK list: it stops there.
bool onefilerun(Run& r, const std::string& name) {
    if (!openoklist(r.voice, r.dir, r.files)) return false;
    if (r.opt.logfile) openlogfile(r.voice, r.dir);
    r.plan.decodeorder = {Article(name)};  // the one file the run reads
    Decoding d = r.decoding();
    processfile(d, name);
    return true;
}

}  // namespace

bool startlistrun(Run& r, std::string last, std::string secondlast) {
    // A single pattern is the last name, as typed.
    const std::vector<std::string> patterns = r.patterns.empty() ? std::vector<std::string>{last} : r.patterns;
    last = host::lowered(last);
    // The bounds belong to the range run; a pattern run takes every name
    // that its patterns match.
    if (r.opt.setoldmethod)
        r.bounds = {host::lowered(secondlast), last};
    else
        r.bounds = Bounds{{}, {}, true};
    r.names = r.opt.setoldmethod ? readallname(r.dir)
              : r.opt.subdirs    ? treereadallname(r.dir, patterns)
                                 : newreadallname(r.dir, patterns);
    // The OK list before the log: a run that cannot start its list stops
    // before it has made or changed anything.
    if (!openoklist(r.voice, r.dir, r.files)) return false;
    if (r.opt.logfile) openlogfile(r.voice, r.dir);
    return true;
}

namespace {

// The file without a Subject that the plan found to be the rest of a part,
// when that article is one.
const Continuation* continuationat(const Plan& plan, const Article& a) {
    for (const Continuation& c : plan.continuations)
        if (c.article == a) return &c;
    return nullptr;
}

// The file that is read as the rest of what the article read last (`last`)
// left open, not joined yet: the file that follows it in name order when it
// goes on with data of that kind (and for yEnc ends the same part, of the
// same size); for a yEnc part, whose CRC proves the join, any other such
// file that ends that part next.  uu lines carry no offsets: a uu part is
// only ever joined with the file right after it.
const Continuation* restof(const Plan& plan, const std::vector<bool>& joined, const LeftOpen& left, const Article& last) {
    if (left.kind == LeftOpen::Kind::none) return nullptr;
    auto fits = [&](const Continuation& c) {
        if (joined[static_cast<std::size_t>(&c - plan.continuations.data())]) return false;
        if (left.kind == LeftOpen::Kind::lines) return c.kind == Continuation::Kind::uu;
        return c.kind == Continuation::Kind::yenc && c.part == left.part && (!c.size || !left.size || *c.size == *left.size);
    };
    const auto at = std::find(plan.nameorder.begin(), plan.nameorder.end(), last);
    if (at != plan.nameorder.end() && at + 1 != plan.nameorder.end())
        if (const Continuation* c = continuationat(plan, *(at + 1)); c && fits(*c)) return c;
    if (left.kind != LeftOpen::Kind::yenc) return nullptr;
    for (const Continuation& c : plan.continuations)
        if (fits(c)) return &c;
    return nullptr;
}

bool listrun(Run& r, const std::string& last, const std::string& secondlast) {
    if (!startlistrun(r, last, secondlast)) return false;
    r.plan = sortname({r.names, r.bounds, r.dir, r.voice, ListEnd::above});
    if (r.plan.found) tell(r.voice, "\nStart Decoding......\n");
    // The decode order is walked within the same range, an empty entry as
    // its end marker.
    Decoding d = r.decoding();
    // The walk goes by the articles' file names.
    std::vector<std::string> files;
    files.reserve(r.plan.decodeorder.size());
    for (const Article& a : r.plan.decodeorder) files.push_back(a.file);
    const Selection walk = selectnames(files, r.bounds, ListEnd::empty);
    // The run of the plan that each article of the decode order belongs
    // to (the suspects after the complete runs belong to none).
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<std::size_t> runof(r.plan.decodeorder.size(), kNone);
    for (std::size_t run = 0, at = 0; run < r.plan.runsizes.size(); ++run)
        for (std::size_t n = 0; n < r.plan.runsizes[run] && at < runof.size(); ++n) runof[at++] = run;
    std::vector<bool> joined(r.plan.continuations.size(), false);
    for (std::size_t k = walk.first; k < walk.first + walk.count; ++k) {
        const Article& a = r.plan.decodeorder[k];
        if (const Continuation* c = continuationat(r.plan, a); c && joined[static_cast<std::size_t>(c - r.plan.continuations.data())])
            continue;
        r.dec.sameposting = k > walk.first && runof[k] != kNone && runof[k] == runof[k - 1];
        // A part posted twice: which copy is read.
        const auto twice = std::find_if(r.plan.doubled.begin(), r.plan.doubled.end(), [&](const Doubled& x) { return x.used == a; });
        if (twice != r.plan.doubled.end()) {
            std::string others;
            for (const Article& o : twice->others) others += (others.empty() ? "" : ", ") + o.label();
            say(r.voice, fmt(twice->differ ? "Part Posted Twice, the Copies Differ: Read %s, Not %s\n"
                                           : "Part Posted Twice: Read %s, Not %s\n",
                             {a.label(), others}));
        }
        r.dec.copiesdiffer = twice != r.plan.doubled.end() && twice->differ;
        processfile(d, a);
        r.dec.copiesdiffer = false;
        // A part that the file left open, and a file without a Subject that
        // goes on with it: that file is read next, as the rest of the part.
        for (Article last = a;;) {
            const Continuation* c = restof(r.plan, joined, leftopen(d), last);
            if (!c) break;
            joined[static_cast<std::size_t>(c - r.plan.continuations.data())] = true;
            say(r.voice, fmt("Taken as the Rest of %s => %s\n", {last.label(), c->article.label()}));
            r.dec.sameposting = true;
            r.dec.joining = true;
            processfile(d, c->article);
            r.dec.joining = false;
            last = c->article;
        }
    }
    r.walked = true;
    return true;
}

// One run at a time in a directory: a second one would read, replace and
// delete the files the first is working on.
bool lockdirectory(Run& r) {
    if (r.dir.lock()) return true;
    tell(r.voice, "Another zorv Run is Working in this Directory!\n");
    return false;
}

// Input ended at a question that has no safe answer: nothing more is written
// over, nothing is deleted, and what was decoded so far is kept.
int stoprun(Run& r) {
    say(r.voice, "\nInput Ended, No Answer! Run Stopped.\n");
    Decoding d = r.decoding();
    finishall(d, OutputEnd::stopped);
    if (r.opt.logfile) closelogfile(r.voice);
    stopoklist(r.voice, r.dir, r.files);
    return 2;
}

int invalidoptions(Run& r) {
    tell(r.voice, "Invalid Input Options!\n\n");
    showusage(r.voice);
    return 1;
}

}  // namespace

int run_program(Run& r, const std::vector<std::string>& argv) {
    tell(r.voice, "Zorv Ver " ZORV_VERSION " - rebuilds binary files from uuencoded articles\n");
    tell(r.voice, "    The zorv project: decoding saved news and mail\n\n");
    r.opt.logfile = r.opt.setdelete = r.opt.setoldmethod = r.opt.subdirs = r.opt.dosnames = false;
    r.patterns.clear();

    const int argc = static_cast<int>(argv.size());
    if (argc < 2) {
        showusage(r.voice);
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
            showhelp(r.voice);
            return 0;
        }
        if (a == "--version") return 0;  // the banner is the version
        if (a == "/r") {
            if (!lockdirectory(r)) return 1;
            removelater(r.voice, r.dir);
            return r.voice.filefailed ? 3 : 0;
        }
        if (a == "/l") {
            r.opt.logfile = true;
        } else if (a == "/d") {
            r.opt.setdelete = true;
        } else if (a == "/o") {
            r.opt.setoldmethod = true;
        } else if (a == "/s") {
            r.opt.subdirs = true;
        } else if (a == "/8") {
            r.opt.dosnames = true;
        } else {
            return invalidoptions(r);
        }
    }
    // "/o" takes one or two names: the bounds of its range.  Its range lies
    // in the current directory alone, so "/s" does not go with it.
    if (r.opt.setoldmethod && (names.size() > 2 || r.opt.subdirs)) return invalidoptions(r);

    const std::string& last = argv[argc - 1];
    const std::string& secondlast = argv[argc - 2];
    // Every name is opened in the current directory, and the bounds of a
    // range are names of it, so a name that points elsewhere could only
    // fail or take the wrong file: refused before anything is touched.
    for (const std::string& n : names) {
        if (!namewithdirectory(n)) continue;
        tell(r.voice, fmt("Name with a Directory: %s\nZorv Works on the Files of the Current Directory Only: "
                          "Change to that Directory First!\n",
                          {n}));
        return 1;
    }
    if (r.opt.setoldmethod && secondlast > last) {
        tell(r.voice, "Invalid Index File Range!\n");
        return 1;
    }
    if (!r.opt.setoldmethod && names.size() > 1) r.patterns = names;
    // Two equal names are the one-file run of "/o"; several names of a
    // normal run are patterns, however they repeat.
    if (secondlast == last && (r.opt.setoldmethod || names.size() < 2)) r.opt.onefile = true;
    if (!lockdirectory(r)) return 1;

    bool proven = true;
    try {
        const bool started = r.opt.onefile && r.opt.setoldmethod ? onefilerun(r, host::lowered(secondlast))
                                                                   : listrun(r, last, secondlast);
        if (!started) {
            r.voice.con.flush();
            return 3;
        }
        proven = finalreport(r);
        closeinput(r.dec);
        cleanup({r.voice, r.dir, r.files, r.plan, r.out.finished, r.out.read, r.opt.setdelete});
    } catch (const InputEnded&) {
        closeinput(r.dec);
        return stoprun(r);
    }
    r.voice.con.flush();
    if (r.out.anyfailed() || r.voice.filefailed) return 3;
    // Some output written is not proven whole, whatever the reason (damaged
    // data, a failed check, no end line, a part missing or not opened, data
    // that went into no output, parts of different postings joined).
    return proven ? 0 : 4;
}

}  // namespace zorv
