// UU decoding: the line reader and group decoder, the begin line, and the
// per-file decode loop.  Every routine takes the parts of the run it works
// on (see Decoding in decode/output.hpp).
#pragma once

#include <string>
#include <string_view>

#include "decode/output.hpp"
#include "decode/state.hpp"

namespace zorv {

// Reads the next line of ifp into inline_ (length, endfile).
void readline(Decoder& dec);
// Decodes char_length characters of inline_ from count into outline at pos.
void decode(Decoder& dec);

// ---- the pure cores

// What decoding a run of encoded characters took and gave.
struct Decoded {
    int chars;  // characters read
    int bytes;  // bytes written
};
// Decodes char_length encoded characters: whole groups of four give three
// bytes each; a tail of one to three characters gives as many bytes and
// reads one character more.  Nothing for a count of 0 or less.
Decoded uudecode(const char* in, int char_length, unsigned char* out);
// Decodes the 60 encoded characters of a full data line into 45 bytes, and
// tells whether every one of them has a code of 32 or more (no line feed,
// carriage return or Ctrl-Z among them).  The 45 bytes are written either
// way.
bool uudecodefull(const char* in, unsigned char* out);

// The same two cores on the vector unit, the instruction set chosen when
// first called, for the machine the program runs on; their results are
// those above, byte for byte.  Built without vector support, they are the
// cores above.
Decoded uudecode_simd(const char* in, int char_length, unsigned char* out);
bool uudecodefull_simd(const char* in, unsigned char* out);
// The full-line core that uudecodefull_simd() calls now, for a caller that
// decodes many lines at once.
using FullLineDecoder = bool (*)(const char* in, unsigned char* out);
FullLineDecoder fulllinedecoder();
// The name of the instruction set that the vector cores use.
const char* simdtarget();

// The 8.3 form of an output name: the part before the last dot keeps at
// most eight characters (its first and last four when longer), the
// extension at most three, a dot with nothing after it goes, and any
// character but letters, digits, ".", "-" and "#" becomes "_".
struct ShortName {
    std::string name;
    bool shortened = false;  // its length changed (the user is asked then)
};
ShortName shortname(std::string_view name);
// Turns an output name into its 8.3 form.
void truncation(std::string& outfilename);

// Searches the current input file for a begin line and opens its output.
bool begin_found(Decoding& d);
// Takes the name from the begin line in inline_ and starts its output
// (converts, asks, opens).
void getname(Decoding& d);
// Starts the output of the begin line in inline_, announces it (unless it
// could not be created).
void startoutput(Decoding& d);

// Opens the input file `name` and decodes it: an output carried on from
// the files before goes on, and every start of encoded data in it is taken
// by the decoder of its encoding.
void processfile(Decoding& d, const std::string& name);
// Closes the input file read last, which stays open after processfile()
// until the run has given its final report.
void closeinput(Decoder& dec);
// The decode loop over the rest of the open input file, while a uu output
// is open.  Returns the decoder that claimed a line after that output
// ended, or null once the file is read to its end.
const Encoding* process(Decoding& d);
// One pass of that loop: the next line (with bulk, a run of full data lines
// when they stand next in the reader's buffer), then a block written out
// when more than 30000 bytes wait, and an output finished at its
// registered end line.  Returns the lines taken, or 0 when the loop ends
// there because the search for a further start read the file to its end
// (or found the start of another encoding, left in `next`).
int decodestep(Decoding& d, bool bulk, const Encoding** next = nullptr);
// Takes the full data lines (61 or 62 characters, beginning with "M") that
// stand whole next in the reader's buffer, while the line last taken was
// one too, decoding them straight from there: no copy, no line class.  It
// stops at any other line, at the end of the buffer, and after the line
// that leaves more than 30000 bytes waiting; it leaves the state that
// taking those lines one by one leaves.  Returns the lines taken.
int takefull(Decoding& d);

// How the decode loop takes a line (`line` holds `length` characters and,
// readable after them, its line feed): its length character gives the
// characters decode() takes from it; it is a full data line ("M" and 60
// characters), a terminator line (one backquote, one blank or two
// backquotes), a full data line with one extra character, or any other
// line, which becomes the held line.
enum class LineClass { full, terminator, fullextra, other };
struct LineShape {
    LineClass cls;
    int char_length;
};
LineShape lineclass(const char* line, int length);

// The held line (`length` characters) is a well-formed short data line
// that is not yet decoded: its length character lies from "!" to "M" and
// the characters after it are at least as many as its byte count needs and
// at most one more than its whole groups take.  (A held line is emptied
// once it is decoded.)
bool heldshort(const char* held, int length);

}  // namespace zorv
