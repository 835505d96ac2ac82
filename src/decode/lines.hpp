// What the begin search and the decode loops share: the tests on the
// current line.
#pragma once

#include <cstring>

#include "decode/state.hpp"

namespace zorv {

// The current line begins with `word` (the tests stay inside the line, so
// a last line without a line feed is judged by its own characters alone).
inline bool linebegins(const Decoder& dec, const char* word, int n) {
    return dec.length >= n && std::memcmp(dec.inline_.get(), word, static_cast<std::size_t>(n)) == 0;
}
inline bool isbegin(const Decoder& dec) { return linebegins(dec, "begin ", 6); }
inline bool isend(const Decoder& dec) { return linebegins(dec, "end", 3); }
// `line` is an end line and nothing else: "end", blanks, tabs or a
// carriage return at most after it (a text line that begins with "end" is
// not one).
inline bool endonly(const char* line, int length) {
    if (length < 3 || std::memcmp(line, "end", 3) != 0) return false;
    for (int k = 3; k < length; ++k)
        if (line[k] != ' ' && line[k] != '\t' && line[k] != '\r') return false;
    return true;
}
inline bool isendonly(const Decoder& dec) { return endonly(dec.inline_.get(), dec.length); }

}  // namespace zorv
