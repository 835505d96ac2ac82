// The input file set: the name list built from the directory, and the walk
// over it within the bounds of the name range.
#pragma once

#include <string>

#include "run/state.hpp"

namespace zorv {

// The list of all plain files (range method).
void readallname(Run& r);
// The list of the files that match the pattern (normal method).
void newreadallname(Run& r, const std::string& wildcard);

// Reads the entry at index into filename.
void getonename(Run& r);
// Hands on the next name inside the range.
BOOLEAN getnextname(Run& r);

}  // namespace zorv
