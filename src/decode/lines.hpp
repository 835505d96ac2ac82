// What the begin search and the decode loop share: the tests on the current
// and the held line, and the start of a new output file.
#pragma once

#include <cstring>

#include "run/state.hpp"

namespace zorv {

// The current line begins with `word` (the tests stay inside the line, so
// a last line without a line feed is judged by its own characters alone).
inline bool linebegins(const Run& r, const char* word, int n) {
    return r.dec.length >= n && std::memcmp(r.dec.inline_.get(), word, static_cast<std::size_t>(n)) == 0;
}
inline bool isbegin(const Run& r) { return linebegins(r, "begin ", 6); }
inline bool isend(const Run& r) { return linebegins(r, "end", 3); }

// The held line is an end line: it begins with "end".
inline bool heldisend(const Run& r) {
    return r.dec.t_length >= 3 && std::memcmp(r.dec.templine.get(), "end", 3) == 0;
}

// Names and opens the output file of the begin line in inline_, announces
// it (unless it could not be created) and marks it open.
void startoutput(Run& r);

// n data lines of the current input file went into the open output.
void datalines(Run& r, int n);

// Starts the record of the output just named and opened (or not), read
// from the current input file.
void startrecord(Run& r);

}  // namespace zorv
