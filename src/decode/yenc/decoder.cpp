// Reading yEnc parts from the input files.  yEnc data is taken as its
// bytes stand, from the reader's buffer: a Ctrl-Z there is data, not the
// end of a text file, and carriage returns are passed over by the decoder.
// Runs of data lines are decoded in one go; keyword lines and lines that
// begin with "." (which may be dot-stuffed) are taken one by one.
#include "decode/yenc/decoder.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "decode/decode.hpp"
#include "decode/yenc/state.hpp"

namespace zorv {

namespace {

using yenc::EndLine;
using yenc::Files;
using yenc::OpenFile;
using yenc::OpenPart;
using yenc::PartLine;

// Decoded bytes gathered before they go to the file, and the longest line
// taken whole (the rest of a longer one is passed over).
constexpr std::size_t kPending = 256 * 1024;
constexpr std::size_t kLongestLine = 64 * 1024;

// The next line of the input file, its line feed left out; false at the
// end of the file.  `spill` holds a line that crossed the reader's buffer.
bool rawline(host::InFile& f, std::string& spill, std::string_view& line) {
    spill.clear();
    for (;;) {
        const auto a = f.ahead();
        if (a.empty()) {
            line = spill;
            return !spill.empty();
        }
        const auto* nl = static_cast<const unsigned char*>(std::memchr(a.data(), '\n', a.size()));
        const std::size_t k = nl ? static_cast<std::size_t>(nl - a.data()) : a.size();
        if (nl && spill.empty()) {
            line = std::string_view(reinterpret_cast<const char*>(a.data()), k);
            f.consume(k + 1);
            return true;
        }
        if (spill.size() < kLongestLine)
            spill.append(reinterpret_cast<const char*>(a.data()), std::min(k, kLongestLine - spill.size()));
        f.consume(nl ? k + 1 : k);
        if (nl) {
            line = spill;
            return true;
        }
    }
}

// A header line of an article: a field name of printable characters, a
// colon, and a blank or nothing after it.
bool isheader(std::string_view line) {
    std::size_t k = 0;
    while (k < line.size() && line[k] > ' ' && line[k] < 127 && line[k] != ':') ++k;
    return k > 0 && k < line.size() && line[k] == ':' && (k + 1 == line.size() || line[k + 1] == ' ' || line[k + 1] == '\t');
}

bool isempty(std::string_view line) { return line.empty() || line == "\r"; }

// A uu begin line: "begin ", a mode of octal digits, a blank and a name.
bool isuubegin(std::string_view line) {
    if (line.substr(0, 6) != "begin ") return false;
    std::size_t k = 6;
    while (k < line.size() && line[k] >= '0' && line[k] <= '7') ++k;
    return k > 6 && k + 1 < line.size() && line[k] == ' ';
}

// The input file that a part's lines come from is on its output's record.
void readingthis(Decoding& d, OpenFile& f) {
    if (f.out->rec.inputs.empty() || f.out->rec.inputs.back().article != d.dec.input) f.out->rec.inputs.push_back({d.dec.input, 0});
}

// The open part is read from the current input file.
void partfrom(Decoding& d, OpenFile& f, std::size_t part) {
    if (f.partinputs.empty() || f.partinputs.back().first != part || !(f.partinputs.back().second == d.dec.input))
        f.partinputs.emplace_back(part, d.dec.input);
}

void countlines(OpenFile& f, int n) {
    if (!f.out->rec.inputs.empty()) f.out->rec.inputs.back().datalines += n;
}

// The part's file, when its bytes are wanted.
OpenFile* decoding(Decoding& d) {
    Files& y = yenc::state(d);
    if (!y.part || !y.part->placed || y.part->refused) return nullptr;
    OpenFile& f = y.files[y.part->file];
    return f.assembly.wanted(y.part->part) ? &f : nullptr;
}

// Hands the bytes decoded so far to the file.
void flush(Decoding& d) {
    Files& y = yenc::state(d);
    OpenPart& p = *y.part;
    if (OpenFile* f = decoding(d)) {
        YencSink sink(d, *f);
        f->assembly.add(p.part, y.pending.data.get(), y.pending.size, sink);
    }
    y.pending.size = 0;
}

// A file that every byte of is verified now, its whole CRC given and
// right, is finished at once (a file without one waits for the run's end:
// a later part may still bring it).
void finishifwhole(Decoding& d, OpenFile& f) {
    if (!f.out->done && f.assembly.covered() && f.assembly.hascrc32() && f.assembly.verdict().verified)
        finishyenc(d, f, OutputEnd::endline);
}

// A part that passed its own check but whose bytes differ from those that
// verified parts of its file wrote at its range is a part of another file
// of the same name and size: it goes to the first other such file that it
// agrees with, else to an output of its own (opened as any output, with
// the questions about its name).  Its articles go with it; when nothing
// takes it, they keep what it left unused.
void moveaway(Decoding& d, std::size_t k, std::size_t part, const std::optional<EndLine>& end) {
    Files& y = yenc::state(d);
    const yenc::PartRecord& r = y.files[k].assembly.parts()[part];
    const std::uint64_t number = r.number;
    const yenc::Placement at{r.offset, r.length, yenc::Fault::none};
    const std::vector<unsigned char> bytes = y.files[k].assembly.moveout(part);
    std::vector<Article> from;
    for (const auto& [q, a] : y.files[k].partinputs)
        if (q == part) from.push_back(a);
    const std::string name = y.files[k].name;
    const std::uint64_t size = y.files[k].size;
    auto takes = [&](std::size_t j) {
        OpenFile& g = y.files[j];
        if (g.out->rec.failed) return false;
        const std::size_t q = g.assembly.startpart(number, at);
        YencSink sink(d, g);
        g.assembly.add(q, bytes.data(), bytes.size(), sink);
        g.assembly.endpart(q, end, sink);
        if (g.assembly.parts()[q].check == yenc::PartCheck::beyond || g.assembly.another(q)) {
            g.assembly.moveout(q);
            g.movedaway.push_back(q);
            return false;
        }
        for (const Article& a : from) {
            bool known = false;
            for (const OutputRecord::Input& in : g.out->rec.inputs) known = known || in.article == a;
            if (!known) g.out->rec.inputs.push_back({a, 1});
            g.partinputs.emplace_back(q, a);
        }
        if (g.out->done) refileyenc(d, g);
        finishifwhole(d, g);
        return true;
    };
    for (std::size_t j = 0; j < y.files.size(); ++j)
        if (j != k && y.files[j].name == name && y.files[j].size == size && takes(j)) {
            y.files[k].movedaway.push_back(part);
            return;
        }
    const std::size_t j = openyenc(d, name, size, kYencEncoding);
    if (takes(j)) y.files[k].movedaway.push_back(part);
}

// The open part ends: at its end line, or without one.
void endpart(Decoding& d, const std::optional<EndLine>& end) {
    Files& y = yenc::state(d);
    if (y.part->placed && !y.part->refused) {
        flush(d);
        {
            OpenFile& f = y.files[y.part->file];
            YencSink sink(d, f);
            f.assembly.endpart(y.part->part, end, sink);
            if (f.assembly.another(y.part->part)) moveaway(d, y.part->file, y.part->part, end);
        }
        OpenFile& f = y.files[y.part->file];
        const yenc::PartRecord& rec = f.assembly.parts()[y.part->part];
        if (rec.check == yenc::PartCheck::length && rec.length && !rec.longer && rec.decoded < *rec.length)
            d.dec.shortby = std::max(d.dec.shortby, *rec.length - rec.decoded);
        const bool moved = rec.check == yenc::PartCheck::moved;
        if (f.out->done && moved) {
            refileyenc(d, f);
        } else if (f.out->done) {
            // A copy of a part of a finished file, compared with what was
            // written: one that matches proves its article by that output;
            // one that does not keeps its article, and is told.
            refileyenc(d, f);
            if (!f.assembly.used(y.part->part)) {
                const yenc::PartRecord& r = f.assembly.parts()[y.part->part];
                const char* why = r.check != yenc::PartCheck::verified ? "its check failed"
                                  : r.differs                          ? "another file of this name"
                                                                       : "overlap not compared";
                say(d.voice, fmt("yEnc Copy of Part %i not Used, %s => %s\n", {std::to_string(r.number), why, f.out->outfilename}));
            }
        } else {
            finishifwhole(d, f);
        }
    }
    y.part.reset();
}

// The current input file holds a yEnc begin line whose data no output
// reads.
void unreadbegin(Decoding& d) {
    if (!d.out.read.empty() && d.out.read.back().article == d.dec.input) ++d.out.read.back().unreadbegins;
}

// The open part is placed by its begin line and its =ypart line (when one
// came): its file found, or its output opened; or it is refused.  It
// counts as placed once that is done (the questions about a new output may
// end the run first).
void placepart(Decoding& d, const std::optional<PartLine>& partline) {
    Files& y = yenc::state(d);
    OpenPart& p = *y.part;
    yenc::Placement at = yenc::place(p.begin, partline);
    auto same = [&](const OpenFile& f) { return f.name == p.begin.name && f.size == p.begin.size; };
    const bool ranged = partline.has_value() || p.begin.range.has_value();
    // A part of a name and size that no file has yet, from a posting: an
    // obfuscated post gives every part a name=, size= and total= of its
    // own, but right part= and =ypart lines.  It joins a file of that
    // posting whose parts' ranges its own does not meet (the CRC of the
    // whole file proves the join); else it starts a file, one as long as
    // its range reaches when that is past its size=.
    std::optional<std::size_t> bypost;
    std::optional<std::uint64_t> rangesize;
    if (d.dec.posting != Decoder::kNoPosting && ranged && p.begin.fault == yenc::Fault::none &&
        (at.fault == yenc::Fault::none || at.fault == yenc::Fault::endbeyondsize) &&
        std::none_of(y.files.begin(), y.files.end(), same)) {
        yenc::BeginLine unsized = p.begin;
        unsized.size = yenc::kMaxSize;
        const yenc::Placement loose = yenc::place(unsized, partline);
        if (loose.fault == yenc::Fault::none && loose.length && *loose.length > 0) {
            const std::uint64_t to = loose.offset + *loose.length;
            auto joins = [&](const OpenFile& f) {
                if (f.posting != d.dec.posting || !f.ranged || f.byname || f.out->done || f.out->rec.failed) return false;
                if (loose.offset > f.assembly.reach()) return false;
                return std::all_of(f.assembly.parts().begin(), f.assembly.parts().end(), [&](const yenc::PartRecord& r) {
                    if (r.check == yenc::PartCheck::beyond || r.check == yenc::PartCheck::moved) return true;
                    return r.length && (r.offset + *r.length <= loose.offset || r.offset >= to);
                });
            };
            for (std::size_t k = 0; k < y.files.size() && !bypost; ++k)
                if (joins(y.files[k])) bypost = k;
            if (bypost) {
                at = loose;
                OpenFile& f = y.files[*bypost];
                std::uint64_t size = to;
                for (const yenc::PartRecord& r : f.assembly.parts())
                    if (r.length && r.check != yenc::PartCheck::beyond && r.check != yenc::PartCheck::moved)
                        size = std::max(size, r.offset + *r.length);
                f.assembly.joinbyposting(size);
            } else if (at.fault == yenc::Fault::endbeyondsize) {
                at = loose;
                rangesize = to;
            }
        }
    }
    if (at.fault != yenc::Fault::none) {
        p.refused = true;
        const std::string_view name = p.begin.name;
        say(d.voice, fmt("yEnc Part Refused, %s => %s\n", {yenc::faulttext(at.fault), name}));
        // No output reads its data: its article is not decoded.
        unreadbegin(d);
        // Without a usable size there is no file to place anything in; with
        // one, the file's output shows what this part leaves missing.
        if (p.begin.fault != yenc::Fault::none) {
            p.placed = true;
            return;
        }
    }
    // Its file, by name and size; a new one is opened only for a part that
    // begins within the hole an output may have.  A finished file (every
    // byte verified) takes a part as a copy, to be compared with it.
    // One whose output failed takes a part only when no other does.
    std::size_t k = 0;
    while (!bypost && k < y.files.size() && (!same(y.files[k]) || y.files[k].out->rec.failed)) ++k;
    if (bypost)
        k = *bypost;
    else if (k == y.files.size())
        for (k = 0; k < y.files.size() && !same(y.files[k]);) ++k;
    else if (std::none_of(y.files[k].assembly.parts().begin(), y.files[k].assembly.parts().end(),
                          [&](const yenc::PartRecord& r) { return r.offset == at.offset && r.length == at.length; }))
        // Another part under the file's name and size (not a copy of one):
        // the file is named by its parts, none joins it by posting.
        y.files[k].byname = true;
    if (k == y.files.size()) {
        if (!p.refused && at.offset > yenc::Assembly().reach()) {
            p.placed = p.refused = true;
            say(d.voice, fmt("yEnc Part Refused, %s => %s\n", {"too far past the bytes written", std::string_view(p.begin.name)}));
            // Its data goes nowhere: its article stays.
            straydata(d, 1);
            return;
        }
        // (Its name and size stay those its begin line gives, by which
        // later parts find it; its bytes go by its range.)
        k = openyenc(d, p.begin.name, p.begin.size, kYencEncoding);
        OpenFile& g = y.files[k];
        g.posting = d.dec.posting;
        g.ranged = ranged;
        if (rangesize) g.assembly.joinbyposting(*rangesize);
    }
    p.placed = true;
    if (p.refused) return;
    OpenFile& f = y.files[k];
    readingthis(d, f);
    if (f.out->done) refileyenc(d, f);
    // An output that could not be created: its data is passed over.
    if (f.out->rec.failed) {
        p.refused = true;
        return;
    }
    p.file = k;
    yencinuse(d, k);
    p.part = f.assembly.startpart(p.begin.part.value_or(0), at);
    partfrom(d, f, p.part);
    if (f.assembly.parts()[p.part].check == yenc::PartCheck::beyond)
        say(d.voice, fmt("yEnc Part Refused, %s => %s\n", {"too far past the bytes written", std::string_view(p.begin.name)}));
}

// A part begins at this begin line (already known to be a header).
void beginpart(Decoding& d, std::string_view line) {
    Files& y = yenc::state(d);
    if (y.part) endpart(d, std::nullopt);
    y.begun_ = true;
    OpenPart p;
    p.begin = *yenc::parsebegin(line);
    p.lines = yenc::LineDecoder(p.begin.line);
    y.pending.size = 0;
    y.pending.room(kPending + kLongestLine);
    y.part = std::move(p);
}

// Takes the whole data lines that stand next in the reader's buffer (none
// a keyword line, beginning with ".", or in a file the part was carried
// into, beginning "begin "), decoding them as it finds them; the bytes of
// a part that is not wanted are dropped.  Returns whether it took any.
bool takeblock(Decoding& d) {
    Files& y = yenc::state(d);
    OpenPart& p = *y.part;
    const auto a = d.dec.ifp->ahead();
    const unsigned char* const from = a.data();
    const unsigned char* const end = from + a.size();
    const unsigned char* const reach = from + std::min(a.size(), kPending);
    const unsigned char* at = from;
    // Whether the part is wanted does not change before its end line.
    OpenFile* const f = decoding(d);
    // Room for them: no more bytes than characters.
    if (f && y.pending.size > 0 && y.pending.size + a.size() > kPending + kLongestLine) flush(d);
    y.pending.room(a.size());
    unsigned char* const out0 = y.pending.end();
    unsigned char* out = out0;
    std::size_t lines = 0;
    while (at < end && static_cast<std::size_t>(at - from) < kPending) {
        // The lines that their first character shows to be data go in one
        // sweep; the line that ends it is looked at closely.
        const yenc::LinesDecoded run = p.lines.lines(at, static_cast<std::size_t>(reach - at), p.carried, lines == 0, out);
        if (run.lines > 0) {
            lines += run.lines;
            at += run.chars;
            out += run.bytes;
            if (at >= end || static_cast<std::size_t>(at - from) >= kPending) break;
        }
        if (*at == '.' || (*at == '=' && (at + 1 == end || at[1] == 'y'))) break;
        // In a file it was carried into, a part may meet a uu begin line.
        if (p.carried && *at == 'b' && (end - at < 6 || std::memcmp(at, "begin ", 6) == 0)) break;
        const auto* nl = static_cast<const unsigned char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        if (!nl) break;
        const auto length = static_cast<std::size_t>(nl - at) + 1;
        out += p.lines.block(at, length, lines == 0 ? length - 1 : 0, out);
        at = nl + 1;
        ++lines;
    }
    if (lines == 0) return false;
    if (f) {
        y.pending.size += static_cast<std::size_t>(out - out0);
        countlines(*f, static_cast<int>(lines));
        if (y.pending.size >= kPending) flush(d);
    }
    d.dec.ifp->consume(static_cast<std::size_t>(at - from));
    return true;
}

// One data line.
void dataline(Decoding& d, std::string_view line) {
    Files& y = yenc::state(d);
    OpenPart& p = *y.part;
    OpenFile* f = decoding(d);
    if (!f) return;
    if (y.pending.size + line.size() > kPending + kLongestLine) flush(d);
    // What the part has still to come, for a last line that may be stuffed.
    std::optional<std::uint64_t> left;
    const yenc::PartRecord& r = f->assembly.parts()[p.part];
    if (r.length) {
        const std::uint64_t got = r.decoded + y.pending.size;
        left = *r.length > got ? *r.length - got : 0;
    }
    y.pending.room(line.size());
    const auto* chars = reinterpret_cast<const unsigned char*>(line.data());
    y.pending.size += p.lines.line(chars, line.size(), y.pending.end(), left);
    countlines(*f, 1);
}

// The yEnc decoder as the start search sees it.
bool claims(const Decoding& d) {
    const std::string_view line(d.dec.inline_.get(), static_cast<std::size_t>(d.dec.length));
    return yenc::isbeginline(line) && yenc::parsebegin(line).has_value();
}

// A yEnc begin line that gives no usable header: its data goes nowhere.
void passed(Decoding& d) {
    const std::string_view line(d.dec.inline_.get(), static_cast<std::size_t>(d.dec.length));
    if (yenc::isbeginline(line)) unreadbegin(d);
}

void start(Decoding& d) { beginpart(d, std::string_view(d.dec.inline_.get(), static_cast<std::size_t>(d.dec.length))); }

const Encoding* take(Decoding& d) {
    Files& y = yenc::state(d);
    while (y.part) {
        OpenPart& p = *y.part;
        if (p.placed && !p.newinput && takeblock(d)) continue;
        std::string_view line;
        if (!rawline(*d.dec.ifp, y.spill, line)) {
            // The file ends inside the part: the next input file goes on
            // with it.
            flush(d);
            p.newinput = true;
            d.dec.endfile = true;
            d.dec.length = 0;
            return nullptr;
        }
        if (p.carried && isuubegin(line)) {
            // A part carried into this file without its end line meets a
            // uu begin line: the part ends here, and the decoder that claims
            // the line (the uu decoder) takes it, as the start search would
            // have handed it on.
            endpart(d, std::nullopt);
            const std::size_t n = std::min<std::size_t>(line.size(), kLineLimit);
            std::memcpy(d.dec.inline_.get(), line.data(), n);
            d.dec.inline_[n] = '\n';
            d.dec.length = static_cast<int>(n);
            d.dec.endfile = false;
            if (const Encoding* e = claimant(d)) {
                e->start(d);
                return e;
            }
            return findstart(d);
        }
        if (p.newinput) {
            p.newinput = false;
            p.carried = true;
            if (p.placed && !p.refused) {
                readingthis(d, y.files[p.file]);
                partfrom(d, y.files[p.file], p.part);
            }
            // The article's header lines, up to the empty line after them.
            if (isheader(line)) {
                while (!isempty(line) && rawline(*d.dec.ifp, y.spill, line)) {}
                continue;
            }
        }
        if (yenc::iskeywordline(line)) {
            if (yenc::isendline(line)) {
                if (!p.placed) placepart(d, std::nullopt);
                endpart(d, yenc::parseend(line));
                break;
            }
            if (yenc::isbeginline(line) && yenc::parsebegin(line)) {
                beginpart(d, line);
            } else if (yenc::ispartline(line) && !p.placed) {
                placepart(d, yenc::parsepart(line));
            }
            // Any other "=y" line is no data.
            continue;
        }
        if (!p.placed) placepart(d, std::nullopt);
        dataline(d, line);
    }
    return findstart(d);
}

std::unique_ptr<EncodingState> makestate() { return std::make_unique<Files>(); }

}  // namespace

const Encoding kYencEncoding{"yenc", claims, start, take, passed, nullptr, makestate, '='};  // "=ybegin "

}  // namespace zorv
