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
    couldnot(r, "Write", r.out.outfilename, FileOf::output);
    // Nothing more of it is written, and nothing says that it was decoded.
    r.out.skipping = true;
}

// Hands what waits in outline to the output file.  Once a write has failed
// the rest of that file is dropped (and reported only the once); while the
// output could not be created there is nothing to write to.
void writeout(Run& r) {
    if (r.dec.pos > 0 && r.out.ofp && !r.out.ofp->failed() &&
        !r.out.ofp->write(r.dec.outline.get(), static_cast<std::size_t>(r.dec.pos)))
        writefailed(r);
    r.dec.pos = 0;
}

void emptyheld(Run& r) {
    r.dec.templine[0] = '\0';
    r.dec.t_length = 0;
    r.dec.temp_char_length = 0;
}

// The current line becomes the held line.
void hold(Run& r) {
    std::strncpy(r.dec.templine.get(), r.dec.inline_.get(), static_cast<std::size_t>(r.dec.length));
    r.dec.t_length = r.dec.length;
    r.dec.temp_char_length = r.dec.char_length;
    r.dec.heldwaits = true;
}

// Decodes the current line.
void decodeline(Run& r) {
    decode(r);
    datalines(r, 1);
}

// Decodes the held short line (it is used up then).
void decodeheld(Run& r) {
    r.dec.char_length = r.dec.temp_char_length - 1;
    const Decoded d = kernels::uukernel().groups(r.dec.templine.get() + 1, r.dec.char_length, r.dec.outline.get() + r.dec.pos);
    r.dec.count = 1 + d.chars;
    r.dec.pos += d.bytes;
    datalines(r, 1);
    emptyheld(r);
}

// One line of the decode loop (not the reader's empty last call).
void takeline(Run& r) {
    if (isbegin(r) && !r.out.uuend) {
        if (heldisend(r)) {
            // The end line just before it closes the open file as complete.
            finishoutput(r, OutputEnd::endline);
            startoutput(r);
        } else {
            finishoutput(r, OutputEnd::givenup);
            getname(r);
        }
    }

    switch (lineclass(r)) {
    case LineClass::full:
    case LineClass::fullextra:
        decodeline(r);
        // A short line held before full lines was not the last one: nothing
        // takes it in any more.
        r.dec.heldwaits = false;
        break;
    case LineClass::terminator:
        // Only a short data line waiting right before it is decoded, and
        // only once.
        if (heldshort(r) && r.dec.heldwaits) decodeheld(r);
        break;
    case LineClass::other:
        if (heldshort(r) && r.dec.heldwaits) {
            // Right behind the short line, a terminator of one blank that
            // lost its blank on the way leaves it waiting; an end line
            // without any terminator before it still takes it in.
            if (r.dec.length == 0) break;
            if (isend(r)) decodeheld(r);
        }
        if (heldisend(r)) r.out.uuend = true;
        hold(r);
        break;
    }
}

}  // namespace

LineClass lineclass(Run& r) {
    const char* const line = r.dec.inline_.get();
    const int bytes = static_cast<signed char>(line[0]) - 32;
    r.dec.char_length = charlength(bytes);
    if (line[0] == 'M' && r.dec.length == r.dec.char_length + 1) return LineClass::full;
    if ((r.dec.length == 1 && (line[0] == '`' || line[0] == ' ')) || (r.dec.length == 2 && line[0] == '`' && line[1] == '`'))
        return LineClass::terminator;
    if (line[0] == 'M' && r.dec.length == r.dec.char_length + 2) return LineClass::fullextra;
    return LineClass::other;
}

BOOLEAN heldshort(const Run& r) {
    const int first = static_cast<unsigned char>(r.dec.templine[0]);
    if (first < '!' || first > 'M') return false;
    const int bytes = first - 32;
    const int after = r.dec.t_length - 1;
    return charlength(bytes) <= after && after <= 4 * ((bytes + 2) / 3) + 1;
}

