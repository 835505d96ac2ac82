// The input file set's part of the run: the name list and the walk over it.
#pragma once

#include <string>
#include <vector>

namespace zorv {

struct Walk {
    // The names of the input files, each followed by a line feed, the end
    // marker last; after the ordering step, the decode list (its last entry
    // empty).  The walk reads it up to its end: its length is the list's.
    std::string namelist;
    int index = 0;             // where the next name is read
    std::string filename;      // the name the walk handed on last
    std::string wildcard;      // the pattern of a normal run (its last name)
    // Every name of a normal run given several, as typed: the files that
    // any of them matches are listed.  Empty: wildcard alone.
    std::vector<std::string> wildcards;
    std::string tempname1;     // lower bound of the name range
    std::string tempname2;     // upper bound of the name range
    bool firstname = true;     // the next step is the walk's first
    bool allread = false;      // the walk is exhausted
    bool namefound = false;    // the range held a name (cleared by the walk)
};

}  // namespace zorv
