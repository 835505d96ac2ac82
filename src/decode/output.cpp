// The output lifecycle: naming, the questions, the file opened and its
// record begun; each input file told; the bytes written; the one place
// where an output is finished.
#include "decode/output.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "decode/encoding.hpp"

namespace zorv {

namespace {

bool allowed(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '#';
}


// The run's own files, which an output must not replace: the OK list and
// its scratch file, and the log while it is kept.  Decoded data in the OK
// list would make the clean-up delete whatever names it happened to hold.
bool ownname(const Decoding& d, const std::string& name) {
    const std::string l = host::lowered(name);
    return l == kOkName || l == kOkScratch || (d.logon && l == kLogName) ||
           (!d.report.empty() && host::foldcase(name) == host::foldcase(d.report));
}

// Whether a name opens one of the run's own files or one of its input
// files, whatever it says: another name of the same file (a hard or a
// symbolic link, a short name, a letter case or Unicode variant that the
// file system takes for it) is told by the file's identity.  An output
// there would put decoded data in the OK list, or lose an input's data
// before it is read.  (The host itself refuses the lock file.)
bool ownfile(Decoding& d, const std::string& name) {
    if (ownname(d, name)) return true;
    const auto there = d.dir.stamp(name);
    if (!there) return false;
    for (const char* own : {kOkName, kOkScratch, kLogName}) {
        if (own == kLogName && !d.logon) continue;
        const auto s = d.dir.stamp(own);
        if (s && s->sameid(*there)) return true;
    }
    if (!d.out.inputids) {
        std::vector<std::pair<std::uint64_t, std::uint64_t>> ids;
        ids.reserve(d.inputs.size());
        std::string previous;
        for (const Article& a : d.inputs) {
            if (a.file == previous) continue;  // the articles of one file
            previous = a.file;
            if (const auto s = d.dir.stamp(a.file)) ids.emplace_back(s->volume, s->id);
        }
        for (const InputRecord& r : d.out.read)
            if (r.stamp) ids.emplace_back(r.stamp->volume, r.stamp->id);
        std::sort(ids.begin(), ids.end());
        d.out.inputids = std::move(ids);
    }
    return std::binary_search(d.out.inputids->begin(), d.out.inputids->end(), std::make_pair(there->volume, there->id));
}

// Whether an output can be made under that name as it stands.
bool usable(Decoding& d, const std::string& name) { return !name.empty() && !ownfile(d, name) && d.dir.cancreate(name); }

// A free name that can be created, made from one that cannot: the name
// made safe (its path characters "_", a device name given a "_"), and then
// "_" put at the end of the part before the first dot ("zorv.log" gives
// "zorv_.log", an empty name "_"), the result made safe again (with
// dosnames, in its 8.3 form), tried a few times.
std::optional<std::string> safename(Decoding& d, std::string name) {
    if (!d.dosnames) {
        std::string safe = host::madesafe(name, host::hostnames());
        if (usable(d, safe) && !d.dir.exists(safe)) return safe;
    }
    for (int k = 0; k < 8; ++k) {
        const std::size_t dot = name.find('.');
        name.insert(dot == std::string::npos ? name.size() : dot, "_");
        name = d.dosnames ? shortname(name).name : host::madesafe(name, host::hostnames());
        if (usable(d, name) && !d.dir.exists(name)) return name;
    }
    return std::nullopt;
}

// A name the user types: the whole line (so that it may hold blanks), or
// with dosnames one word.
std::string readname(Decoding& d) { return d.dosnames ? readword(d.voice) : readtypedline(d.voice); }

// The naming question about the output name: a shortened name, or one
// made safe (`can`), or a safe name offered for one that cannot be
// created, kept or changed.  False, and nothing asked, when no safe name
// is found.
bool asknaming(Decoding& d, std::string& outfilename, bool can) {
    Voice& v = d.voice;
    const std::string given = outfilename;
    if (!can) {
        auto safe = safename(d, outfilename);
        if (!safe) return false;
        outfilename = *safe;
        tell(v, fmt("Cannot Create a File Named %s Here, ReNamed it to %s\n", {given, outfilename}));
    } else {
        tell(v, fmt("Not a Standard MS-DOS UUDecoded File Name, ReNamed it to %s\n", {outfilename}));
    }
    tell(v, "Like the name?! (C)hange or (K)eep it... Action -> ");
    if (keyprompt(v, "ck", 'k') == 'c') {
        tell(v, "Enter File Name: ");
        outfilename = readname(d);
    } else {
        tell(v, "Keep it...\n");
    }
    if (can)
        note(v, fmt("Not a Standard MS-DOS UUDecoded File Name, ReNamed it to %s\n", {outfilename}));
    else
        note(v, fmt("Cannot Create a File Named %s Here, ReNamed it to %s\n", {given, outfilename}));
    return true;
}

// The parked output still waiting for data that was made under that name
// (null when there is none).
OpenOutput* waitingunder(Decoding& d, const std::string& name) {
    const std::string l = host::foldcase(name);
    for (OpenOutput& o : d.out.parked)
        if (!o.done && o.rec.created && !o.rec.failed && host::foldcase(o.outfilename) == l) return &o;
    return nullptr;
}

// Whether an output of this run was made under that name: a finished one,
// or a parked one still waiting for data.
bool decodedearlier(Decoding& d, const std::string& name) {
    const std::string l = host::foldcase(name);
    return waitingunder(d, name) ||
           std::any_of(d.out.finished.begin(), d.out.finished.end(),
                       [&](const OutputRecord& o) { return o.created && host::foldcase(o.name) == l; });
}

// The first bytes of an output, kept in its record as they are written.
void takelead(OutputRecord& o, std::uint64_t offset, const unsigned char* data, std::size_t n) {
    constexpr std::size_t kLead = 8;
    if (offset > o.lead.size() || offset >= kLead) return;
    o.lead.resize(static_cast<std::size_t>(offset));
    o.lead.append(reinterpret_cast<const char*>(data), std::min(n, kLead - o.lead.size()));
}

// The text of a console line as the report for scripts gives it: without
// its line end and the blanks before it.
std::string lineof(const Message& m) {
    std::string t = m.text();
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' ')) t.pop_back();
    return t;
}

