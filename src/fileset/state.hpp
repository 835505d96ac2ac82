// The input file set's walk: a cursor over a name list.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zorv {

// The bounds of the name range: the walk hands on the names from the first
// that is not below `lower` up to the first that is above `upper` (bytes
// compared as unsigned values).
struct Bounds {
    std::string lower;
    std::string upper;
};

// A walk over a name list: the names of the input files, the end marker
// last (the walk reads it but never hands it on).
struct Walk {
    std::span<const std::string> names;
    bool emptyend = false;   // an empty entry follows the names, as the end marker
    Bounds bounds;
    std::size_t index = 0;   // the entry read next
    std::string_view name;   // the entry read last
    bool started = false;    // the first name in range has been handed on
    bool allread = false;    // the walk is exhausted
    bool namefound = true;   // the range held a name (cleared by the walk)
};

}  // namespace zorv
