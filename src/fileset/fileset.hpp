// The input file set: the name list built from the directory, and the walk
// over it within the bounds of the name range.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ask/ask.hpp"
#include "fileset/state.hpp"
#include "host/files.hpp"

namespace zorv {

// The name list of the range method: every listed file of the directory,
// the OK list's name left as an empty entry and the log's name left out
// (unless it is the last name, which is then the end marker).
std::vector<std::string> readallname(host::Dir& dir);
// The name list of the normal method: the files of the current directory
// that match any of the patterns, each such file once, in the listing
// order, the end marker last.
std::vector<std::string> newreadallname(host::Dir& dir, const std::vector<std::string>& wildcards);

// Reads the walk's next entry into name.
void getonename(Walk& w);
// Hands on the next name inside the range (in w.name): true when there is
// one.  The last entry comes with the end of the walk (allread set).
bool getnextname(Walk& w);

// What a walk over a name list hands on.  The walk passes over names
// below the lower bound at the start only, then hands on each entry until
// one lies above the upper bound, so what it hands on is one stretch of
// the list.
struct Selection {
    // The names handed on while the walk goes on: entries first to
    // first + count - 1, in list order.
    std::size_t first = 0;
    std::size_t count = 0;
    // The last entry was handed on together with the end of the walk: it
    // was reached while names below the lower bound at the start were
    // passed over.  (A normal step never hands the last entry on.)
    bool atend = false;
    // False when the range held no name at the start of the list.
    bool found = true;

    // Those names in `list` (the list the selection was made from).
    std::span<const std::string> names(std::span<const std::string> list) const { return list.subspan(first, count); }
};
// The whole walk over `list` within `bounds`; with `emptyend`, an empty
// entry after the names is the list's end marker.
Selection selectnames(std::span<const std::string> list, const Bounds& bounds, bool emptyend = false);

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

// The name list of the range method from a listing (see readallname).
std::vector<std::string> allnames(const std::vector<std::string>& listing);

// The name list of the normal method from a listing: the end marker
// appended when the listing does not already end in a name that counts as
// one (see patternnames in listing.cpp).
std::vector<std::string> patternnames(std::vector<std::string> listing);

}  // namespace zorv
