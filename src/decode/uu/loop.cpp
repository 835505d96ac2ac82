// The decode loop: every line of an input file is taken as data, as a
// terminator, or held; output files are written in blocks, closed at their
// end line, and carried on into the next input file when it is not reached.
#include <cstring>
#include <utility>

#include "decode/decode.hpp"
#include "decode/encodings.hpp"
#include "decode/lines.hpp"
#include "decode/xx/kernel.hpp"

namespace zorv {

namespace {

void emptyheld(Decoder& dec) {
    dec.templine[0] = '\0';
    dec.t_length = 0;
    dec.temp_char_length = 0;
}

// The current line becomes the held line.
void hold(Decoder& dec) {
    std::strncpy(dec.templine.get(), dec.inline_.get(), static_cast<std::size_t>(dec.length));
    dec.t_length = dec.length;
    dec.temp_char_length = dec.char_length;
    dec.heldwaits = true;
}

bool xxlines(const Decoder& dec) { return dec.lines == xx::Encoding::xx; }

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

bool shortheld(const Decoder& dec) {
    return xxlines(dec) ? lines::shortline(lines::xx(), dec.templine.get(), dec.t_length)
                        : heldshort(dec.templine.get(), dec.t_length);
}

// Decodes the current line.
void decodeline(Decoding& d) {
    Decoder& dec = d.dec;
    if (xxlines(dec)) {
        kernels::xxkernel().full(dec.inline_.get() + dec.count, dec.outline.get() + dec.pos);
        dec.count += lines::kFullChars;
        dec.pos += lines::kFullBytes;
    } else {
        decode(dec);
    }
    datalines(d, 1);
}

// Decodes the held short line (it is used up then).
void decodeheld(Decoding& d) {
    Decoder& dec = d.dec;
    dec.char_length = dec.temp_char_length - 1;
    int chars, bytes;
    if (xxlines(dec)) {
        const lines::Decoded got =
            lines::decodegroups(lines::xx(), dec.templine.get() + 1, dec.char_length, dec.outline.get() + dec.pos);
        chars = got.chars;
        bytes = got.bytes;
    } else {
        const Decoded got = kernels::uukernel().groups(dec.templine.get() + 1, dec.char_length, dec.outline.get() + dec.pos);
        chars = got.chars;
        bytes = got.bytes;
    }
    dec.count = 1 + chars;
    dec.pos += bytes;
    datalines(d, 1);
    emptyheld(dec);
}

// The open output ends at its registered end line.
void endoutput(Decoding& d) {
    finishoutput(d, OutputEnd::endline);
    d.dec.uuend = false;
    emptyheld(d.dec);
}

// One line of the decode loop (not the reader's empty last call).
void takeline(Decoding& d) {
    Decoder& dec = d.dec;
    if (isbegin(dec) && !dec.uuend) {
        if (heldisend(dec)) {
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
    if (dec.lines == xx::Encoding::undecided) dec.lines = xx::lineencoding(dec.inline_.get(), dec.length);
    const LineShape shape =
        xxlines(dec) ? xxlineclass(dec.inline_.get(), dec.length) : lineclass(dec.inline_.get(), dec.length);
    dec.char_length = shape.char_length;
    switch (shape.cls) {
    case LineClass::full:
    case LineClass::fullextra:
        decodeline(d);
        // A short line held before full lines was not the last one: nothing
        // takes it in any more.
        dec.heldwaits = false;
        break;
    case LineClass::terminator:
        // Only a short data line waiting right before it is decoded, and
        // only once.
        if (shortheld(dec) && dec.heldwaits) decodeheld(d);
        break;
    case LineClass::other:
        if (shortheld(dec) && dec.heldwaits) {
            // Right behind the short line, a terminator of one blank that
            // lost its blank on the way leaves it waiting; an end line
            // without any terminator before it still takes it in.
            if (dec.length == 0) break;
            if (isend(dec)) decodeheld(d);
        }
        if (heldisend(dec)) dec.uuend = true;
        hold(dec);
        break;
    }
}

// The uu decoder as the start search sees it.
bool uuclaims(const Decoding& d) { return isbegin(d.dec); }

void uupassed(Decoding& d) {
    if (isend(d.dec)) say(d.voice, "END Line Found without BEGIN Line -> Some Parts Miss!\n");
}

}  // namespace

const Encoding kUuEncoding{"uu", uuclaims, startoutput, process, uupassed};

void processfile(Decoding& d, const std::string& name) {
    d.dec.ifp.reset();
    d.dec.input = name;
    d.dec.ifp = d.dir.open_text(name);
    if (!d.dec.ifp) {
        say(d.voice, fmt("Could not Open %s\r", {name}), fmt("Could not Open %s\n", {name}));
        // An output carried across it lacks that file's data.
        if (d.out.current) d.out.current->missedinput = true;
        return;
    }
    d.dec.opened = true;
    d.out.read.push_back({name, d.dec.ifp->stamp(), 0});
    d.dec.mime.reader.emplace();
    d.dec.mime.step = {};
    d.dec.mime.claimed = false;
    d.dec.mime.fragment = false;
    say(d.voice, fmt("Reading........ %s                            \r", {name}), fmt("Reading........ %s\n", {name}));
    // An output carried on from the files before reads this one too.
    if (d.out.isopen()) readinginput(d);
    for (const Encoding* e = findstart(d); e != nullptr;) e = e->take(d);
}

void closeinput(Decoder& dec) { dec.ifp.reset(); }

int decodestep(Decoding& d, bool bulk) {
    Decoder& dec = d.dec;
    dec.count = 1;
    int lines = bulk ? takefull(d) : 0;
    if (lines == 0) {
        lines = 1;
        readline(dec);
        // The reader's empty last call brings no line: it only lets an end
        // line that ended the file be registered.
        if (!dec.endfile || dec.length > 0) takeline(d);
        if (dec.endfile && heldisend(dec)) dec.uuend = true;
    }
    if (dec.pos > kOutlineFlush) writeout(d);
    if (d.out.isopen() && dec.uuend) {
        endoutput(d);
        // The search for the next start goes on in this file; another
        // encoding's start ends this loop (its decoder owns the output it
        // opened).
        if (findstart(d) != &kUuEncoding) return 0;
    }
    return lines;
}

const Encoding* process(Decoding& d) {
    Decoder& dec = d.dec;
    dec.pos = 0;
    while (!dec.endfile)
        if (decodestep(d, true) == 0) return d.out.isopen() ? d.out.owner : nullptr;
    // The input file ends with the output file open: the next input file
    // goes on with it.
    writeout(d);
    return nullptr;
}

}  // namespace zorv
