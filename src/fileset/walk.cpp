// The name walk: hands on the names of a list that lie within the bounds of
// the name range.  The last entry of a list is its end marker: it is read
// but never handed on by a normal step.
#include "fileset/fileset.hpp"

namespace zorv {

void getonename(Walk& w) {
    const std::size_t length = w.names ? w.names->size() : 0;
    if (w.index >= length) {
        // Past the end: nothing more to read.
        w.name.clear();
        w.allread = true;
        return;
    }
    w.name = (*w.names)[w.index++];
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

Selection selectnames(const std::vector<std::string>& list, const Bounds& bounds) {
    Walk w;
    w.names = &list;
    w.bounds = bounds;
    Selection s;
    while (!w.allread) {
        if (!getnextname(w)) break;
        if (w.allread)
            s.atend = w.name;
        else
            s.names.push_back(w.name);
    }
    s.found = w.namefound;
    return s;
}

}  // namespace zorv
