// The name walk: hands on the names of a list that lie within the bounds of
// the name range.  The last entry of a list is its end marker: it is read
// but never handed on by a normal step.
#include "fileset/fileset.hpp"

namespace zorv {

void getonename(Walk& w) {
    const std::size_t length = w.names.size() + (w.emptyend ? 1 : 0);
    if (w.index >= length) {
        // Past the end: nothing more to read.
        w.name = {};
        w.allread = true;
        return;
    }
    w.name = w.index < w.names.size() ? std::string_view(w.names[w.index]) : std::string_view();
    ++w.index;
    if (w.index >= length) w.allread = true;
}

bool getnextname(Walk& w) {
    getonename(w);
    if (w.allread) return false;
    if (!w.started) {
        if (w.name > w.bounds.upper) {
            w.allread = true;
            w.namefound = false;
            return false;
        }
        // Names below the lower bound at the start of the list are passed
        // over, at most up to the last entry.
        while (w.bounds.lower > w.name && !w.allread) getonename(w);
        if (w.name > w.bounds.upper) {
            w.allread = true;
            w.namefound = false;
            return false;
        }
        w.started = true;
        return true;
    }
    if (!(w.name > w.bounds.upper)) return true;
    w.allread = true;
    return false;
}

Selection selectnames(std::span<const std::string> list, const Bounds& bounds, bool emptyend) {
    Walk w;
    w.names = list;
    w.emptyend = emptyend;
    w.bounds = bounds;
    Selection s;
    while (!w.allread) {
        if (!getnextname(w)) break;
        // The entry just handed on is the one before the walk's index.
        if (w.allread) {
            s.atend = true;
        } else {
            if (s.count == 0) s.first = w.index - 1;
            ++s.count;
        }
    }
    s.found = w.namefound;
    return s;
}

}  // namespace zorv