// Says a line about an output, keeping it as the record's reason.
void sayof(Voice& v, std::string& reason, const Message& line) {
    say(v, line);
    reason = lineof(line);
}

// The report's name of an evidence kind (a new kind is named here and in
// the schema).
const char* kindname(Evidence::Kind k) {
    switch (k) {
    case Evidence::Kind::stream:
        return "stream";
    case Evidence::Kind::partcrc:
        return "part_crc";
    case Evidence::Kind::wholecrc:
        return "whole_crc";
    case Evidence::Kind::size:
        return "size";
    case Evidence::Kind::digest:
        return "digest";
    case Evidence::Kind::par2:
        return "par2";
    case Evidence::Kind::repaired:
        return "repaired";
    }
    return "stream";
}

}  // namespace

void OutputSink::append(const unsigned char* p, std::size_t n) {
    if (!out_) return;
    if (out_->rec.lead.size() < 8) takelead(out_->rec, out_->rec.lead.size(), p, n);
    if (n > 0 && out_->ofp && !out_->ofp->failed() && !out_->ofp->write(p, n)) failedwrite();
}

std::span<unsigned char> OutputSink::space(std::size_t least) {
    if (!out_ || !out_->ofp || out_->ofp->failed()) return {};
    return out_->ofp->space(least);
}

void OutputSink::wrote(const unsigned char* p, std::size_t n) {
    if (!out_) return;
    if (out_->rec.lead.size() < 8) takelead(out_->rec, out_->rec.lead.size(), p, n);
    if (n > 0 && out_->ofp && !out_->ofp->failed() && !out_->ofp->wrote(n)) failedwrite();
}

