// The outputs of yEnc files: one for each, opened through the one output
// lifecycle, then kept open beside any other output (its parts may come in
// any order, in any input file) until the file is verified or the run ends.
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "decode/yenc/decoder.hpp"
#include "decode/yenc/state.hpp"

namespace zorv {

std::size_t openyenc(Decoding& d, std::string name, std::uint64_t size, const Encoding& by) {
    yenc::OpenFile f;
    f.name = name;
    f.size = size;
    f.assembly = yenc::Assembly(size);
    // A name that the data does not give (none, or the "(null)" of some
    // posting programs) is one made up here, and the user is asked.
    const bool none = name.empty() || name == "(null)";
    openoutput(d, none ? std::string("yenc.bin") : std::move(name), by, none);
    f.out = &parkoutput(d);
    if (f.out->ofp)
        say(d.voice, fmt("Start to Write => %s                  \r", {f.out->outfilename}),
            fmt("Start to Write => %s\n", {f.out->outfilename}));
    yenc::Files& y = yenc::state(d);
    y.files.push_back(std::move(f));
    yencinuse(d, y.files.size() - 1);
    return y.files.size() - 1;
}

void yencinuse(Decoding& d, std::size_t k) {
    yenc::Files& y = yenc::state(d);
    yenc::OpenFile& f = y.files[k];
    if (!f.out->ofp || f.active) return;
    f.active = true;
    y.active.push_back(k);
    while (y.active.size() > yenc::kOpenOutputs) {
        OpenOutput& g = *y.files[y.active.front()].out;
        y.files[y.active.front()].active = false;
        y.active.pop_front();
        if (g.ofp && !g.rec.failed && !g.ofp->park()) {
            couldnot(d.voice, "Write", g.outfilename, FileOf::output);
            g.rec.failed = true;
        }
    }
}

namespace {

// Of a part read more than once, the copies whose bytes the output does
// not stand on, when another copy of it is used: which copy was used
// shows by the article that is kept.  (A copy that comes after the output
// is finished is told as it is read.)
void tellcopies(Voice& v, const yenc::OpenFile& f) {
    const auto& parts = f.assembly.parts();
    using Place = std::tuple<std::uint64_t, std::uint64_t, std::optional<std::uint64_t>>;
    std::set<Place> usedplaces;
    for (std::size_t k = 0; k < parts.size(); ++k)
        if (f.assembly.used(k)) usedplaces.emplace(parts[k].number, parts[k].offset, parts[k].length);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const yenc::PartRecord& r = parts[k];
        if (f.assembly.used(k) || r.check == yenc::PartCheck::moved || r.check == yenc::PartCheck::beyond) continue;
        if (!usedplaces.count({r.number, r.offset, r.length})) continue;
        const char* why = r.check != yenc::PartCheck::verified ? "its check failed"
                          : r.differs                          ? "another file of this name"
                                                               : "overlap not compared";
        say(v, fmt("yEnc Copy of Part %i not Used, %s => %s\n", {std::to_string(r.number), why, f.out->outfilename}));
    }
}

}  // namespace

void finishyenc(Decoding& d, yenc::OpenFile& f, OutputEnd how) {
    Voice& v = d.voice;
    OpenOutput& o = *f.out;
    if (o.done) return;
    o.done = true;
    if (o.ofp) {
        // The file keeps its size, a missing last part as zeros, when those
        // zeros are no more than the bytes written: a size that nothing
        // written bears out makes no file of that size.
        // (The size is the assembly's: size= as a rule, the end of the
        // ranges for parts joined by their posting.)
        const std::uint64_t size = f.assembly.size();
        const std::uint64_t written = f.assembly.written();
        std::uint64_t end = 0;
        for (const yenc::PartRecord& p : f.assembly.parts()) {
            if (p.check == yenc::PartCheck::beyond || p.offset >= size) continue;
            const std::uint64_t n = std::min(p.decoded, (p.length ? std::min(*p.length, size - p.offset) : size - p.offset));
            if (n > 0) end = std::max(end, p.offset + n);
        }
        // Parts joined by their posting: only the bytes written set the
        // length (their ranges may claim more than was written).
        closeparked(d, o, !f.assembly.joined() && size - end <= written ? size : end);
    }
    const yenc::Verdict verdict = f.assembly.verdict();
    markunused(f);
    o.rec.evidence = yenc::evidenceof(verdict, f.assembly.hascrc32());
    if (how != OutputEnd::stopped && !o.rec.failed) {
        say(v, fmt("The UUDeCoded File is %s\n", {o.outfilename}));
        // The check's line is the record's reason (the report for scripts).
        if (verdict.verified)
            o.rec.reason = "yEnc Check Passed => " + o.outfilename;
        else
            o.rec.reason = "yEnc Check Failed => " + o.outfilename + ": " + yenc::describe(verdict);
        if (verdict.verified)
            say(v, fmt("yEnc Check Passed => %s\n", {o.outfilename}));
        else
            say(v, fmt("yEnc Check Failed => %s: %s\n", {o.outfilename, yenc::describe(verdict)}));
        o.rec.told = !verdict.verified;
        tellcopies(v, f);
    }
    fileparked(d, o, how);
}

void markunused(yenc::OpenFile& f) {
    // The articles of parts whose bytes are not what stands on disk prove
    // nothing, whatever the rest proves.
    for (const auto& [part, input] : f.partinputs)
        if (!f.assembly.used(part) && std::find(f.movedaway.begin(), f.movedaway.end(), part) == f.movedaway.end())
            for (OutputRecord::Input& in : f.out->rec.inputs)
                if (in.article == input) in.unused = true;
}

void refileyenc(Decoding& d, yenc::OpenFile& f) {
    markunused(f);
    d.out.finished[f.out->filed].inputs = f.out->rec.inputs;
}

void finishallyenc(Decoding& d, OutputEnd how) {
    // A part still being read ends here, without its end line.
    yenc::Files& y = yenc::state(d);
    if (y.part && y.part->placed && !y.part->refused) {
        yenc::OpenFile& f = y.files[y.part->file];
        YencSink sink(d, f);
        f.assembly.add(y.part->part, y.pending.data.get(), y.pending.size, sink);
        f.assembly.endpart(y.part->part, std::nullopt, sink);
    }
    y.part.reset();
    y.pending.size = 0;
    for (yenc::OpenFile& f : y.files) finishyenc(d, f, how);
}

void yenc::Files::end(Decoding& d, OutputEnd how) { finishallyenc(d, how); }

bool yenc::Files::idle() const {
    return !part && spill.empty() && pending.size == 0 &&
           std::all_of(files.begin(), files.end(), [](const OpenFile& f) { return f.out->done && !f.out->ofp; });
}

bool yenc::Files::admits(const EncodingState& ahead) const {
    const Files& a = static_cast<const Files&>(ahead);
    for (const OpenFile& f : a.files)
        for (const OpenFile& g : files)
            if (host::foldcase(f.name) == host::foldcase(g.name)) return false;
    return true;
}

void yenc::Files::absorb(EncodingState& ahead, const Absorbing& how) {
    Files& a = static_cast<Files&>(ahead);
    const std::size_t base = files.size();
    for (OpenFile& f : a.files) {
        f.out = how.at(f.out);
        files.push_back(std::move(f));
    }
    // The outputs kept open, as yencinuse() would have kept them.
    for (std::size_t k : a.active) active.push_back(base + k);
    while (active.size() > kOpenOutputs) {
        files[active.front()].active = false;
        active.pop_front();
    }
    begun_ = begun_ || a.begun_;
}

}  // namespace zorv
