// The uu decoder (which reads xx data lines too): the begin line, the
// decode loop over the lines after it, and the line tests it takes inline.
// The group decoder is the uu kernel (decode/kernels/uu.hpp).
#pragma once

#include <string>

#include "decode/decode.hpp"
#include "decode/encoding.hpp"
#include "decode/kernels/uu.hpp"

namespace zorv {

// The uu decoder: a begin line starts its data.
extern const Encoding kUuEncoding;

// Decodes char_length characters of inline_ from count into outline at pos.
void decode(Decoder& dec);

// Searches the current input file for a begin line and opens its output.
bool begin_found(Decoding& d);
// Takes the name from the begin line in inline_ and starts its output
// (converts, asks, opens).
void getname(Decoding& d);
// Starts the output of the begin line in inline_, announces it (unless it
// could not be created).
void startoutput(Decoding& d);

// The decode loop over the rest of the open input file, while a uu output
// is open.  Returns the decoder that claimed a line after that output
// ended, or null once the file is read to its end.
const Encoding* process(Decoding& d);
// One pass of that loop: the next line (with bulk, a run of full data lines
// when they stand next in the reader's buffer), then a block written out
// when more than 30000 bytes wait, and an output finished at its
// registered end line.  Returns the lines taken, or 0 when the loop ends
// there because the search for a further start read the file to its end
// (or found the start of another encoding, whose decoder owns the output
// it opened).
int decodestep(Decoding& d, bool bulk);
// Takes the full data lines (61 or 62 characters, beginning with "M") that
// stand whole next in the reader's buffer, while the line last taken was
// one too, decoding them straight from there: no copy, no line class.  It
// stops at any other line, at the end of the buffer, and after the line
// that leaves more than 30000 bytes waiting.  It leaves what taking those
// lines one by one leaves for the next step and the user (the bytes
// waiting, the held line, the records); the line buffer keeps the first
// line of the run.  Returns the lines taken.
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
inline LineShape lineclass(const char* line, int length);

// The held line (`length` characters) is a well-formed short data line
// that is not yet decoded: its length character lies from "!" to "M" and
// the characters after it are at least as many as its byte count needs and
// at most one more than its whole groups take.  (A held line is emptied
// once it is decoded.)
inline bool heldshort(const char* held, int length);

// ---- the line tests, here so that the decode loop takes them inline

inline LineShape lineclass(const char* line, int length) {
    const int bytes = static_cast<signed char>(line[0]) - 32;
    const int char_length = charlength(bytes);
    if (line[0] == 'M' && length == char_length + 1) return {LineClass::full, char_length};
    if ((length == 1 && (line[0] == '`' || line[0] == ' ')) || (length == 2 && line[0] == '`' && line[1] == '`'))
        return {LineClass::terminator, char_length};
    if (line[0] == 'M' && length == char_length + 2) return {LineClass::fullextra, char_length};
    return {LineClass::other, char_length};
}

inline bool heldshort(const char* held, int length) {
    const int first = static_cast<unsigned char>(held[0]);
    if (first < '!' || first > 'M') return false;
    const int bytes = first - 32;
    const int after = length - 1;
    return charlength(bytes) <= after && after <= 4 * ((bytes + 2) / 3) + 1;
}

}  // namespace zorv