void OutputSink::failedwrite() {
    couldnot(voice_, "Write", out_->outfilename, FileOf::output);
    // Nothing more of it is written, and nothing says that it was decoded.
    out_->rec.failed = true;
    if (out_->rec.failure.empty()) out_->rec.failure = "Could not Write " + out_->outfilename + "!";
}

bool OutputSink::writeat(std::uint64_t offset, const unsigned char* p, std::size_t n) {
    if (!out_ || !out_->ofp || out_->rec.failed) return false;
    takelead(out_->rec, offset, p, n);
    if (out_->ofp->writeat(offset, p, n)) return true;
    failedwrite();
    return false;
}

// The output record for the report file, once the run has settled how the
// output ended: its names, the articles it came from, its verdict and the
// console line that tells it, and its evidence.
void reportoutput(Decoding& d, const OutputRecord& o, const std::string& unproven) {
    Voice& v = d.voice;
    if (!v.report.on()) return;
    JsonObject r = record("output");
    r.str("name", o.name);
    if (o.given != o.name) r.str("given_name", o.given);
    r.str("encoding", o.encoding);
    const auto st = o.created ? d.dir.stamp(o.name) : std::nullopt;
    if (st && !o.failed)
        r.unum("size", st->size);
    else
        r.null("size");
    std::vector<std::string> articles;
    for (const OutputRecord::Input& in : o.inputs) {
        JsonObject a;
        a.str("file", in.article.file).num("place", in.article.number);
        a.num("data_lines", in.datalines);
        articles.push_back(a.done());
    }
    r.raw("articles", jsonarray(articles));
    r.str("verdict", verdictof(o, unproven));
    // An output that no line told unproven when it was finished is told so
    // at the end of the run.
    const std::string& reason = !unproven.empty() && !o.told && o.created && !o.failed
                                    ? "Not Proven Whole => " + o.name + ": " + unproven
                                    : o.reason;
    r.str("reason", o.failed ? o.failure : o.how == OutputEnd::stopped ? "Input Ended, No Answer! Run Stopped." : reason);
    std::vector<std::string> items;
    for (const Evidence& e : o.evidence) {
        JsonObject i;
        i.str("kind", kindname(e.kind));
        i.str("finding", e.holds() ? "holds" : e.wrong() ? "wrong" : "unproven");
        i.boolean("holds", e.holds());
        if (e.decisive) i.boolean("decisive", true);
        if (!e.words.empty()) i.str("words", e.words);
        std::vector<std::string> ranges;
        for (const ByteRange& b : e.ranges) ranges.push_back(JsonObject().unum("begin", b.begin).unum("end", b.end).done());
        i.raw("ranges", jsonarray(ranges));
        std::vector<std::string> parts;
        for (std::uint64_t p : e.parts) parts.push_back(std::to_string(p));
        i.raw("parts", jsonarray(parts));
        i.num("lines", e.lines);
        items.push_back(i.done());
    }
    r.raw("evidence", jsonarray(items));
    r.num("damaged_lines", o.damagedlines).num("repaired_lines", o.repaired).num("parts_cut_short", o.cutshort);
    static constexpr const char* kEnds[] = {"end_line", "given_up", "open", "stopped"};
    r.str("end", o.how ? kEnds[static_cast<int>(*o.how)] : "open");
    report(v, r);
}

