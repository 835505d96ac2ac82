// The name walk: hands on the names of the list that lie within the bounds
// tempname1 and tempname2.  The last entry of a list is its end marker: it
// is read but never handed on.
#include <algorithm>

#include "fileset/fileset.hpp"

namespace zorv {

void getonename(Run& r) {
    const std::size_t length = static_cast<std::size_t>(std::max(r.listlength, 0));
    const std::size_t start = static_cast<std::size_t>(std::max(r.index, 0));
    if (start >= length || start >= r.namelist.size()) {
        // Past the end: nothing more to read.
        r.filename.clear();
        r.allread = true;
        return;
    }
    const std::size_t limit = std::min(length, r.namelist.size());
    std::size_t end = r.namelist.find('\n', start);
    if (end == std::string::npos || end > limit) end = limit;
    r.filename.assign(r.namelist, start, end - start);
    r.index = static_cast<int>(end + 1);
    if (static_cast<std::size_t>(r.index) >= length) r.allread = true;
}

BOOLEAN getnextname(Run& r) {
    getonename(r);
    if (r.allread) return false;
    if (r.firstname) {
        if (r.filename > r.tempname2) {
            r.allread = true;
            r.namefound = false;
            return false;
        }
        // Names below the lower bound at the start of the list are passed
        // over, at most up to the last entry.
        while (r.tempname1 > r.filename && !r.allread) getonename(r);
        if (r.filename > r.tempname2) {
            r.allread = true;
            r.namefound = false;
            return false;
        }
        r.firstname = false;
        return true;
    }
    if (!(r.filename > r.tempname2)) return true;
    r.allread = true;
    return false;
}

}  // namespace zorv
