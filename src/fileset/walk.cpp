// The name walk: hands on the names of the list that lie within the bounds
// tempname1 and tempname2.  The last entry of a list is its end marker: it
// is read but never handed on.
#include <algorithm>

#include "fileset/fileset.hpp"

namespace zorv {

void getonename(Run& r) {
    const std::size_t length = r.walk.namelist.size();
    const std::size_t start = static_cast<std::size_t>(std::max(r.walk.index, 0));
    if (start >= length) {
        // Past the end: nothing more to read.
        r.walk.filename.clear();
        r.walk.allread = true;
        return;
    }
    std::size_t end = r.walk.namelist.find('\n', start);
    if (end == std::string::npos) end = length;
    r.walk.filename.assign(r.walk.namelist, start, end - start);
    r.walk.index = static_cast<int>(end + 1);
    if (static_cast<std::size_t>(r.walk.index) >= length) r.walk.allread = true;
}

BOOLEAN getnextname(Run& r) {
    getonename(r);
    if (r.walk.allread) return false;
    if (r.walk.firstname) {
        if (r.walk.filename > r.walk.tempname2) {
            r.walk.allread = true;
            r.walk.namefound = false;
            return false;
        }
        // Names below the lower bound at the start of the list are passed
        // over, at most up to the last entry.
        while (r.walk.tempname1 > r.walk.filename && !r.walk.allread) getonename(r);
        if (r.walk.filename > r.walk.tempname2) {
            r.walk.allread = true;
            r.walk.namefound = false;
            return false;
        }
        r.walk.firstname = false;
        return true;
    }
    if (!(r.walk.filename > r.walk.tempname2)) return true;
    r.walk.allread = true;
    return false;
}

}  // namespace zorv
