#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "ask/ask.hpp"
#include "host/host.hpp"
#include "decode/encodings.hpp"
#include "decode/par2/check.hpp"
#include "fileset/fileset.hpp"
#include "ordering/ordering.hpp"
#include "report/report.hpp"
#include "run/state.hpp"

namespace zorv {

namespace {

// The output records of the report for scripts, once the run has settled
// how each output ended (its rule of proof in `verdict`); once a run.
void reportoutputs(Run& r, const PartsVerdict& verdict) {
    if (!r.voice.report.on() || r.outputsreported) return;
    r.outputsreported = true;
    std::vector<std::string> why(r.out.finished.size());
    for (const PartsVerdict::Unproven& u : verdict.unproven) why[u.output] = u.why;
    Decoding d = r.decoding();
    for (std::size_t k = 0; k < r.out.finished.size(); ++k) reportoutput(d, r.out.finished[k], why[k]);
}

// Steps 24 to 32: what the decode step left, reported.  The verdict on the
// records, which the clean-up then acts on: every output written is proven
// whole when it names none unproven.
PartsVerdict finalreport(Run& r) {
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
    reportoutputs(r, verdict);
    if (r.dec.opened && !wasopen && r.walked && !endlineseen(d)) say(r.voice, std::string(41, ' '));
    if (r.opt.logfile) closelogfile(r.voice);
    return verdict;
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
    // The report file is the run's own: never an input (under /s, in a
    // subdirectory too).
    if (!r.reportpath.empty())
        std::erase_if(r.names, [&](const std::string& n) { return host::foldcase(n) == host::foldcase(r.reportpath); });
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
    // Most runs have no such file: the search for the article in name
    // order (a walk of the whole list for every article read) is left out
    // when none would fit.
    if (std::none_of(plan.continuations.begin(), plan.continuations.end(), fits)) return nullptr;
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
    constexpr std::size_t kNone = Decoder::kNoPosting;
    std::vector<std::size_t> runof(r.plan.decodeorder.size(), kNone);
    for (std::size_t run = 0, at = 0; run < r.plan.runsizes.size(); ++run)
        for (std::size_t n = 0; n < r.plan.runsizes[run] && at < runof.size(); ++n) runof[at++] = run;
    // The suspects, when read, are a posting by their subject each (one
    // with a part missing is still one posting); one without a subject is
    // of none.
    std::vector<std::size_t> postingof = runof;
    {
        std::map<std::string, std::size_t> bysubject;
        const std::size_t first = r.plan.complete.size();
        for (std::size_t n = 0; n < r.plan.suspects.size() && first + n < postingof.size(); ++n) {
            const std::string subject = partless(r.plan.suspects[n].subject);
            if (subject.empty()) continue;
            postingof[first + n] = bysubject.emplace(subject, r.plan.runsizes.size() + bysubject.size()).first->second;
        }
    }
    std::vector<bool> joined(r.plan.continuations.size(), false);
    for (std::size_t k = walk.first; k < walk.first + walk.count; ++k) {
        const Article& a = r.plan.decodeorder[k];
        if (const Continuation* c = continuationat(r.plan, a); c && joined[static_cast<std::size_t>(c - r.plan.continuations.data())])
            continue;
        r.dec.sameposting = k > walk.first && runof[k] != kNone && runof[k] == runof[k - 1];
        r.dec.posting = postingof[k];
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

// An article as a key of a table: what tells two articles apart (their ==),
// the name seen in the article it is made from.
struct ArticleKey {
    std::string_view file;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    int number = 0;
    bool operator==(const ArticleKey&) const = default;
};
struct ArticleKeyHash {
    std::size_t operator()(const ArticleKey& k) const {
        std::size_t h = std::hash<std::string_view>{}(k.file);
        for (const std::uint64_t v : {k.offset, k.length, static_cast<std::uint64_t>(k.number)})
            h = (h ^ static_cast<std::size_t>(v)) * 0x100000001B3ull;
        return h;
    }
};
ArticleKey keyof(const Article& a) { return {a.file, a.offset, a.length, a.number}; }

// The article records of the report file, at the end of the run: every
// article of the plan (its complete runs, then its suspects) and every
// other one read, each with the outputs it fed and what became of it.
void reportarticles(Run& r, const std::vector<PartFate>* fates, const char* untouched) {
    if (!r.voice.report.on()) return;
    struct Entry {
        Article article;
        const PlannedPart* planned = nullptr;
        bool suspect = false;
    };
    // Each looked up in tables (the articles listed, the outputs each fed,
    // what became of each file), not by a walk of the others for every one.
    std::vector<Entry> all;
    std::unordered_set<ArticleKey, ArticleKeyHash> listed;
    for (const PlannedPart& p : r.plan.complete) {
        all.push_back({p.article, &p, false});
        listed.insert(keyof(p.article));
    }
    for (const PlannedPart& p : r.plan.suspects) {
        all.push_back({p.article, &p, true});
        listed.insert(keyof(p.article));
    }
    for (const InputRecord& in : r.out.read)
        if (listed.insert(keyof(in.article)).second) all.push_back({in.article, nullptr, false});
    std::unordered_map<ArticleKey, std::vector<std::size_t>, ArticleKeyHash> feeds;  // in the order made, once each
    for (std::size_t k = 0; k < r.out.finished.size(); ++k)
        for (const OutputRecord::Input& i : r.out.finished[k].inputs) {
            std::vector<std::size_t>& by = feeds[keyof(i.article)];
            if (by.empty() || by.back() != k) by.push_back(k);
        }
    std::unordered_map<std::string_view, const PartFate*> fateof;  // the last one told of each file
    if (fates)
        for (const PartFate& f : *fates) fateof[f.file] = &f;
    static constexpr const char* kFates[] = {"deleted", "kept", "listed"};
    for (const Entry& e : all) {
        JsonObject a = record("article");
        a.str("file", e.article.file).num("place", e.article.number);
        a.unum("offset", e.article.offset).unum("length", e.article.length);
        if (e.planned) {
            a.str("subject", e.planned->subject);
            // The ordering step marks an article without a date so; the
            // blank after "Date:" is not the date's.
            const std::string& date = e.planned->date;
            const std::size_t from = std::min(date.find_first_not_of(' '), date.size());
            if (date == "~~NO_DATE_TIME")
                a.null("date");
            else
                a.str("date", std::string_view(date).substr(from));
            a.num("part", e.planned->part);
        } else {
            a.null("subject").null("date").null("part");
        }
        a.boolean("suspect", e.suspect);
        std::vector<std::string> fed;
        if (auto by = feeds.find(keyof(e.article)); by != feeds.end())
            for (const std::size_t k : by->second) fed.push_back(r.out.finished[k].name);
        a.strings("outputs", fed);
        const PartFate* fate = nullptr;
        if (fates && e.planned && !e.suspect)
            if (auto f = fateof.find(e.article.file); f != fateof.end()) fate = f->second;
        if (fate) {
            a.str("fate", kFates[static_cast<int>(fate->is)]);
            if (fate->why.empty()) a.null("reason"); else a.str("reason", fate->why);
        } else {
            a.str("fate", "untouched").str("reason", e.suspect && fates ? "a suspect: never deleted" : untouched);
        }
        report(r.voice, a);
    }
}

// Input ended at a question that has no safe answer: nothing more is written
// over, nothing is deleted, and what was decoded so far is kept.
int stoprun(Run& r) {
    say(r.voice, "\nInput Ended, No Answer! Run Stopped.\n");
    Decoding d = r.decoding();
    finishall(d, OutputEnd::stopped);
    reportoutputs(r, decideparts(r.plan, r.out.finished, r.out.read));
    if (r.opt.logfile) closelogfile(r.voice);
    stopoklist(r.voice, r.dir, r.files);
    reportarticles(r, nullptr, "the run was stopped");
    return 2;
}

int invalidoptions(Run& r) {
    tell(r.voice, "Invalid Input Options!\n\n");
    showusage(r.voice);
    return 1;
}

// Opens the report file of "--json=FILE" and writes its first record;
// false (with its reason said) when FILE is refused.  Nothing has been
// touched before: a refused FILE stops the run with status 1.
bool openreport(Run& r, const std::vector<std::string>& options, const std::vector<std::string>& names) {
    const std::string& path = *r.opt.json;
    if (path == "-") {
        if (!r.stdreport) {
            tell(r.voice, "Could not Write the Report to Standard Output!\n");
            return false;
        }
        r.voice.report.file = std::move(r.stdreport);
        r.voice.report.name = "-";
    } else {
        // Its bare name when it is in this directory, where inputs and
        // outputs are.
        std::string bare = path.rfind("./", 0) == 0 ? path.substr(2) : path;
        if (host::withdirectory(bare)) bare.clear();
        const bool input = !bare.empty() && std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return host::foldcase(n) == host::foldcase(bare);
        });
        if (input) {
            tell(r.voice, fmt("Cannot Write the Report to %s: It is an Input of this Run!\n", {path}));
            return false;
        }
        host::ReportFile f = r.dir.open_report(path, kReportMark);
        switch (f.result) {
        case host::ReportOpen::opened:
            break;
        case host::ReportOpen::notreport:
            tell(r.voice, fmt("Cannot Write the Report to %s: It Holds Something Else!\n", {path}));
            return false;
        case host::ReportOpen::notregular:
            tell(r.voice, fmt("Cannot Write the Report to %s: Not a Regular File!\n", {path}));
            return false;
        case host::ReportOpen::failed:
            tell(r.voice, fmt("Could not Create %s!\n", {path}));
            return false;
        }
        r.voice.report.file = std::move(f.file);
        r.voice.report.name = path;
        r.reportname = bare;
        r.reportpath = path.rfind("./", 0) == 0 ? path.substr(2) : path;
    }
    JsonObject start = record("run_start");
    start.str("version", ZORV_VERSION).strings("options", options).strings("names", names);
    start.str("directory", host::current_directory()).str("start_time", host::utcnow());
    report(r.voice, start);
    return true;
}

int runwith(Run& r, const std::vector<std::string>& argv);

}  // namespace

bool reportonstdout(const std::vector<std::string>& argv) {
    // Only among the options, which come before the first name.
    for (std::size_t k = 1; k < argv.size(); ++k) {
        const std::string& a = argv[k];
        if (a == "--json=-") return true;
        if (a.empty() || (a[0] != '/' && a.rfind("--", 0) != 0)) return false;
    }
    return false;
}

int run_program(Run& r, const std::vector<std::string>& argv) {
    int status = runwith(r, argv);
    ReportSink& rep = r.voice.report;
    if (rep.file) {
        // A report that could not be written makes the run's status 3, as
        // the log's does; its last record tells that status.
        const auto raise = [&] {
            if (status == 0 || status == 4) status = 3;
        };
        if (rep.failed) raise();
        report(r.voice, record("run_end").num("exit_status", status));
        if (!rep.failed && !rep.file->close()) {
            rep.failed = true;
            couldnot(r.voice, "Write", rep.name, FileOf::run);
        }
        if (rep.failed) raise();
        rep.file.reset();
    }
    return status;
}

namespace {

int runwith(Run& r, const std::vector<std::string>& argv) {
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
        const bool option =
            (!a.empty() && a[0] == '/') || a == "--help" || a == "--version" || a.rfind("--json=", 0) == 0;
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
            // A report asked for before "/r" tells its messages.
            if (r.opt.json && !openreport(r, std::vector<std::string>(argv.begin() + 1, argv.begin() + k + 1), {}))
                return 1;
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
        } else if (a.rfind("--json=", 0) == 0 && a.size() > 7) {
            r.opt.json = a.substr(7);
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
    if (r.opt.json) {
        std::vector<std::string> options;
        for (int k = 1; k < argc && static_cast<int>(options.size()) < argc - 1 - static_cast<int>(names.size()); ++k)
            options.push_back(argv[k]);
        if (!openreport(r, options, names)) return 1;
    }
    if (!lockdirectory(r)) return 1;

    bool proven = true;
    try {
        const bool started = r.opt.onefile && r.opt.setoldmethod ? onefilerun(r, host::lowered(secondlast))
                                                                   : listrun(r, last, secondlast);
        if (!started) {
            r.voice.con.flush();
            return 3;
        }
        const PartsVerdict verdict = finalreport(r);
        proven = verdict.unproven.empty();
        closeinput(r.dec);
        std::vector<PartFate> fates;
        // What became of each part is kept only for the report for scripts.
        cleanup({r.voice, r.dir, r.files, r.plan, r.out.finished, r.out.read, r.opt.setdelete,
                 r.voice.report.on() ? &fates : nullptr, &verdict});
        reportarticles(r, &fates, "in no complete run: never deleted");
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

}  // namespace

}  // namespace zorv
