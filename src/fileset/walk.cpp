// The name walk: hands on the names of a list that lie within the bounds of
// the name range.  The end of a list (its last entry, an empty entry after
// it, or an end above every bound) is read but never handed on by a
// normal step.
#include "fileset/fileset.hpp"

namespace zorv {

namespace {

bool aboveupper(const Walk& w) { return w.atabove || w.name > w.bounds.upper; }
bool belowlower(const Walk& w) { return !w.atabove && w.bounds.lower > w.name; }

}  // namespace

void getonename(Walk& w) {
    const std::size_t length = w.names.size() + (w.end == ListEnd::last ? 0 : 1);
    if (w.index >= length) {
        // Past the end: nothing more to read.
        w.name = {};
        w.allread = true;
        return;
    }
    w.name = w.index < w.names.size() ? std::string_view(w.names[w.index]) : std::string_view();
    w.atabove = w.index >= w.names.size() && w.end == ListEnd::above;
    ++w.index;
    if (w.index >= length) w.allread = true;
}

bool getnextname(Walk& w) {
    getonename(w);
    if (w.allread) return false;
    if (!w.started) {
        if (aboveupper(w)) {
            w.allread = true;
            w.namefound = false;
            return false;
        }
        // Names below the lower bound at the start of the list are passed
        // over, at most up to the last entry.
        while (belowlower(w) && !w.allread) getonename(w);
        if (aboveupper(w)) {
            w.allread = true;
            w.namefound = false;
            return false;
        }
        w.started = true;
        return true;
    }
    if (!aboveupper(w)) return true;
    w.allread = true;
    return false;
}

Selection selectnames(std::span<const std::string> list, const Bounds& bounds, ListEnd end) {
    // A pattern run walks its whole list.
    if (bounds.all) return Selection{0, list.size(), false, true};
    Walk w;
    w.names = list;
    w.end = end;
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
