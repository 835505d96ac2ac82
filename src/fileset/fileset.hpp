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
// the OK list's name left as an empty entry and the log's name left out.
// Its end lies above every bound (ListEnd::above).
std::vector<std::string> readallname(host::Dir& dir);
// The name list of the normal method: the files of the current directory
// that match any of the patterns, each such file once, in the listing
// order.  The list ends with its last name; it is walked whole.
std::vector<std::string> newreadallname(host::Dir& dir, const std::vector<std::string>& wildcards);
// The same over the directory and its subdirectories ("/s"): the files of
// each directory that match any of the patterns by their own names, each
// named by its path from the current directory ("news/comp/12345": the
// directories as they are written, the file's name lower-cased as in a
// listing), the current directory's first, then each subdirectory's in byte
// order, depth first.  Directories whose names begin with "." are passed
// over (but the Maildir++ folders of a maildir, ".Sent"), and so are
// symbolic links to directories, a maildir's "tmp", and names that no line
// of the OK list could carry.
std::vector<std::string> treereadallname(host::Dir& dir, const std::vector<std::string>& wildcards);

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
// The whole walk over `list` within `bounds`, the list's end as `end`
// tells it.
Selection selectnames(std::span<const std::string> list, const Bounds& bounds, ListEnd end = ListEnd::last);

// ---- the pure pieces of the listing, on plain names

// DOS-style matching, ignoring letter case as the host's file system does
// (host::foldcase): "*" matches any run of characters (none too), "?"
// exactly one, anything else itself; a pattern that ends in ".*" also
// matches a name without a dot by what stands before the ".*".
bool dosmatch(std::string_view pattern, std::string_view name);

// The listing order: by the name part (before the last dot, the whole name
// without a dot), then by the extension (after the last dot), each byte by
// byte on unsigned values.
bool listorder(std::string_view a, std::string_view b);

// The listing of one directory from its raw entries: regular files whose
// name neither begins with a dot nor holds a line feed, a carriage return
// or a Ctrl-Z (no line of the OK list could carry it), lower-cased, each
// name once among those that differ only in letter case, those that match
// the pattern (all when there is none), in listing order.
std::vector<std::string> makelisting(const std::vector<host::DirEntry>& entries,
                                     std::optional<std::string_view> pattern);
// The same with several patterns: the names that any of them matches, each
// once.  Names without "*" or "?" (as a shell's expansion gives them) are
// looked up at once, however many there are.
std::vector<std::string> makelisting(const std::vector<host::DirEntry>& entries,
                                     const std::vector<std::string>& patterns);

// Whether a name given on the command line holds a directory ("sub/a.01",
// "../x", "sub\x", on Windows "C:x"): the run works on bare names of the
// current directory only, so such a name could only fail or pick the
// wrong file here.
bool namewithdirectory(std::string_view name);

// The name list of the range method from a listing (see readallname).
std::vector<std::string> allnames(const std::vector<std::string>& listing);

}  // namespace zorv
