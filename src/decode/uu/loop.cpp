// The decode loop: every line of an input file is taken as data, as a
// terminator, or held; output files are written in blocks, closed at their
// end line, and carried on into the next input file when it is not reached.
#include <cstring>
#include <utility>

#include "decode/lines.hpp"
#include "decode/uu/state.hpp"
#include "decode/uu/uu.hpp"
#include "decode/xx/kernel.hpp"

namespace zorv {

namespace {

void emptyheld(UuLines& u) {
    u.templine[0] = '\0';
    u.t_length = 0;
    u.temp_char_length = 0;
}

// The current line becomes the held line.
void hold(const Decoder& dec, UuLines& u) {
    std::strncpy(u.templine.get(), dec.inline_.get(), static_cast<std::size_t>(dec.length));
    u.t_length = dec.length;
    u.temp_char_length = dec.char_length;
    u.heldwaits = true;
    u.heldunstuffed = false;
}


// The xx alphabet as the damage rules read it.
const LineAlphabet& xxalphabet() {
    static const LineAlphabet a = [] {
        LineAlphabet x;
        x.member = lines::xx().member;
        x.bytes = lines::xx().bytes;
        x.full = lines::xx().full;
        x.zero = lines::xx().zero;
        return x;
    }();
    return a;
}

// The lines the damage watch held back, known now to be damaged data: the
// ones that lacked only trailing characters go into the output, padded, in
// their place (before the line that showed them to be damage), and count
// as data lines of the input file they stood in.
void takedamage(Decoding& d) {
    Decoder& dec = d.dec;
    UuLines& u = uulines(d);
    const DamageWatch::Damage damage = u.damage.take();
    int repaired = 0;
    for (const DamageWatch::Damage::Line& line : damage.lines) {
        if (line.padded.empty()) continue;
        ++repaired;
        if (dec.pos > kOutlineFlush) writeout(d);
        // The count and the characters it needs: decoded as a held short
        // line is, one character less than that given.
        const int chars = static_cast<int>(line.padded.size()) - 1;
        unsigned char* const out = dec.outline.get() + dec.pos;
        dec.pos += u.kind.groups(line.padded.data() + 1, chars - 1, out).bytes;
        if (d.out.current() && line.input >= 0 && line.input < static_cast<int>(d.out.current()->inputs.size()))
            ++d.out.current()->inputs[static_cast<std::size_t>(line.input)].datalines;
    }
    damagedlines(d, static_cast<int>(damage.lines.size()), repaired);
}

// The classes of the loop for a line of xx data: the same rules over the
// xx alphabet, "+" (no bytes) the terminator.
LineShape xxlineclass(const char* line, int length) {
    const lines::Classified c = lines::classify(lines::xx(), line, length);
    const LineClass cls = c.cls == lines::LineClass::full         ? LineClass::full
                          : c.cls == lines::LineClass::fullextra  ? LineClass::fullextra
                          : c.cls == lines::LineClass::terminator ? LineClass::terminator
                                                                  : LineClass::other;
    return {cls, c.char_length};
}

bool shortheld(const UuLines& u) { return u.kind.shortline(u.templine.get(), u.t_length); }

// The short last data line, about to be taken in, shows how the lines
// write 0 too (before the close decides on the lines held back).
void heldzeros(UuLines& u) {
    if (!u.damage.zerosknown()) u.damage.zeros(u.templine.get(), u.t_length);
}

// Decodes the current line.
void decodeline(Decoding& d, const UuLines& u) {
    Decoder& dec = d.dec;
    u.kind.line(dec);
    datalines(d, 1);
}

// Decodes the held short line (it is used up then).
void decodeheld(Decoding& d, UuLines& u) {
    Decoder& dec = d.dec;
    dec.char_length = u.temp_char_length - 1;
    const Decoded got = u.kind.groups(u.templine.get() + 1, dec.char_length, dec.outline.get() + dec.pos);
    dec.count = 1 + got.chars;
    dec.pos += got.bytes;
    datalines(d, 1);
    // A short line that the news transport had stuffed with a dot.
    if (u.heldunstuffed) damagedlines(d, 1, 1);
    emptyheld(u);
    u.heldunstuffed = false;
}

// The open output ends at its registered end line.
void endoutput(Decoding& d) {
    finishoutput(d, OutputEnd::endline);
    UuLines& u = uulines(d);
    u.uuend = false;
    emptyheld(u);
}

// Data lines of the open output came after a line that only began with
// "end": that line was text, and the output goes on.
void falseendwastext(UuLines& u) {
    if (!u.falseend) return;
    u.falseend = false;
    if (heldisend(u)) emptyheld(u);
}

// One line of the decode loop (not the reader's empty last call).
void takeline(Decoding& d, UuLines& u) {
    Decoder& dec = d.dec;
    if (isbegin(dec) && !u.uuend) {
        if (heldisend(u) || u.falseend) {
            // The end line just before it closes the open file as complete.
            endoutput(d);
            startoutput(d);
        } else {
            finishoutput(d, OutputEnd::givenup);
            getname(d);
        }
    }

    // The first line shaped like data tells its alphabet; a uu line keeps
    // the output uu to its end.
    if (u.lines == xx::Encoding::undecided) {
        u.lines = xx::lineencoding(dec.inline_.get(), dec.length);
        // A uu full line that lost or gained characters tells uu too: the
        // xx line after it must not take the output for xx.
        if (u.lines == xx::Encoding::undecided && dec.length > 0 && dec.inline_[0] == 'M') {
            const LineFit fit = linefit(uualphabet(), dec.inline_.get(), dec.length);
            if (fit == LineFit::tooshort || fit == LineFit::toolong) u.lines = xx::Encoding::uu;
        }
        if (u.lines == xx::Encoding::xx) {
            u.kind = xxkind();
            u.damage.use(xxalphabet());
        }
    }
    // A short line that a news transport stuffed with a dot: the dot goes.
    bool unstuffed = false;
    if (dotstuffed(u.damage.alphabet(), dec.inline_.get(), dec.length, u.damage.lastfull())) {
        std::memmove(dec.inline_.get(), dec.inline_.get() + 1, static_cast<std::size_t>(dec.length));
        --dec.length;
        unstuffed = true;
    }

    const LineShape shape = u.kind.classify(dec.inline_.get(), dec.length);
    dec.char_length = shape.char_length;
    switch (shape.cls) {
    case LineClass::full:
    case LineClass::fullextra:
        falseendwastext(u);
        if (!u.damage.zerosknown()) u.damage.zeros(dec.inline_.get(), dec.length);
        if (u.damage.data(dec.length)) takedamage(d);
        decodeline(d, u);
        // A short line held before full lines was not the last one: nothing
        // takes it in any more.
        u.heldwaits = false;
        break;
    case LineClass::terminator: {
        // Only a short data line waiting right before it is decoded, and
        // only once.
        const bool takeshort = shortheld(u) && u.heldwaits;
        if (takeshort) heldzeros(u);
        if (u.damage.closing()) takedamage(d);
        if (takeshort) decodeheld(d, u);
        break;
    }
    case LineClass::other: {
        // Only an end line that is nothing else closes the data here (a
        // text line that begins with "end" still ends the output, below).
        const bool end = isendonly(dec);
        const bool waiting = shortheld(u) && u.heldwaits;
        // (Before its first data line tells the alphabet, a lone "+" is the
        // terminator of an empty xx file.)
        const bool xxterminator = u.lines == xx::Encoding::undecided && dec.length == 1 && dec.inline_[0] == '+';
        if (end) {
            if (waiting) heldzeros(u);
            if (u.damage.closing()) takedamage(d);
        } else if (!isbegin(dec) && !xxterminator) {
            u.damage.line(dec.inline_.get(), dec.length);
        }
        if (waiting) {
            // Right behind the short line, a terminator of one blank that
            // lost its blank on the way leaves it waiting; an end line
            // without any terminator before it still takes it in.
            if (dec.length == 0) break;
            if (end) decodeheld(d, u);
        }
        // The line after an end line registers it; a line that only
        // begins with "end" waits for what comes after it.
        if (heldendonly(u)) u.uuend = true;
        hold(dec, u);
        u.heldunstuffed = unstuffed;
        if (heldisend(u) && !end && !u.uuend && !u.falseend && d.out.current()) {
            u.falseend = true;
            u.falseendinput = static_cast<int>(d.out.current()->inputs.size()) - 1;
        }
        break;
    }
    }
}

// The uu decoder as the start search sees it.
bool uuclaims(const Decoding& d) { return isbegin(d.dec); }

void uupassed(Decoding& d) {
    Decoder& dec = d.dec;
    UuLines& u = uulines(d);
    const bool end = isend(dec);
    if (end) say(d.voice, "END Line Found without BEGIN Line -> Some Parts Miss!\n");
    // Data lines with no output open for them: a full data line, or a short
    // one that the close of the data follows (a terminator or an end line,
    // after empty lines at most).
    const char* const line = dec.inline_.get();
    const LineClass cls = lineclass(line, dec.length).cls;
    const auto fits = [&] {
        return countfirst(uualphabet(), line, dec.length) && linefit(uualphabet(), line, dec.length) == LineFit::fits;
    };
    if (cls == LineClass::full || cls == LineClass::fullextra) {
        if (fits()) straydata(d, 1);
        u.strayshort = false;
    } else if (line[0] == 'h' && (dec.length == 61 || dec.length == 62) &&
               xx::lineencoding(line, dec.length) == xx::Encoding::xx) {
        // A full line of xx data.
        straydata(d, 1);
        u.strayshort = false;
    } else if (u.strayshort && (cls == LineClass::terminator || end)) {
        straydata(d, 1);
        u.strayshort = false;
    } else if (!(u.strayshort && dec.length == 0)) {
        u.strayshort = fits();
    }
}

// The damaged data lines and parts cut short of a uu or xx output, in a
// few words ("" when there are none).
std::string linedamage(const OutputRecord& o) {
    std::string what;
    const auto count = [](int n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    if (o.damagedlines > 0)
        what = count(o.damagedlines, "damaged data line", "damaged data lines") + ", " +
               std::to_string(o.repaired) + " repaired";
    if (o.cutshort > 0) {
        if (!what.empty()) what += ", ";
        what += count(o.cutshort, "part cut short", "parts cut short");
    }
    return what;
}

// A uu or xx output is finished: a part of its data lines cut short, and
// the damaged lines, said as its damage.  A part saved in two files counts
// as the one part it is.  xx lines are named on its record.
void uufinishing(Decoding& d, OutputEnd& how) {
    OutputRecord& o = *d.out.current();
    UuLines& u = uulines(d);
    // A line that only began with "end" and no data of the output after it:
    // the output ends there.  The input files read since then gave it
    // nothing, and are not its inputs.
    if (u.falseend && (how == OutputEnd::endline || how == OutputEnd::open)) {
        std::vector<OutputRecord::Input>& in = o.inputs;
        while (static_cast<int>(in.size()) > u.falseendinput + 1 && in.back().datalines == 0) in.pop_back();
        how = OutputEnd::endline;
    }
    u.falseend = false;
    u.damage.clear();
    std::vector<int> lines;
    lines.reserve(o.inputs.size());
    bool joined = false, differ = false;
    for (const OutputRecord::Input& in : o.inputs) {
        differ = differ || in.differs;
        if (in.joined && !lines.empty()) {
            lines.back() += in.datalines;
            joined = true;
        } else {
            lines.push_back(in.datalines);
        }
    }
    o.cutshort = partscutshort(lines);
    const std::string what = linedamage(o);
    if (!what.empty()) damaged(d, what);
    // Its record names the alphabet its lines were in.
    if (u.lines == xx::Encoding::xx) o.encoding = "xx";
    // uu lines carry no offsets, and posters cut their parts evenly, so
    // nothing in the lines proves that the rest of a part came from the
    // file it was taken from: only a digest over the output does.  Nor does
    // anything tell which of two clean copies of a part that give other
    // bytes is the right one.
    const Evidence* digest = evidence::find(o.evidence, Evidence::Kind::digest);
    const bool digested = digest && digest->holds();
    if (joined && !digested) unproven(d, "a part joined from two files");
    if (differ && !digested) unproven(d, "copies of a part differ");
}

std::unique_ptr<EncodingState> makeuustate() { return std::make_unique<UuLines>(); }

// A full xx data line: its 60 characters give 45 bytes.
void xxline(Decoder& dec) {
    kernels::xxkernel().full(dec.inline_.get() + dec.count, dec.outline.get() + dec.pos);
    dec.count += lines::kFullChars;
    dec.pos += lines::kFullBytes;
}

Decoded xxgroups(const char* in, int char_length, unsigned char* out) {
    return lines::decodegroups(lines::xx(), in, char_length, out);
}

bool xxshort(const char* line, int length) { return lines::shortline(lines::xx(), line, length); }

}  // namespace

const LineKind& uukind() {
    static const LineKind k{'M', lineclass, heldshort, decode, kernels::uukernel().groups, kernels::uukernel().full};
    return k;
}

const LineKind& xxkind() {
    static const LineKind k{'h', xxlineclass, xxshort, xxline, xxgroups, kernels::xxkernel().full};
    return k;
}

void UuLines::newfile(Decoding& d) {
    strayshort = false;
    // A line that only began with "end" in the file before, and this
    // file is no part of that posting: it was the end line.
    if (d.out.isopen() && falseend && !d.dec.sameposting) endoutput(d);
}

const Encoding kUuEncoding{"uu", uuclaims, startoutput, process, uupassed, uufinishing, makeuustate, 'b'};  // "begin "

// Decodes char_length characters of inline_ from count on into outline at
// pos, moving both on.
void decode(Decoder& dec) {
    const Decoded g = kernels::uukernel().groups(dec.inline_.get() + dec.count, dec.char_length, dec.outline.get() + dec.pos);
    dec.count += g.chars;
    dec.pos += g.bytes;
}

int decodestep(Decoding& d, bool bulk) {
    Decoder& dec = d.dec;
    UuLines& u = uulines(d);
    dec.count = 1;
    // After a line that only began with "end", lines are taken one by one
    // until it is known whether the data goes on.
    int lines = bulk && !u.falseend ? takefull(d) : 0;
    if (lines == 0) {
        lines = 1;
        readline(dec);
        // Another encoding's start after it: it was the end line.
        if (u.falseend && !isbegin(dec) && (!dec.endfile || dec.length > 0)) {
            if (const Encoding* e = claimant(d, &kUuEncoding)) {
                endoutput(d);
                e->start(d);
                return 0;
            }
        }
        // The reader's empty last call brings no line: it only lets an end
        // line that ended the file be registered.
        if (!dec.endfile || dec.length > 0) {
            // The start of another encoding's data: the open output ends
            // there (complete when its end line came right before), and
            // that decoder takes the line, as a begin line does here.
            if (const Encoding* e = interrupter(d, kUuEncoding)) {
                if (heldisend(u))
                    endoutput(d);
                else
                    finishoutput(d, OutputEnd::givenup);
                e->start(d);
                return 0;
            }
            takeline(d, u);
        }
        if (dec.endfile && heldendonly(u)) u.uuend = true;
    }
    if (dec.pos > kOutlineFlush) writeout(d);
    if (d.out.isopen() && u.uuend) {
        // A short data line right after the end line: the data went on, so
        // that end line was text (a line that only begins with "end").
        const bool dataafter = linefit(u.damage.alphabet(), dec.inline_.get(), dec.length) == LineFit::fits;
        endoutput(d);
        if (dataafter) straydata(d, 1);
        // The line that registered the end line may start another
        // encoding's data; else the search for the next start goes on in
        // this file.  Another encoding's start ends this loop (its decoder
        // owns the output it opened).
        if (!dec.endfile || dec.length > 0) {
            if (const Encoding* e = claimant(d, &kUuEncoding)) {
                e->start(d);
                return 0;
            }
        }
        if (findstart(d) != &kUuEncoding) return 0;
    }
    return lines;
}

const Encoding* process(Decoding& d) {
    Decoder& dec = d.dec;
    UuLines& u = uulines(d);
    dec.pos = 0;
    if (d.out.current()) u.damage.newfile(static_cast<int>(d.out.current()->inputs.size()) - 1);
    while (!dec.endfile)
        if (decodestep(d, true) == 0) {
            // The decoder whose start the search found after the output
            // ended: the owner of the output it opened, or the one whose
            // data it began goes on (a yEnc part, its outputs parked).
            if (d.out.isopen()) return d.out.owner();
            return carrier(d);
        }
    // A line that only began with "end" in an earlier file, and this file
    // gave the output no data: that line was its end line.
    if (u.falseend && d.out.current() && u.falseendinput != static_cast<int>(d.out.current()->inputs.size()) - 1) {
        endoutput(d);
        return nullptr;
    }
    // The input file ends with the output file open: the next input file
    // goes on with it.
    u.damage.fileend();
    writeout(d);
    return nullptr;
}

}  // namespace zorv
