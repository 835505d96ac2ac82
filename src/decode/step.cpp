// The per-file decode step: an input file opened and handed to the
// decoders, and the start search that finds which of them takes its lines.
#include <algorithm>

#include "article/reader.hpp"
#include "decode/decode.hpp"
#include "decode/encodings.hpp"
#include "decode/par2/packets.hpp"

namespace zorv {

namespace {

// Opens one of a file's several articles.  Null when the file cannot be
// opened, or is no longer the file whose articles were found (`changed`;
// said once for the file).
std::unique_ptr<host::InFile> openpart(Decoding& d, const Article& article, bool& changed,
                                       std::shared_ptr<ArticleSource>& source) {
    Decoder& dec = d.dec;
    // Opened where the article begins, for its bytes alone: the host seeks
    // there, so the articles cost one read of them in any order.
    auto in = d.dir.open_text_at(article.file, article.offset, article.length);
    if (!in) return nullptr;
    const auto now = in->stamp();
    if (!article.stamp || !now || !article.stamp->same(*now)) {
        if (std::find(dec.changedfiles.begin(), dec.changedfiles.end(), article.file) == dec.changedfiles.end()) {
            dec.changedfiles.push_back(article.file);
            say(d.voice, fmt("Changed While Read, its Articles Not Proven => %s\n", {article.file}));
        }
        changed = true;
        return nullptr;
    }
    source = std::make_shared<ArticleSource>(ArticleSource{std::move(in), article.file, article.offset});
    return openarticle(source, article);
}

}  // namespace

void processfile(Decoding& d, const Article& article) {
    d.dec.ifp.reset();
    d.dec.input = article;
    const std::string name = article.label();
    // A plain file is its article; an article of an archive is held in
    // memory; one of an mbox is read where it begins.
    bool changed = false;
    std::shared_ptr<ArticleSource> source;
    d.dec.shortby = 0;
    d.dec.ifp = article.whole()     ? d.dir.open_text(article.file)
                : article.content ? openheld(article, &source)
                                  : openpart(d, article, changed, source);
    if (!d.dec.ifp) {
        if (!changed) say(d.voice, fmt("Could not Open %s\r", {name}), fmt("Could not Open %s\n", {name}));
        // An output carried across it lacks that file's data.
        if (d.out.current()) d.out.current()->missedinput = true;
        return;
    }
    d.dec.opened = true;
    d.out.read.push_back({article, d.dec.ifp->stamp(), 0, 0});
    // A PAR2 file among the inputs, told by its first bytes, is read by the
    // check after the run, whatever its name.
    if (article.offset == 0) d.out.read.back().par2 = par2::ispar2(d.dec.ifp->ahead());
    say(d.voice, fmt("Reading........ %s                            \r", {name}), fmt("Reading........ %s\n", {name}));
    {
        // A long read shows on its line how far it is.
        const auto st = d.dec.ifp->stamp();
        const std::uint64_t total = !article.whole() && article.length > 0 ? article.length : st ? st->size : 0;
        auto progress = std::make_shared<Progress>(d.voice, name, total);
        d.dec.ifp->onblock = [progress, in = d.dec.ifp.get()] { progress->update(in->readin()); };
    }
    for (auto& [e, s] : d.states) s->newfile(d);
    // An output carried on from the files before reads this one too.
    if (d.out.isopen()) readinginput(d);
    for (const Encoding* e = findstart(d); e != nullptr;) e = e->take(d);
    for (auto& [e, s] : d.states) s->filedone(d);
    // In an mbox a body line ">From " is a quoted "From " line, or (where
    // the mailer quoted only "From ") data that begins so.  A yEnc part
    // that came short of its range by no more bytes than such lines lost a
    // ">" (a data byte each) is read once more with them as they stand, as
    // a copy of itself: its own check decides which reading is right.  A
    // part of the right length that failed its CRC is damaged, and its
    // first reading stands.
    if (source && d.dec.shortby > 0 && d.dec.shortby <= source->unquoted && !d.out.isopen()) {
        say(d.voice, fmt("Check Failed, Read Again with >From Lines as They Stand => %s\n", {name}));
        Article raw = article;
        raw.unquote = false;
        processfile(d, raw);
    }
}

void closeinput(Decoder& dec) { dec.ifp.reset(); }

const Encoding* findstart(Decoding& d) {
    d.dec.endfile = false;
    if (d.out.isopen()) return d.out.owner();
    // Data that the file before left open goes on here.
    if (const Encoding* e = carrier(d)) return e;
    while (!d.dec.endfile) {
        readline(d.dec);
        // The reader's last call at the end of the file brings no line.
        if (d.dec.endfile && d.dec.length == 0) break;
        if (const Encoding* e = claimant(d)) {
            e->start(d);
            return e;
        }
        for (const Encoding* e : encodings())
            if (e->passed) e->passed(d);
    }
    return nullptr;
}

const Encoding* carrier(const Decoding& d) {
    for (auto& [e, s] : d.states)
        if (s->carries()) return e;
    return nullptr;
}

namespace {

// The current line's first character ('\0' for an empty line), and whether
// a line that begins so may be claimed by `e`: it begins as every line
// that `e` claims does.
char leadof(const Decoder& dec) { return dec.length > 0 ? dec.inline_[0] : '\0'; }
bool mayclaim(const Encoding& e, char first) { return e.lead == '\0' || e.lead == first; }

}  // namespace

const Encoding* interrupter(const Decoding& d, const Encoding& owner) {
    const char first = leadof(d.dec);
    for (const Encoding* e : encodings()) {
        if (e == &owner || !mayclaim(*e, first) || !e->claims(d)) continue;
        bool waits = false;
        for (auto& [k, s] : d.states) waits = waits || (k == e && s->waits());
        if (!waits) return e;
    }
    return nullptr;
}

const Encoding* claimant(const Decoding& d, const Encoding* besides) {
    const char first = leadof(d.dec);
    for (const Encoding* e : encodings())
        if (e != besides && mayclaim(*e, first) && e->claims(d)) return e;
    return nullptr;
}

}  // namespace zorv
