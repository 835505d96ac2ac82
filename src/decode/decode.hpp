// UU decoding: the line reader (the group decoder is the uu kernel,
// decode/kernels/uu.hpp), the begin line and the naming of output files,
// and the per-file decode loop.
#pragma once

#include <string>
#include <string_view>

#include "decode/kernels/uu.hpp"
#include "run/state.hpp"

namespace zorv {

// Reads the next line of ifp into inline_ (length, endfile).
void readline(Run& r);
// Decodes char_length characters of inline_ from count into outline at pos.
void decode(Run& r);

// The 8.3 form of an output name: the part before the last dot keeps at
// most eight characters (its first and last four when longer), the
// extension at most three, a dot with nothing after it goes, and any
// character but letters, digits, ".", "-" and "#" becomes "_".
struct ShortName {
    std::string name;
    bool shortened = false;  // its length changed (the user is asked then)
};
ShortName shortname(std::string_view name);

// Searches the current input file for a begin line and opens its output.
BOOLEAN begin_found(Run& r);
// Takes the name from the begin line in inline_, converts, asks, opens ofp.
void getname(Run& r);
// Turns outfilename into its 8.3 form.
void truncation(Run& r);

// Opens the input file named in filename and decodes it.
void processfile(Run& r);
// The decode loop over the rest of the open input file.
void process(Run& r);
// One pass of that loop: the next line (with bulk, a run of full data lines
// when they stand next in the reader's buffer), then a block written out
// when more than 30000 bytes wait, and an output finished at its
// registered end line.  Returns the lines taken, or 0 when the loop ends
// there because the search for a further begin line read the file to its
// end.
int decodestep(Run& r, bool bulk);
// Takes the full data lines (61 or 62 characters, beginning with "M") that
// stand whole next in the reader's buffer, while the line last taken was
// one too, decoding them straight from there: no copy, no line class.  It
// stops at any other line, at the end of the buffer, and after the line
// that leaves more than 30000 bytes waiting.  It leaves what taking those
// lines one by one leaves for the next step and the user (the bytes
// waiting, the held line, the records); the line buffer keeps the first
// line of the run.  Returns the lines taken.
int takefull(Run& r);

// Writes out what waits in outline and closes the output file; reports a
// failed write or close.
void closeoutput(Run& r);

// Finishes the open output: closes it, reports how it ended (as the place
// that finishes it reports it) and records that in its record.
void finishoutput(Run& r, OutputEnd how);

// How the decode loop takes the line in inline_: sets bytes and
// char_length from its length character, then tells a full data line ("M"
// and 60 characters), a terminator line (one backquote, one blank or two
// backquotes), a full data line with one extra character, or any other
// line, which becomes the held line.
enum class LineClass { full, terminator, fullextra, other };
LineClass lineclass(Run& r);

// The held line is a well-formed short data line that is not yet decoded:
// its length character lies from "!" to "M" and the characters after it
// are at least as many as its byte count needs and at most one more than
// its whole groups take.  (A held line is emptied once it is decoded.)
BOOLEAN heldshort(const Run& r);

}  // namespace zorv
