// The directory listing: which entries are input files, how their names are
// written and in which order they stand, and the name lists built from it.
#include <algorithm>

#include "fileset/fileset.hpp"

namespace zorv {

namespace {

// "*" and "?" against one name, ignoring letter case.  The classic
// single-backtrack walk: on a mismatch the last "*" takes one character
// more.
bool glob(std::string_view p, std::string_view s) {
    std::size_t pi = 0, si = 0;
    std::size_t star = std::string_view::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = si;
        } else if (pi < p.size() && (p[pi] == '?' || host::lower(p[pi]) == host::lower(s[si]))) {
            ++pi;
            ++si;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

// The name part and the extension of a listed name.
std::pair<std::string_view, std::string_view> nameparts(std::string_view n) {
    auto dot = n.rfind('.');
    if (dot == std::string_view::npos) return {n, {}};
    return {n.substr(0, dot), n.substr(dot + 1)};
}

// A name the OK list can carry: its text mode would lose a carriage
// return, end the data at a Ctrl-Z and split the line at a line feed.
bool listed(const host::DirEntry& e) {
    return e.regular && !e.name.empty() && e.name[0] != '.' && e.name.find_first_of("\n\r\x1a") == std::string::npos;
}

}  // namespace

bool dosmatch(std::string_view pattern, std::string_view name) {
    if (glob(pattern, name)) return true;
    // "a.*" takes in "a", and "*.*" every name, as DOS does.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos)
        return glob(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

bool listorder(std::string_view a, std::string_view b) {
    const bool ascratch = a == kScratchName, bscratch = b == kScratchName;
    if (ascratch || bscratch) return bscratch && !ascratch;
    auto [an, ae] = nameparts(a);
    auto [bn, be] = nameparts(b);
    // string_view compares bytes as unsigned values.
    if (int c = an.compare(bn); c != 0) return c < 0;
    if (int c = ae.compare(be); c != 0) return c < 0;
    // Only "abc" and "abc." share both parts: the shorter first.
    return a < b;
}

namespace {

template <class Matches>
std::vector<std::string> listingof(const std::vector<host::DirEntry>& entries, Matches matches, bool withscratch) {
    std::vector<std::string> names;
    names.reserve(entries.size() + 1);
    for (const auto& e : entries) {
        if (!listed(e)) continue;
        std::string n = host::lowered(e.name);
        if (n == kScratchName) continue;  // stands once, below
        if (!matches(n)) continue;
        names.push_back(std::move(n));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return listorder(a, b); });
    // Names that differ only in letter case stand once: the lookup finds
    // one file for them, and only that file is read or deleted.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    if (withscratch && matches(kScratchName)) names.emplace_back(kScratchName);
    return names;
}

}  // namespace

std::vector<std::string> makelisting(const std::vector<host::DirEntry>& entries,
                                     std::optional<std::string_view> pattern, bool withscratch) {
    return listingof(
        entries, [&](std::string_view n) { return !pattern || dosmatch(*pattern, n); }, withscratch);
}

std::vector<std::string> makelisting(const std::vector<host::DirEntry>& entries,
                                     const std::vector<std::string>& patterns, bool withscratch) {
    // Each entry is looked at once, so a name that several patterns match
    // stands once, in its place in the listing order.
    return listingof(
        entries,
        [&](std::string_view n) {
            return std::any_of(patterns.begin(), patterns.end(),
                               [&](const std::string& p) { return dosmatch(p, n); });
        },
        withscratch);
}

bool namewithdirectory(std::string_view name) { return name.find_first_of("/\\") != std::string_view::npos; }

std::vector<std::string> allnames(const std::vector<std::string>& listing) {
    std::vector<std::string> names;
    names.reserve(listing.size());
    for (std::size_t k = 0; k < listing.size(); ++k) {
        const std::string& n = listing[k];
        if (n == kOkName) {
            names.emplace_back();  // its place stays, as an empty entry
            continue;
        }
        // The log's line leaves the list as soon as a further character
        // comes; as the very last line it would stay.
        if (n == kLogName && k + 1 < listing.size()) continue;
        names.push_back(n);
    }
    return names;
}

std::vector<std::string> patternnames(std::vector<std::string> listing) {
    // The end marker counts as present when the last name ends in "~", or
    // when the twelfth character from the end of the list written out (every
    // name followed by a line feed) is a "~" that begins the list or follows
    // a line feed.
    std::string tail;
    for (std::size_t k = listing.size(); k-- > 0 && tail.size() < 14;) tail.insert(0, listing[k] + "\n");
    const bool whole = tail.size() < 14;  // the tail is the whole list
    const std::size_t n = tail.size();
    const bool lastends = n >= 2 && tail[n - 2] == '~';
    const bool twelve = n >= 13 && tail[n - 13] == '~' && ((n == 13 && whole) || (n > 13 && tail[n - 14] == '\n'));
    if (!lastends && !twelve) listing.emplace_back(kScratchName);
    return listing;
}

// ---------------------------------------------------------------- the host

std::vector<std::string> readallname(host::Dir& dir) { return allnames(makelisting(dir.list(), std::nullopt, true)); }

std::vector<std::string> newreadallname(host::Dir& dir, const std::vector<std::string>& wildcards) {
    // Only the current directory is listed: the later steps open every
    // listed name here.  A pattern that holds a directory thus matches
    // nothing (the run refuses such a name before it comes to this).
    return patternnames(makelisting(dir.list(), wildcards, true));
}

}  // namespace zorv
