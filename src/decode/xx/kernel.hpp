// The xx full-line kernel: the 60 characters of a full xx data line become
// its 45 bytes.  The plain kernel is the reference; the vector one, whose
// instruction set is chosen at its first call, gives the same.  This header
// needs only the standard library.
#pragma once

namespace zorv::xx {

// Decodes the 60 characters at in into 45 bytes at out (out needs 48) and
// tells whether every character is of the xx alphabet.  The bytes are
// written either way, a character outside the alphabet counting 0.
bool fullplain(const char* in, unsigned char* out);
bool fullfast(const char* in, unsigned char* out);
// The name of the instruction set that fullfast() uses.
const char* fasttarget();

}  // namespace zorv::xx
