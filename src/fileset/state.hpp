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
    // No bounds at all (a pattern run): every name of the list is handed
    // on, whatever bytes it holds.
    bool all = false;
};

// How the walk knows a name list's end.
enum class ListEnd {
    last,   // the last entry is the end marker: read, never handed on
    empty,  // an empty entry follows the names, as the end marker
    above,  // the names end the list: after them comes an end that lies
            // above every bound, and that no name can equal
};

// A walk over a name list: the names of the input files, then the end.
struct Walk {
    std::span<const std::string> names;
    ListEnd end = ListEnd::last;
    bool atabove = false;    // the entry read last is the end above every bound
    Bounds bounds;
    std::size_t index = 0;   // the entry read next
    std::string_view name;   // the entry read last
    bool started = false;    // the first name in range has been handed on
    bool allread = false;    // the walk is exhausted
    bool namefound = true;   // the range held a name (cleared by the walk)
};

}  // namespace zorv
