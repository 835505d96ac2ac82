// Names as the run compares and checks them, the same on every host.
#pragma once

#include <string>
#include <string_view>

namespace zorv::host {

// The letters A to Z lower-cased, nothing else changed: how names (and
// keys) are folded when they are compared ignoring case.
inline char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
std::string lowered(std::string_view s);

// The name in the form in which this host's file system takes names to be
// the same ignoring letter case: two names are one when their folds are
// equal.  POSIX hosts fold as DOS did, the letters A to Z alone; Windows
// folds every letter, by the file system's own rule.
std::string foldcase(std::string_view name);

// A name that holds no path, so that it can only mean an entry of the
// directory itself: not empty, not "." or "..", and no "/", "\" or NUL.
bool bare(std::string_view name);

// Whether a name the user gives holds a directory: a "/" or a "\" in it,
// and on Windows also a drive ("C:x", "C:*.*", which mean the current
// directory of that drive).
bool withdirectory(std::string_view name);

}  // namespace zorv::host
