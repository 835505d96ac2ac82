// xxencoding: begin and end lines as in uu, data lines in the xx alphabet.
// Which of the two a posting is, is told by the first line after its begin
// line that is shaped like data: a uu full line always begins with "M",
// an xx full line always with "h", which can never start a uu data line.
#pragma once

#include "decode/xx/alphabet.hpp"

namespace zorv::xx {

enum class Encoding { undecided, uu, xx };

// What the line (its line feed not counted) shows about the encoding of
// the data after a begin line:
// - uu for a uu full line ("M" and 60 or 61 characters) and for a short
//   data line that is well formed in the uu alphabet, so that a uu posting
//   stays uu whatever follows;
// - xx for an xx full line ("h" and 60 or 61 characters, the 60 all of the
//   xx alphabet) and for a well-formed short xx data line that is no uu
//   data line;
// - undecided for anything else (text, empty lines, terminators).
Encoding lineencoding(const char* line, int length);

// Decodes one data line of the alphabet: the byte count its length
// character calls for, from the characters after it.  Returns the bytes
// written (at most 45), or -1 when the line is no data line: a length
// character outside 0 to 45 bytes, or too few characters for its count.
int decodeline(const lines::Alphabet& a, const char* line, int length, unsigned char* out);

}  // namespace zorv::xx
