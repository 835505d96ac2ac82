// The input file set: the name list built from the directory, and the walk
// over it within the bounds of the name range.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/files.hpp"
#include "run/state.hpp"

namespace zorv {

// The list of all plain files (range method).
void readallname(Run& r);
// The list of the files of the current directory that match the pattern
// (normal method), or any of the patterns: each such file once, in the
// listing order, the end marker last.
void newreadallname(Run& r, const std::string& wildcard);
void newreadallname(Run& r, const std::vector<std::string>& wildcards);

// Reads the entry at index into filename.
void getonename(Run& r);
// Hands on the next name inside the range.
BOOLEAN getnextname(Run& r);

// ---- the pure pieces of the listing, on plain names

// The end marker of a name list.  The listing of the current directory
// holds it once wherever the pattern matches it (as if a file of that name
// stood there), after every other name; the walk reads it but never hands
// it on.
inline constexpr const char* kScratchName = "~~~~~~~~.~~~";

// DOS-style matching, ignoring ASCII letter case: "*" matches any run of
// characters (none too), "?" exactly one, anything else itself; a pattern
// that ends in ".*" also matches a name without a dot by what stands
// before the ".*".
bool dosmatch(std::string_view pattern, std::string_view name);

// The listing order: by the name part (before the last dot, the whole name
// without a dot), then by the extension (after the last dot), each byte by
// byte on unsigned values; the scratch name after everything.
bool listorder(std::string_view a, std::string_view b);

// The listing of one directory from its raw entries: regular files whose
// name neither begins with a dot nor holds a line feed, a carriage return
// or a Ctrl-Z, lower-cased, each lower-cased name once, those that match
// the pattern (all when there is none), in listing order.  With
// `withscratch` (a listing of the current directory) the scratch name is
// there once when the pattern matches it.
std::vector<std::string> makelisting(const std::vector<host::DirEntry>& entries,
                                     std::optional<std::string_view> pattern, bool withscratch);
// The same with several patterns: the names that any of them matches, each
// once.
std::vector<std::string> makelisting(const std::vector<host::DirEntry>& entries,
                                     const std::vector<std::string>& patterns, bool withscratch);

// Whether a name given for a list run holds a directory ("sub/a.01",
// "../x", "sub\x"): the listing gives bare names of the current directory
// only, so such a name could only fail or pick the wrong file here.
bool namewithdirectory(std::string_view name);

// A name list: every name followed by a line feed.
std::string namelistof(const std::vector<std::string>& names);
// The names of a name list from position `from` on, in order (empty
// entries left out).
std::vector<std::string> namesof(const std::string& namelist, int from);

// The name list of the range method: every listed name followed by a line
// feed, with the OK list's name left as an empty entry and the log's name
// left out (unless it is the last name, which is then the end marker).
std::string allnamelist(const std::vector<std::string>& listing);

// The name list of the normal method: every listed name followed by a line
// feed, and the end marker appended when the listing does not already end
// in a name that counts as one.
std::string patternnamelist(const std::vector<std::string>& listing);

}  // namespace zorv