const char* verdictof(const OutputRecord& o, const std::string& unproven) {
    if (o.failed) return "failed";
    if (!o.how || o.how == OutputEnd::stopped) return "incomplete";
    // Put right from a recovery set: the file stands whole, what its data
    // gave did not.
    if (evidence::find(o.evidence, Evidence::Kind::repaired)) return "repaired";
    if (unproven.empty()) return "proven";
    if (evidence::anywrong(o.evidence)) {
        // Damaged lines, every one of them put right, and nothing else
        // shown wrong.
        const bool mended = o.damagedlines > 0 && o.repaired == o.damagedlines && o.cutshort == 0 &&
                            std::count_if(o.evidence.begin(), o.evidence.end(), [](const Evidence& e) { return e.wrong(); }) == 1 &&
                            evidence::wrong(o.evidence, Evidence::Kind::stream);
        return mended ? "repaired" : "damaged";
    }
    // Nothing shown wrong, but the data did not come to its end (where a
    // recovery set decided, it alone tells).
    if (evidence::decided(o.evidence)) return "unproven";
    const Evidence* size = evidence::find(o.evidence, Evidence::Kind::size);
    if (o.encoding != "yenc" ? o.how != OutputEnd::endline || o.missedinput : !size || !size->holds())
        return "incomplete";
    return "unproven";
}

bool Outputs::anyfailed() const {
    return failed() || std::any_of(finished.begin(), finished.end(), [](const OutputRecord& o) { return o.failed; });
}

bool Outputs::anywrong() const {
    return (streamed && evidence::anywrong(streamed->rec.evidence)) ||
           std::any_of(finished.begin(), finished.end(),
                       [](const OutputRecord& o) { return evidence::anywrong(o.evidence); });
}

void settlestream(OutputRecord& o) {
    Evidence& e = evidence::item(o.evidence, Evidence::Kind::stream);
    e.lines = o.damagedlines;
    // What keeps the stream from holding, in a few words ("" when nothing
    // does; damage already shown stands).
    std::string why;
    if (o.how != OutputEnd::endline)
        why = "END line not found";
    else if (o.missedinput)
        why = "a part could not be opened";
    int lines = 0;
    for (std::size_t k = 0; k < o.inputs.size() && why.empty(); ++k) {
        lines += o.inputs[k].datalines;
        if (k > 0 && o.inputs[k].datalines == 0 && static_cast<int>(k) != o.endinput)
            why = "no data lines in " + o.inputs[k].article.label();
    }
    if (why.empty() && o.inputs.size() >= 2 && lines == 0) why = "no data lines";
    evidence::settle(e, why.empty());
    if (!why.empty()) evidence::markunproven(e, why);
}

bool settlename(Decoding& d, std::string& outfilename, std::string name, bool offered) {
    Voice& v = d.voice;
    const host::NameRules rules = host::hostnames();
    // With dosnames the name takes its 8.3 form, and a shortened one is
    // asked about; otherwise it loses its path and is kept as it stands
    // when it is safe here.
    bool ask = offered;
    if (d.dosnames) {
        const ShortName shortened = shortname(name);
        outfilename = shortened.name;
        ask = ask || shortened.shortened;
    } else {
        outfilename = std::string(host::lastcomponent(name, rules));
    }

    // The name is settled when it can be created and nothing stands there,
    // or the user lets an existing file be overwritten.  A shortened name,
    // one that is not safe, and one that cannot be created as it stands are
    // offered to be kept or changed (the unsafe one made safe, the one that
    // cannot be created replaced); a name typed in goes through the same
    // test (with dosnames it is used as typed, once it can be created).
    int tries = 0;
    bool nosafe = false;  // no safe name was found: nothing is created
    for (;;) {
        const host::NameFault fault = d.dosnames ? host::NameFault::none : host::namefault(outfilename, rules);
        if (fault == host::NameFault::unsafe) {
            outfilename = host::madesafe(outfilename, rules);
            ask = true;
        }
        const bool can = fault != host::NameFault::cannot && usable(d, outfilename);
        if (ask || !can) {
            if (!asknaming(d, outfilename, can)) {  // no safe name: it cannot be created
                nosafe = true;
                break;
            }
            ask = false;
            continue;
        }
        if (!d.dir.exists(outfilename)) break;
        ++tries;
        if (decodedearlier(d, outfilename)) say(v, fmt("This File was Decoded Earlier in this Run: %s\n", {outfilename}));
        say(v, fmt("This, %s, UUDecoded File Name already Existed in this Directory!\n", {outfilename}));
        tell(v, "(O)verwrite/(R)ename it... Action -> ");
        if (keyprompt(v, "or", 0) != 'r') {
            note(v, "Overwrite it\n");
            tell(v, "OverWrite...\n");
            // A parked output waiting there loses its file: what it wrote
            // is gone, so it has failed, and its inputs are kept.
            if (OpenOutput* o = waitingunder(d, outfilename)) {
                o->rec.failed = true;
                if (o->ofp) o->ofp->close();
                o->ofp.reset();
            }
            break;
        }
        tell(v, "Enter File Name: ");
        outfilename = readname(d);
        const std::string tried = std::to_string(tries);
        say(v, fmt("Try %i, ReNamed it to %s...... \n", {tried, outfilename}),
            fmt("Try %i, ReNamed it to %s......\n", {tried, outfilename}));
    }
    return !nosafe;
}

