// The decode loop: every line of an input file is taken as data, as a
// terminator, or held; output files are written in blocks, closed at their
// end line, and carried on into the next input file when it is not reached.
#include <cstring>
#include <utility>

#include "decode/decode.hpp"
#include "decode/lines.hpp"
#include "report/messages.hpp"

namespace zorv {

namespace {

// The encoded characters that a byte count takes: four for three, and a
// part group for the rest (negative counts come out negative).
int charlength(int bytes) { return bytes * 4 / 3 + (bytes * 4 % 3 != 0 ? 1 : 0); }

void writefailed(Run& r) {
    say(r, fmt("Could not Write %s!\n", {r.outfilename}));
    r.outputfailed = true;
    // Nothing more of it is written, and nothing says that it was decoded.
    r.skipping = true;
}

// Hands what waits in outline to the output file.  Once a write has failed
// the rest of that file is dropped (and reported only the once); while the
// output could not be created there is nothing to write to.
void writeout(Run& r) {
    if (r.pos > 0 && r.ofp && !r.ofp->failed() && !r.ofp->write(r.outline.get(), static_cast<std::size_t>(r.pos)))
        writefailed(r);
    r.pos = 0;
}

void emptyheld(Run& r) {
    r.templine[0] = '\0';
    r.t_length = 0;
    r.temp_char_length = 0;
}

// The current line becomes the held line.
void hold(Run& r) {
    std::strncpy(r.templine.get(), r.inline_.get(), static_cast<std::size_t>(r.length));
    r.t_length = r.length;
    r.temp_char_length = r.char_length;
}

// Decodes the held short line (it is used up then).
void decodeheld(Run& r) {
    std::swap(r.inline_, r.templine);
    r.count = 1;
    r.char_length = r.temp_char_length - 1;
    decode(r);
    std::swap(r.inline_, r.templine);
    emptyheld(r);
}

// The end line of the open output file has been registered.
void endoutput(Run& r) {
    closeoutput(r);
    if (!r.skipping) say(r, fmt("The UUDeCoded File is %s\n", {r.outfilename}));
    r.uuend = false;
    r.found = false;
    emptyheld(r);
}

// A begin line came while an output file is open and no end line was seen:
// that file is given up as it stands.
void giveup(Run& r) {
    closeoutput(r);
    if (!r.skipping) say(r, fmt("The UUDeCoded File is %s\n", {r.outfilename}));
    say(r, "END Line not Found, UUdeCoded File may Exist Errors!\n");
    if (!r.onefile)
        say(r, fmt("Go On Reading.. %s                  \r", {r.filename}), fmt("Go On Reading.. %s\n", {r.filename}));
}

// One line of the decode loop (not the reader's empty last call).
void takeline(Run& r) {
    if (isbegin(r) && !r.uuend) {
        r.namelength = 0;
        if (heldisend(r)) {
            // The end line just before it closes the open file as complete.
            endoutput(r);
            startoutput(r);
        } else {
            giveup(r);
            getname(r);
        }
    }

    switch (lineclass(r)) {
    case LineClass::full:
    case LineClass::fullextra:
        decode(r);
        break;
    case LineClass::terminator:
        // Only a short data line waiting for it is decoded, and only once.
        if (heldshort(r)) decodeheld(r);
        break;
    case LineClass::other:
        if (heldshort(r)) {
            // A terminator of one blank that lost its blank on the way
            // leaves the short line waiting; an end line without any
            // terminator before it still takes the short line in.
            if (r.length == 0) break;
            if (isend(r)) decodeheld(r);
        }
        if (heldisend(r)) r.uuend = true;
        hold(r);
        break;
    }
}

}  // namespace

LineClass lineclass(Run& r) {
    const char* const line = r.inline_.get();
    r.bytes = static_cast<signed char>(line[0]) - 32;
    r.char_length = charlength(r.bytes);
    if (line[0] == 'M' && r.length == r.char_length + 1) return LineClass::full;
    if ((r.length == 1 && (line[0] == '`' || line[0] == ' ')) || (r.length == 2 && line[0] == '`' && line[1] == '`'))
        return LineClass::terminator;
    if (line[0] == 'M' && r.length == r.char_length + 2) return LineClass::fullextra;
    return LineClass::other;
}

BOOLEAN heldshort(const Run& r) {
    const int first = static_cast<unsigned char>(r.templine[0]);
    if (first < '!' || first > 'M') return false;
    const int bytes = first - 32;
    const int after = r.t_length - 1;
    return charlength(bytes) <= after && after <= 4 * ((bytes + 2) / 3) + 1;
}

void closeoutput(Run& r) {
    writeout(r);
    if (!r.ofp) return;
    const bool reported = r.ofp->failed();
    const bool ok = r.ofp->close();
    r.ofp.reset();
    if (!ok && !reported) writefailed(r);
}

void processfile(Run& r) {
    r.ifp.reset();
    r.ifp = r.dir.open_text(r.filename);
    if (!r.ifp) {
        say(r, fmt("Could not Open %s\r", {r.filename}), fmt("Could not Open %s\n", {r.filename}));
        return;
    }
    r.opened = true;
    say(r, fmt("Reading........ %s                            \r", {r.filename}),
        fmt("Reading........ %s\n", {r.filename}));
    if (begin_found(r) || r.found) process(r);
}

void process(Run& r) {
    r.pos = 0;
    while (!r.endfile) {
        r.count = 1;
        readline(r);
        // The reader's empty last call brings no line: it only lets an end
        // line that ended the file be registered.
        if (!r.endfile || r.length > 0) takeline(r);
        if (r.endfile && heldisend(r)) r.uuend = true;
        if (r.pos > kOutlineFlush) writeout(r);
        if (r.found && r.uuend) {
            endoutput(r);
            if (!begin_found(r)) return;
        }
    }
    // The input file ends with the output file open: the next input file
    // goes on with it.
    writeout(r);
}

}  // namespace zorv
