// The decoder of the begin-base64 form: from "begin-base64 MODE NAME" to
// "====", lines of base64, multi-part as uu (an output still open at the
// end of a file goes on in the next one).  Lines that are not shaped like
// base64 data (headers, text, signatures) are passed over before a file's
// first data line and after its last; between two data lines of one file
// they are damage.  A data-shaped line shorter than the first is held: it
// is the last data line when the end line comes next; a signature such as
// "Thanks" when other lines and then data lines follow (dropped); a damaged
// data line when a data line follows it directly.
#include <string>
#include <string_view>

#include "decode/base64/armor.hpp"
#include "decode/base64/armorloop.hpp"
#include "decode/base64/base64.hpp"
#include "decode/base64/kernel.hpp"
#include "decode/decode.hpp"
#include "decode/lines.hpp"

namespace zorv {

namespace {

// The open begin-base64 output's data: its decoder and what its lines
// were like.
struct ArmorLines {
    base64::Decoder b64;
    std::size_t width = 0;    // the length of its first data line
    std::string held;         // a data-shaped line shorter than that, not yet decoded:
                              // the last data line, when the end line follows
    bool textafterheld = false;  // other lines came after the held line
    bool datainfile = false;  // the current input file gave it data lines
    int textafter = 0;        // other lines since this file's last data line
    std::string damage;       // what its lines showed wrong ("" when nothing)
};


// The decoder's part of the run.
struct ArmorState final : EncodingState {
    ArmorLines lines;
};

std::unique_ptr<EncodingState> makestate() { return std::make_unique<ArmorState>(); }

ArmorLines& armorlines(Decoding& d) { return d.states.of<ArmorState>(kArmorEncoding).lines; }

std::string_view current(const Decoder& dec) {
    return std::string_view(dec.inline_.get(), static_cast<std::size_t>(dec.length));
}

void armordamage(ArmorLines& a, const char* what) {
    if (a.damage.empty()) a.damage = what;
}

bool armorclaims(const Decoding& d) { return base64::armorbegin(current(d.dec)); }

void armorstart(Decoding& d) {
    armorlines(d) = ArmorLines{};
    openoutput(d, *base64::armorname(current(d.dec), d.dosnames), kArmorEncoding);
    if (!d.out.failed())
        say(d.voice, fmt("Start to Write => %s                  \r", {d.out.streamed->outfilename}),
            fmt("Start to Write => %s\n", {d.out.streamed->outfilename}));
}

// The output ends: its last group, then its verdict.
void armorfinish(Decoding& d, OutputEnd how) {
    Decoder& dec = d.dec;
    ArmorLines& a = armorlines(d);
    dec.pos += static_cast<int>(a.b64.finish(dec.outline.get() + dec.pos));
    std::string what = a.damage;
    const std::string v = base64::describe(a.b64.verdict());
    if (!v.empty()) what += (what.empty() ? "" : ", ") + v;
    if (!what.empty()) damaged(d, what);
    finishoutput(d, how);
}

// A line between data lines of the data's width that holds a character or
// two outside the alphabet: a data line that a transport damaged.  It is
// decoded, the stray characters passed over (and counted).
bool nearlydata(const ArmorLines& a, std::string_view line) {
    if (!a.datainfile || a.textafter > 0 || a.width == 0) return false;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    if (line.size() + 2 < a.width || line.size() > a.width + 2) return false;
    std::size_t stray = 0;
    for (char c : line) stray += base64::value(static_cast<unsigned char>(c)) < 0 && c != '=' ? 1 : 0;
    return stray <= 2;
}

void decodedata(Decoding& d, std::string_view line) {
    Decoder& dec = d.dec;
    dec.pos += static_cast<int>(armorlines(d).b64.feed(line.data(), line.size(), dec.outline.get() + dec.pos));
    datalines(d, 1);
    if (dec.pos > kOutlineFlush) writeout(d);
}

// The held short line is decoded (it was data) or dropped.
void takeheld(Decoding& d, bool data) {
    ArmorLines& a = armorlines(d);
    if (data && !a.held.empty()) decodedata(d, a.held);
    a.held.clear();
    a.textafterheld = false;
}

void dataline(Decoding& d, std::string_view line) {
    ArmorLines& a = armorlines(d);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    if (!a.held.empty()) {
        // Data right behind a short line: that line lost characters.
        if (!a.textafterheld) armordamage(a, "a short line among its data lines");
        takeheld(d, !a.textafterheld);
    }
    if (a.width == 0) a.width = line.size();
    if (line.size() < a.width) {
        a.held = std::string(line);
        return;
    }
    if (a.datainfile && a.textafter > 0) armordamage(a, "text among its data lines");
    if (line.size() > a.width) armordamage(a, "a long line among its data lines");
    a.datainfile = true;
    a.textafter = 0;
    decodedata(d, line);
}

const Encoding* armortake(Decoding& d) {
    Decoder& dec = d.dec;
    ArmorLines& a = armorlines(d);
    a.datainfile = false;
    a.textafter = 0;
    while (!dec.endfile) {
        readline(dec);
        if (dec.endfile && dec.length == 0) break;
        const std::string_view line = current(dec);
        if (base64::armorend(line)) {
            takeheld(d, true);
            armorfinish(d, OutputEnd::endline);
            return findstart(d);
        }
        // Another start before the end line gives this output up.
        if (const Encoding* e = claimant(d)) {
            armorfinish(d, OutputEnd::givenup);
            e->start(d);
            return e;
        }
        if (base64::datashaped(line) || nearlydata(a, line)) {
            dataline(d, line);
        } else {
            if (a.datainfile) ++a.textafter;
            if (!a.held.empty()) a.textafterheld = true;
        }
    }
    // The file ends with the output open: the next file goes on with it.
    writeout(d);
    return nullptr;
}

}  // namespace

const Encoding kArmorEncoding{"begin-base64", armorclaims, armorstart, armortake, nullptr, nullptr, makestate, 'b'};

}  // namespace zorv