bool isownfile(Decoding& d, const std::string& name) { return ownfile(d, name); }

void openoutput(Decoding& d, std::string name, const Encoding& by, bool offered) {
    Voice& v = d.voice;
    const std::string given = name;
    std::string outfilename;
    const bool nosafe = !settlename(d, outfilename, std::move(name), offered);
    std::unique_ptr<host::OutFile> ofp =
        nosafe || outfilename.empty() || ownfile(d, outfilename) ? nullptr : d.dir.create(outfilename);
    OpenOutput& o = d.out.streamed.emplace();
    o.rec.name = outfilename;
    o.rec.given = given;
    o.rec.encoding = by.name;
    if (!ofp) o.rec.failure = "Could not Create " + outfilename + "!";
    // Its data is passed over up to its end line.
    o.rec.failed = !ofp;
    o.rec.created = ofp != nullptr;
    o.rec.inputs.push_back({.article = d.dec.input, .differs = d.dec.copiesdiffer});
    o.ofp = std::move(ofp);
    o.owner = &by;
    o.outfilename = std::move(outfilename);
    if (!o.ofp) couldnot(v, "Create", o.outfilename, FileOf::output);
}

OpenOutput& parkoutput(Decoding& d) {
    OpenOutput& o = d.out.parked.emplace_back(std::move(*d.out.streamed));
    d.out.streamed.reset();
    return o;
}

void closeparked(Decoding& d, OpenOutput& o, std::optional<std::uint64_t> length) {
    if (!o.ofp) return;
    const bool reported = o.rec.failed;
    const bool ok = (o.rec.failed || !length || o.ofp->resize(*length)) && o.ofp->close();
    o.ofp.reset();
    if (!ok && !reported) {
        couldnot(d.voice, "Write", o.outfilename, FileOf::output);
        o.rec.failed = true;
        o.rec.failure = "Could not Write " + o.outfilename + "!";
    }
}

void fileparked(Decoding& d, OpenOutput& o, OutputEnd how) {
    o.done = true;
    o.rec.how = how;
    o.filed = d.out.finished.size();
    d.out.finished.push_back(o.rec);
}

void straydata(Decoding& d, int n) {
    // The file read now is the one opened last.
    if (!d.out.read.empty() && d.out.read.back().article == d.dec.input) d.out.read.back().straylines += n;
}

void readinginput(Decoding& d) {
    if (d.out.current()) d.out.current()->inputs.push_back({.article = d.dec.input, .joined = d.dec.joining, .differs = d.dec.copiesdiffer});
}

void damaged(Decoding& d, const std::string& what) {
    if (d.out.current()) evidence::markwrong(evidence::item(d.out.current()->evidence, Evidence::Kind::stream), what);
}

void unproven(Decoding& d, const std::string& why) {
    if (d.out.current()) evidence::markunproven(evidence::item(d.out.current()->evidence, Evidence::Kind::stream), why);
}