void datalines(Run& r, int n) {
    if (r.out.current && !r.out.current->inputs.empty()) r.out.current->inputs.back().datalines += n;
}

void startrecord(Run& r) {
    OutputRecord rec;
    rec.name = r.out.outfilename;
    rec.failed = r.out.skipping;
    rec.inputs.push_back({r.walk.filename, 0});
    r.out.current = std::move(rec);
}

void finishoutput(Run& r, OutputEnd how) {
    closeoutput(r);
    switch (how) {
    case OutputEnd::endline:
        if (!r.out.skipping) say(r, fmt("The UUDeCoded File is %s\n", {r.out.outfilename}));
        r.out.uuend = false;
        r.out.found = false;
        emptyheld(r);
        break;
    case OutputEnd::givenup:
        if (!r.out.skipping) say(r, fmt("The UUDeCoded File is %s\n", {r.out.outfilename}));
        say(r, "END Line not Found, UUdeCoded File may Exist Errors!\n");
        if (!r.opt.onefile)
            say(r, fmt("Go On Reading.. %s                  \r", {r.walk.filename}),
                fmt("Go On Reading.. %s\n", {r.walk.filename}));
        break;
    case OutputEnd::open:
        // Still open at the final report: the file is closed first, so that
        // a failed close is known and such a file is not reported as decoded.
        if (!r.out.skipping) say(r, fmt("The UUDeCoded File is %s        \n", {r.out.outfilename}));
        if (!r.out.uuend) say(r, "END Line not Found, UUDeCoded File may Exist Errors!\n");
        break;
    case OutputEnd::stopped:
        break;
    }
    if (r.out.current) {
        // The end line is registered while the file that holds (or follows)
        // it is read: the record's last input.
        if (how == OutputEnd::endline) r.out.current->endinput = static_cast<int>(r.out.current->inputs.size()) - 1;
        r.out.current->failed = r.out.current->failed || r.out.skipping;
        r.out.current->how = how;
        r.out.finished.push_back(std::move(*r.out.current));
        r.out.current.reset();
    }
}

void closeoutput(Run& r) {
    writeout(r);
    if (!r.out.ofp) return;
    const bool reported = r.out.ofp->failed();
    const bool ok = r.out.ofp->close();
    r.out.ofp.reset();
    if (!ok && !reported) writefailed(r);
}

void processfile(Run& r) {
    r.dec.ifp.reset();
    r.dec.ifp = r.dir.open_text(r.walk.filename);
    if (!r.dec.ifp) {
        say(r, fmt("Could not Open %s\r", {r.walk.filename}), fmt("Could not Open %s\n", {r.walk.filename}));
        return;
    }
    r.out.opened = true;
    say(r, fmt("Reading........ %s                            \r", {r.walk.filename}),
        fmt("Reading........ %s\n", {r.walk.filename}));
    // An output carried on from the files before reads this one too.
    if (r.out.found && r.out.current) r.out.current->inputs.push_back({r.walk.filename, 0});
    if (begin_found(r) || r.out.found) process(r);
}

int decodestep(Run& r, bool bulk) {
    r.dec.count = 1;
    int lines = bulk ? takefull(r) : 0;
    if (lines == 0) {
        lines = 1;
        readline(r);
        // The reader's empty last call brings no line: it only lets an end
        // line that ended the file be registered.
        if (!r.dec.endfile || r.dec.length > 0) takeline(r);
        if (r.dec.endfile && heldisend(r)) r.out.uuend = true;
    }
    if (r.dec.pos > kOutlineFlush) writeout(r);
    if (r.out.found && r.out.uuend) {
        finishoutput(r, OutputEnd::endline);
        if (!begin_found(r)) return 0;
    }
    return lines;
}

void process(Run& r) {
    r.dec.pos = 0;
    while (!r.dec.endfile)
        if (decodestep(r, true) == 0) return;
    // The input file ends with the output file open: the next input file
    // goes on with it.
    writeout(r);
}

}  // namespace zorv
