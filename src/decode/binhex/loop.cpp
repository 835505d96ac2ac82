// The BinHex 4.0 decoder as the decode step sees it: a line that begins
// with a colon and holds nothing but characters of the BinHex alphabet
// starts a stream, when a "(This file must be converted" line came before
// it in the same input file, or when the header that it decodes to holds
// its CRC.  The lines of the alphabet after it are the stream's text, up to
// the one that ends with the closing colon; the stream decoder (binhex.hpp)
// makes its bytes.  The data fork is the output, under the name in the
// header; a resource fork that is not empty is a second output beside it,
// the same name with ".rsrc" after it.  Each output proves itself only
// when its CRCs hold (the header's too for the data fork) and the closing
// colon came after it.
//
// Multi-part postings go on as uu ones do: a stream still open at the end
// of an input file goes on in the next.  There, the headers and text of
// the article are passed over up to the first line that has the width of
// the stream's first line (or that ends the stream); the lines of the
// alphabet right after it are its text, up to a line that is not.
#include <string>
#include <string_view>
#include <vector>

#include "decode/binhex/binhex.hpp"
#include "decode/binhex/loop.hpp"
#include "decode/binhex/state.hpp"
#include "decode/decode.hpp"
#include "decode/evidence.hpp"

namespace zorv {

namespace {

// The decoder's part of the run.
struct BinhexState final : EncodingState {
    BinhexLines lines;
};

std::unique_ptr<EncodingState> makestate() { return std::make_unique<BinhexState>(); }

BinhexLines& binhexlines(const Decoding& d) { return d.states.of<BinhexState>(kBinhexEncoding).lines; }

constexpr std::string_view kMarker = "(This file must be converted";

std::string_view current(const Decoder& dec) {
    return std::string_view(dec.inline_.get(), static_cast<std::size_t>(dec.length));
}

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

bool alphabetonly(std::string_view s) {
    for (const char c : s)
        if (binhex::value(static_cast<unsigned char>(c)) < 0) return false;
    return true;
}

// A line as the stream's text: its characters (the colons left out),
// whether it is one (only characters of the alphabet, a closing colon at
// most after them), and whether it ends the stream.
struct Shape {
    bool data = false;
    bool closing = false;
    std::string_view chars;
};

Shape shape(std::string_view line) {
    Shape s;
    line = trimmed(line);
    if (!line.empty() && line.back() == ':') {
        s.closing = true;
        line.remove_suffix(1);
    }
    s.data = alphabetonly(line) && (s.closing || !line.empty());
    s.chars = line;
    return s;
}

// The first line of a stream: the colon, then its text.
std::optional<Shape> firstline(std::string_view line) {
    if (line.size() < 2 || line[0] != ':') return std::nullopt;
    Shape s = shape(line.substr(1));
    // Enough text for the shortest header.
    if (!s.data || s.chars.size() < 16) return std::nullopt;
    return s;
}

bool claims(const Decoding& d) {
    const auto first = firstline(current(d.dec));
    if (!first) return false;
    if (binhexlines(d).markerfile == d.dec.input) return true;
    // No marker line: only a header that proves itself starts a stream.
    binhex::Stream s;
    s.feed(first->chars);
    return s.headercheck() && s.headercheck()->holds() && !s.header()->name.empty() && s.header()->name.size() < 64;
}

void passed(Decoding& d) {
    if (current(d.dec).substr(0, kMarker.size()) == kMarker) binhexlines(d).markerfile = d.dec.input;
}

void announce(Decoding& d) {
    if (!d.out.failed())
        say(d.voice, fmt("Start to Write => %s                  \r", {d.out.streamed->outfilename}),
            fmt("Start to Write => %s\n", {d.out.streamed->outfilename}));
}

// What the open output's CRCs prove goes into its record: the CRC of its
// fork, and for the data fork the header's (and the empty resource fork's
// when it has none beside it), all read and holding, or one failing.
void crcevidence(Decoding& d, const binhex::Stream& s, bool rsrc) {
    if (!d.out.current()) return;
    Evidence& e = evidence::item(d.out.current()->evidence, Evidence::Kind::wholecrc);
    std::vector<std::optional<binhex::Check>> checks{rsrc ? s.rsrccheck() : s.datacheck()};
    if (!rsrc) checks.push_back(s.headercheck());
    if (!rsrc && s.header() && s.header()->rsrclength == 0) checks.push_back(s.rsrccheck());
    bool read = true;
    for (const auto& c : checks) {
        if (c && !c->holds()) {
            evidence::markwrong(e, binhex::describe(s, true, rsrc));
            return;
        }
        read = read && c.has_value();
    }
    evidence::settle(e, read);
}

// The bytes decoded so far go to their outputs; once the data fork is
// whole and a resource fork follows, the data fork's output ends and the
// resource fork's begins.
void drain(Decoding& d) {
    BinhexLines& b = binhexlines(d);
    binhex::Stream& s = *b.stream;
    if (!b.rsrcout) {
        streamsink(d).append(s.data().data(), s.data().size());
        s.data().clear();
        const bool past = s.section() == binhex::Section::rsrc || s.section() == binhex::Section::rsrccrc ||
                          s.section() == binhex::Section::done;
        if (past && s.header()->rsrclength > 0) {
            const std::string what = binhex::describe(s, true, false);
            if (!what.empty()) damaged(d, what);
            crcevidence(d, s, false);
            // The resource fork cannot be decoded again without the
            // articles before it (the header is in the first): it reads
            // them too, so that they are kept while it is not proven.
            std::vector<OutputRecord::Input> before = d.out.current() ? d.out.current()->inputs : std::vector<OutputRecord::Input>{};
            finishoutput(d, OutputEnd::endline);
            const std::string name = s.header()->name.empty() ? std::string("binhex.bin") : s.header()->name;
            openoutput(d, name + ".rsrc", kBinhexEncoding);
            if (d.out.current() && !before.empty()) d.out.current()->inputs = std::move(before);
            announce(d);
            b.rsrcout = true;
        }
    }
    if (b.rsrcout) {
        streamsink(d).append(s.rsrc().data(), s.rsrc().size());
        s.rsrc().clear();
    }
}

// The open output ends: at the closing colon (endline) or given up.
void finish(Decoding& d, OutputEnd how) {
    BinhexLines& b = binhexlines(d);
    drain(d);
    const std::string what = binhex::describe(*b.stream, how == OutputEnd::endline, b.rsrcout);
    if (!what.empty()) damaged(d, what);
    crcevidence(d, *b.stream, b.rsrcout);
    finishoutput(d, how);
    b.stream.reset();
    b.rsrcout = false;
    b.closed = false;
}

void start(Decoding& d) {
    Decoder& dec = d.dec;
    BinhexLines& b = binhexlines(d);
    const Shape first = *firstline(current(dec));
    b.stream.emplace();
    b.rsrcout = false;
    b.indata = true;
    b.pending = false;
    b.file = dec.input;
    b.width = trimmed(current(dec)).size();
    b.stream->feed(first.chars);
    b.closed = first.closing;
    int lines = 1;
    // The header names the output: a long name may reach into the lines
    // after the first.
    while (!b.stream->header() && !b.closed && !dec.endfile) {
        readline(dec);
        if (dec.endfile && dec.length == 0) break;
        const Shape s = shape(current(dec));
        if (!s.data) {
            b.pending = true;
            break;
        }
        b.stream->feed(s.chars);
        b.closed = s.closing;
        ++lines;
    }
    const auto& h = b.stream->header();
    if (h && !h->name.empty())
        openoutput(d, h->name, kBinhexEncoding);
    else
        openoutput(d, "binhex.bin", kBinhexEncoding, true);
    datalines(d, lines);
    announce(d);
    drain(d);
}

const Encoding* take(Decoding& d) {
    Decoder& dec = d.dec;
    BinhexLines& b = binhexlines(d);
    // In a further input file the stream's text starts again only at a
    // line of its width.
    if (b.file != dec.input) {
        b.file = dec.input;
        b.indata = false;
        b.pending = false;
    }
    for (;;) {
        if (b.closed) {
            finish(d, OutputEnd::endline);
            return findstart(d);
        }
        if (!b.pending) {
            if (dec.endfile) break;
            readline(dec);
            if (dec.endfile && dec.length == 0) break;
        }
        b.pending = false;
        // Another start before the closing colon gives this stream up.
        if (const Encoding* e = claimant(d)) {
            finish(d, OutputEnd::givenup);
            e->start(d);
            return e;
        }
        const Shape s = shape(current(dec));
        const bool starts = trimmed(current(dec)).size() == b.width || (s.closing && !s.chars.empty());
        if (s.data && (b.indata || starts)) {
            b.stream->feed(s.chars);
            datalines(d, 1);
            b.indata = true;
            b.closed = s.closing;
            drain(d);
        } else {
            b.indata = false;
        }
    }
    // The file ends with the stream open: the next file goes on with it.
    return nullptr;
}

}  // namespace

const Encoding kBinhexEncoding{"binhex", claims, start, take, passed, nullptr, makestate, ':'};

}  // namespace zorv