void closeoutput(Decoding& d) {
    writeout(d);
    if (!d.out.streamed || !d.out.streamed->ofp) return;
    OpenOutput& o = *d.out.streamed;
    const bool reported = o.ofp->failed();
    const bool ok = o.ofp->close();
    o.ofp.reset();
    if (!ok && !reported) {
        couldnot(d.voice, "Write", o.outfilename, FileOf::output);
        o.rec.failed = true;
        if (o.rec.failure.empty()) o.rec.failure = "Could not Write " + o.outfilename + "!";
    }
}

void finishoutput(Decoding& d, OutputEnd how) {
    Voice& v = d.voice;
    if (!d.out.streamed) return;  // nothing is being streamed
    closeoutput(d);
    const Encoding* const owner = d.out.owner();
    // What its decoder found wrong goes on its record first.
    if (owner && owner->finishing) owner->finishing(d, how);
    const EncodingState* const ownerstate = owner ? d.states.find(*owner) : nullptr;
    const bool endlineseen = ownerstate && ownerstate->endlineseen();
    const bool failed = d.out.failed();
    if (d.out.current()) {
        // The end line is registered while the file that holds (or follows)
        // it is read: the record's last input.
        if (how == OutputEnd::endline) d.out.current()->endinput = static_cast<int>(d.out.current()->inputs.size()) - 1;
        d.out.current()->how = how;
        settlestream(*d.out.current());
    }
    // Damaged data is told right after the output's name, once: what its
    // stream showed, and a digest that does not match.
    std::string wrong;
    for (Evidence::Kind k : {Evidence::Kind::stream, Evidence::Kind::digest}) {
        const Evidence* e = d.out.current() ? evidence::find(d.out.current()->evidence, k) : nullptr;
        if (e && e->wrong()) wrong += (wrong.empty() ? "" : ", ") + e->words;
    }
    // Why its record does not prove it whole, told once it is named and
    // its end reported (before the progress line of a file read on), when
    // no line of damaged data (below) tells it.
    std::string reason;
    const auto tellflaw = [&] {
        if (failed || !d.out.current() || !d.flaw || !wrong.empty()) return;
        const std::string why = d.flaw(*d.out.current());
        if (why.empty()) return;
        sayof(v, reason, fmt("Not Proven Whole => %s: %s\n", {d.out.streamed->outfilename, why}));
        d.out.current()->told = true;
    };
    switch (how) {
    case OutputEnd::endline:
        if (!failed) sayof(v, reason, fmt("The UUDeCoded File is %s\n", {d.out.streamed->outfilename}));
        tellflaw();
        break;
    case OutputEnd::givenup:
        if (!failed) say(v, fmt("The UUDeCoded File is %s\n", {d.out.streamed->outfilename}));
        sayof(v, reason, "END Line not Found, UUdeCoded File may Exist Errors!\n");
        tellflaw();
        if (!d.onefile)
            say(v, fmt("Go On Reading.. %s                  \r", {d.dec.input.label()}),
                fmt("Go On Reading.. %s\n", {d.dec.input.label()}));
        break;
    case OutputEnd::open:
        // Still open at the final report: the file is closed first, so that
        // a failed close is known and such a file is not reported as decoded.
        if (!failed) sayof(v, reason, fmt("The UUDeCoded File is %s        \n", {d.out.streamed->outfilename}));
        if (!endlineseen) sayof(v, reason, "END Line not Found, UUDeCoded File may Exist Errors!\n");
        tellflaw();
        break;
    case OutputEnd::stopped:
        break;
    }
    if (!wrong.empty() && !failed && how != OutputEnd::stopped) {
        sayof(v, reason, fmt("Damaged Data (%s) => %s\n", {wrong, d.out.streamed->outfilename}));
        d.out.current()->told = true;
    }
    if (d.out.streamed) {
        d.out.streamed->rec.reason = reason;
        d.out.finished.push_back(std::move(d.out.streamed->rec));
        d.out.streamed.reset();
    }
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

void truncation(std::string& outfilename) { outfilename = shortname(outfilename).name; }

}  // namespace zorv
